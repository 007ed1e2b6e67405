/*
 * Builds the filled text by copying the stretches between placeholders and putting the next
 * parameter in each gap.
 */
#include "AlertText.hpp"

namespace DG::detail {

std::string FillParameters(std::string_view text, const std::array<std::string, 4>& parameters) {
    constexpr std::string_view placeholder = "%s";
    std::string filled;
    std::size_t used = 0;
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t next = text.find(placeholder, position);
        // After the last placeholder next is npos; the count is then larger than what remains, and
        // substr cuts it to the rest.
        filled.append(text.substr(position, next - position));
        if (next == std::string_view::npos)
            break;
        filled.append(used < parameters.size() ? std::string_view(parameters[used]) : placeholder);
        ++used;
        position = next + placeholder.size();
    }
    return filled;
}

} // namespace DG::detail
