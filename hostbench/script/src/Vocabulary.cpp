/*
 * Holds the names for host codes and operations, and finds the nearest known name for a word that
 * may be misspelt. The two tables are built on first use and handed out by reference. The exact
 * lookups return nullopt for an unknown name, while ClosestName works on candidates supplied by
 * its caller and measures them with EditDistance.
 */
#include "Script/Vocabulary.hpp"

#include <Bench/Operation.hpp>

#include <algorithm>
#include <cstdio>

namespace Script {

// The codes from 0x81060001 up do not fit a positive int32, so the casts make them negative.
// DescribeHostCode relies on that sign to choose its format.
const std::vector<NamedCode>& HostCodeNames() {
    static const std::vector<NamedCode> names = {
        {"ok", 0},
        {"not-handed-over", static_cast<std::int32_t>(0x81060001)},
        {"bad-pars", static_cast<std::int32_t>(0x81060002)},
        {"out-of-memory", static_cast<std::int32_t>(0x81060003)},
        {"bad-index", static_cast<std::int32_t>(0x81060010)},
        {"name-in-use", static_cast<std::int32_t>(0x8106012D)},
        {"not-reserved", static_cast<std::int32_t>(0x81060132)},
        {"missing-service", static_cast<std::int32_t>(0x81060387)},
    };
    return names;
}

// The match is exact, including case. An empty optional keeps an unknown name apart from "ok",
// whose code is 0.
std::optional<std::int32_t> FindHostCode(std::string_view name) {
    for (const NamedCode& each : HostCodeNames())
        if (each.name == name)
            return each.code;
    return std::nullopt;
}

std::string DescribeHostCode(std::int32_t code) {
    if (code >= 0)
        return std::to_string(code);
    char buffer[48];
    // A negative code is shown in both forms: "not-handed-over" becomes "0x81060001
    // (-2130313215)". The longest result is well under the 48 bytes.
    std::snprintf(buffer, sizeof buffer, "0x%08X (%d)", static_cast<unsigned>(code), static_cast<int>(code));
    return buffer;
}

const std::vector<OperationName>& Operations() {
    // The lambda runs once, on the first call. Taking the entries from AllOperations keeps this
    // table in step with the bench's own list.
    static const std::vector<OperationName> operations = [] {
        std::vector<OperationName> names;
        for (const Bench::Operation operation : Bench::AllOperations())
            names.push_back({Bench::OperationName(operation), Bench::SlotName(operation)});
        return names;
    }();
    return operations;
}

std::optional<std::string_view> FindOperation(std::string_view name) {
    if (const auto operation = Bench::ParseOperation(name))
        return Bench::OperationName(*operation);
    return std::nullopt;
}

namespace {

// Counts the single-character insertions, deletions and replacements that turn one word into the
// other, so "clik" and "click" are 1 apart. One row is enough: after round i, row[j] is the
// distance between the first i characters of `a` and the first j of `b`.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // Saves the previous round's value before it is overwritten; the next column needs it
            // as its diagonal.
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

} // namespace

std::string ClosestName(std::string_view word, const std::vector<std::string_view>& candidates) {
    std::string_view best;
    // Starts one above the largest distance accepted. A word of 5 letters gives 3, so up to 2
    // edits pass; one of 12 letters gives 5, so up to 4 pass. If no candidate is that near, the
    // result is empty.
    std::size_t bestDistance = std::max<std::size_t>(2, word.size() / 3) + 1;
    for (const std::string_view candidate : candidates) {
        // The distance is at least the difference in length. Passing over the candidates that cannot win
        // bounds the work by the candidates' lengths, however long the word.
        const std::size_t lengthDifference =
            word.size() > candidate.size() ? word.size() - candidate.size() : candidate.size() - word.size();
        if (lengthDifference >= bestDistance)
            continue;
        const std::size_t distance = EditDistance(word, candidate);
        // The strict comparison lets the earlier candidate win a tie.
        if (distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return std::string(best);
}

} // namespace Script
