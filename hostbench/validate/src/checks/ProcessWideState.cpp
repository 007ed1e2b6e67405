/*
 * Takes a snapshot of process and thread state as readable text and names the first difference
 * between two snapshots. Capture() stores the floating-point mode and a list of name and value
 * pairs, the portable ones first, then those from SystemFacets(). DifferenceFrom() compares the
 * lists by position, so each capture must produce its pairs in the same order.
 */
#include "ProcessWideState.hpp"

#include "ChildProcess.hpp"

#include <Bench/Quoted.hpp>
#include <Bench/Utf8Path.hpp>

#include <exception>
#include <filesystem>
#include <iostream>
#include <locale>
#include <new>
#include <sstream>

namespace Validate {

namespace {

std::string WorkingDirectory() {
    // The error_code overload doesn't throw, so a directory that can't be read becomes a value
    // that can be compared like any other.
    std::error_code error;
    const std::filesystem::path path = std::filesystem::current_path(error);
    return error ? "unknown (" + error.message() + ")" : Bench::Quoted(Bench::Utf8(path));
}

std::string StreamFormat(const std::ostream& stream) {
    // Written to a separate stream, so std::hex never touches the flags being examined. The fill
    // is printed as a number: a space reads 32.
    std::ostringstream text;
    text << "flags 0x" << std::hex << static_cast<unsigned>(stream.flags()) << std::dec << ", precision "
         << stream.precision() << ", width " << stream.width() << ", fill " << static_cast<int>(stream.fill())
         << ", state " << static_cast<int>(stream.rdstate()) << ", exceptions "
         << static_cast<int>(stream.exceptions()) << ", locale " << Bench::Quoted(stream.getloc().name());
    return text.str();
}

std::string ChildProcesses() {
    const std::vector<long> children = Platform::ChildrenOfThisProcess();
    if (children.empty())
        return "none";
    std::string text;
    for (const long child : children)
        text += (text.empty() ? "process " : ", process ") + std::to_string(child);
    return text;
}

} // namespace

std::string AddressText(const void* address) {
    std::ostringstream text;
    text << address;
    return text.str();
}

ProcessWideState ProcessWideState::Capture() {
    ProcessWideState state;
    state.floatingPoint = Bench::FloatingPointMode::Capture();
    state.facets = {
        {"the working directory", WorkingDirectory()},
        {"the C++ global locale", Bench::Quoted(std::locale().name())},
        {"std::cout's formatting", StreamFormat(std::cout)},
        {"std::cerr's formatting", StreamFormat(std::cerr)},
        {"std::clog's formatting", StreamFormat(std::clog)},
        {"the new handler", AddressText(reinterpret_cast<const void*>(std::get_new_handler()))},
        {"the terminate handler", AddressText(reinterpret_cast<const void*>(std::get_terminate()))},
        {"the child processes", ChildProcesses()},
    };
    for (Facet& facet : SystemFacets())
        state.facets.push_back(std::move(facet));
    return state;
}

std::optional<std::string> ProcessWideState::DifferenceFrom(const ProcessWideState& before) const {
    if (auto changed = floatingPoint.DifferenceFrom(before.floatingPoint))
        return *changed + " (on the calling thread)";
    // Names aren't compared, only values at the same index; the second bound keeps a shorter list
    // from being overrun.
    for (std::size_t i = 0; i < facets.size() && i < before.facets.size(); ++i)
        if (facets[i].second != before.facets[i].second)
            return std::string(facets[i].first) + " changed from " + before.facets[i].second + " to " +
                   facets[i].second;
    return std::nullopt;
}

} // namespace Validate
