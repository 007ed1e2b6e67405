/*
 * Spells out a path by following the parent links up to the document and writing the steps in
 * reverse.
 */
#include "FieldPath.hpp"

#include <charconv>
#include <vector>

namespace Bench {

std::string FieldPath::ToString() const {
    std::vector<const FieldPath*> steps;
    for (const FieldPath* step = this; step->parent != nullptr; step = step->parent)
        steps.push_back(step);
    std::string path;
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        if (!(*step)->isElement) {
            if (!path.empty())
                path += '.';
            path += (*step)->key;
            continue;
        }
        // A 64-bit index has at most 20 digits, so to_chars has room for any of them.
        char digits[24];
        char* const end = std::to_chars(digits, digits + sizeof digits, (*step)->index).ptr;
        path.append(1, '[').append(digits, static_cast<std::size_t>(end - digits)).append(1, ']');
    }
    return path;
}

} // namespace Bench
