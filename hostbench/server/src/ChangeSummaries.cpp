/*
 * Reads the transcript for successful writes to attributes of type 6 and pairs each with the
 * indented detail line that says what it changed. It relies wholly on the wording of the Service
 * lines, so a change to how those calls are logged must be matched here.
 */
#include "ChangeSummaries.hpp"

#include <Bench/Quoted.hpp>

#include <optional>
#include <string_view>

namespace Server {

namespace {

constexpr std::string_view Modify = "HostModifyAttribute(type 6, index ";
constexpr std::string_view Create = "HostCreateAttribute(type 6, name ";
constexpr std::string_view Succeeded = ") -> 0";

// The combination a successful write names, or nothing for any other line.
std::optional<ChangeSummary> WriteOf(const Bench::Line& line, std::size_t number) {
    if (line.kind != Bench::LineKind::Service || line.text.find(Succeeded) == std::string::npos)
        return std::nullopt;
    const std::string_view text = line.text;
    if (text.starts_with(Modify)) {
        // The first space after the prefix ends the index, and the quoted name starts right behind
        // it: in `index 12 "A"` that is the space after 12.
        const std::size_t quote = text.find(' ', Modify.size());
        if (auto name = Bench::Unquoted(text, quote == std::string_view::npos ? text.size() : quote + 1))
            return ChangeSummary{number, false, name->text, ""};
    } else if (text.starts_with(Create)) {
        if (auto name = Bench::Unquoted(text, Create.size()))
            return ChangeSummary{number, true, name->text, ""};
    }
    return std::nullopt;
}

// The search for " layers change" also matches "layers changes", so one test covers both wordings.
bool IsSummary(const ChangeSummary& write, std::string_view detail) {
    // "no layer changes", "1 of 14 layers changes: ...", "2 of 14 layers change: ..."
    return write.created ? detail.starts_with("stores ")
                         : detail.starts_with("no layer changes") ||
                               detail.find(" layers change") != std::string_view::npos;
}

} // namespace

std::vector<ChangeSummary> ChangeSummaries(const Bench::Transcript& transcript, std::size_t from) {
    const std::vector<Bench::Line>& lines = transcript.Lines();
    std::vector<ChangeSummary> summaries;
    for (std::size_t i = from; i < lines.size(); ++i) {
        std::optional<ChangeSummary> write = WriteOf(lines[i], i);
        // Detail lines need no skipping by the outer loop: they start with two spaces and so match
        // neither call prefix. A write whose details hold no summary is left out of the result,
        // and a `from` past the end gives an empty one.
        if (!write)
            continue;
        // The call's details follow it, indented.
        for (std::size_t j = i + 1;
             j < lines.size() && lines[j].kind == Bench::LineKind::Service && lines[j].text.starts_with("  ");
             ++j) {
            const std::string_view detail = std::string_view(lines[j].text).substr(2);
            if (IsSummary(*write, detail)) {
                write->summary = std::string(detail);
                summaries.push_back(*write);
                break;
            }
        }
    }
    return summaries;
}

} // namespace Server
