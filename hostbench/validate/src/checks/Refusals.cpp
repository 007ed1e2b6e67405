/*
 * Watches the host's transcript for registrations that were refused and tells whether the module
 * reported them. Service lines are parsed into a call and a code, and a refused registration is
 * remembered; later log lines that give its code mark it as logged. Unreported is asked after each
 * entry point and empties the list, so every answer covers only the calls since the last one.
 */
#include "Refusals.hpp"

#include <Bench/HostCode.hpp>
#include <Bench/Operation.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace Validate {

namespace {

constexpr Bench::Operation Registrations[] = {
    Bench::Operation::RegisterMenu, Bench::Operation::InstallMenuHandler, Bench::Operation::CatchProjectEvent,
    Bench::Operation::RegisterModelessWindow};

// The bracket must follow the name directly, or a call whose longer name merely starts with a
// registration's would count as one.
bool IsRegistration(const std::string& call) {
    return std::any_of(std::begin(Registrations), std::end(Registrations), [&](Bench::Operation operation) {
        const std::string name = Bench::OperationName(operation);
        return call.size() > name.size() && call.starts_with(name) && call[name.size()] == '(';
    });
}

// Whether a log line gives the code, in decimal or in hexadecimal.
bool GivesCode(const std::string& line, GSErrCode code) {
    char hex[2][16];
    std::snprintf(hex[0], sizeof hex[0], "%08X", static_cast<unsigned>(code));
    std::snprintf(hex[1], sizeof hex[1], "%08x", static_cast<unsigned>(code));
    return line.find(std::to_string(code)) != std::string::npos || line.find(hex[0]) != std::string::npos ||
           line.find(hex[1]) != std::string::npos;
}

} // namespace

std::optional<std::pair<std::string, GSErrCode>> ServiceResult(const std::string& line) {
    // The result starts 5 characters after the closing bracket, which itself stays with the call's
    // text.
    const std::size_t arrow = line.find(") -> ");
    if (arrow == std::string::npos)
        return std::nullopt;
    const std::string call = line.substr(0, arrow + 1);
    const char* code = line.c_str() + arrow + 5;
    char* end = nullptr;
    const bool hex = code[0] == '0' && code[1] == 'x';
    const long long value = std::strtoll(hex ? code + 2 : code, &end, hex ? 16 : 10);
    if (end == code || end == code + 2)
        return std::nullopt;
    // Going through 32 unsigned bits keeps the bit pattern of a code with its top bit set, such as
    // 0x81060002.
    return std::pair{call, static_cast<GSErrCode>(static_cast<UInt32>(value))};
}

// The host must outlive the watch, whose destructor still reaches for its transcript.
RefusalWatch::RefusalWatch(Bench::Host& host) : host(host) {
    host.GetTranscript().AddListener(this);
}

RefusalWatch::~RefusalWatch() {
    host.GetTranscript().RemoveListener(this);
}

void RefusalWatch::LineAdded(const Bench::Line& line) {
    if (line.kind == Bench::LineKind::Log) {
        // One log line marks every refusal so far with that code. A refusal that comes after the
        // line needs a line of its own.
        for (Refusal& refusal : refusals)
            refusal.logged = refusal.logged || GivesCode(line.text, refusal.code);
        return;
    }
    if (line.kind != Bench::LineKind::Service)
        return;
    if (const auto result = ServiceResult(line.text);
        result && result->second != NoError && IsRegistration(result->first))
        refusals.push_back(Refusal{result->first, result->second, false});
}

std::optional<std::string> RefusalWatch::Unreported(const char* entryPoint, GSErrCode code) {
    // Emptied before the code is looked at: an entry point that returned an error must not leave
    // its refusals to the next one.
    const std::vector<Refusal> met = std::move(refusals);
    refusals.clear();
    if (code != NoError)
        return std::nullopt;
    const auto unreported =
        std::find_if(met.begin(), met.end(), [](const Refusal& each) { return !each.logged; });
    if (unreported == met.end())
        return std::nullopt;
    return std::string(entryPoint) + " returned 0 after the host refused " + unreported->call + " with " +
           Bench::FormatHostCode(unreported->code) + ", and wrote nothing of it to the debug log";
}

} // namespace Validate
