/*
 * Judges a palette's rows against the project's combinations once a step has sent a refreshing
 * event. Check first rules out steps it cannot judge: one the host did not carry out, one without
 * such an event, one with the palette gone. It then reads both lists as UTF-8 and lets
 * SortedByName decide, so nothing is kept from one step to the next.
 */
#include "SortedRowsCheck.hpp"

#include "ProjectEventLine.hpp"

#include <Bench/Events.hpp>
#include <DG/Driver.hpp>
#include <Script/Lexer.hpp>

#include <algorithm>

namespace Validate {

namespace {

// The events after which the add-on fetches the catalogue anew.
bool Refreshes(API_NotifyEventID event) {
    return event == Bench::ProjectEvent_New || event == Bench::ProjectEvent_Open ||
           event == Bench::ProjectEvent_Save || event == Bench::ProjectEvent_SharedProjectChange;
}

GS::UniString FromUtf8(const std::string& text) {
    return GS::UniString::FromUtf8(text.data(), text.size());
}

std::vector<std::string> SortedNames(const Bench::Project& project) {
    std::vector<GS::UniString> names;
    names.reserve(project.Combinations().size());
    for (const Bench::LayerCombination& combination : project.Combinations())
        names.push_back(combination.name);
    // Sorted as GS::UniString and turned into UTF-8 afterwards, so that the names in the failure
    // text follow the same ordering SortedByName uses for the rows.
    std::sort(names.begin(), names.end());
    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    for (const GS::UniString& name : names)
        sorted.push_back(name.ToUtf8());
    return sorted;
}

// The rows name each combination once, and no row sorts before the one above it.
bool SortedByName(const std::vector<std::string>& rows, const std::vector<std::string>& names) {
    // Sorting copies by bytes only answers whether both lists hold the same names equally often;
    // the rows' own order is tested below with GS::UniString's ordering. Rows B, A against names
    // A, B pass the first test and fail the second.
    std::vector<std::string> a = rows;
    std::vector<std::string> b = names;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    if (a != b)
        return false;
    for (std::size_t i = 1; i < rows.size(); ++i)
        if (FromUtf8(rows[i]) < FromUtf8(rows[i - 1]))
            return false;
    return true;
}

std::string Quoted(const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& text : texts)
        joined += (joined.empty() ? "" : " ") + Script::Quote(text);
    return joined;
}

} // namespace

std::optional<SessionFailure> SortedRowsCheck::Check(const StepView& step) {
    if (!step.done)
        return std::nullopt;
    const std::vector<API_NotifyEventID> events = EventsSentBy(step.command);
    if (std::none_of(events.begin(), events.end(), Refreshes))
        return std::nullopt;
    const DG::Driver::WindowRef window = DG::Driver::WindowRef::ById(palette);
    if (!window.Exists())
        return std::nullopt;
    const std::vector<std::string> rows = window.List().Rows();
    const std::vector<std::string> names = SortedNames(step.host.GetProject());
    if (SortedByName(rows, names))
        return std::nullopt;
    // The last field offers a script line that states the expected rows for this palette.
    return SessionFailure{step.number,
                          "rows",
                          "after the refresh the palette lists [" + Quoted(rows) +
                              "], the project's combinations by "
                              "name are [" +
                              Quoted(names) + "]",
                          {"expect rows " + Quoted(names) + " in " + std::to_string(palette)}};
}

} // namespace Validate
