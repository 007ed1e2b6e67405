#include "Refusals.hpp"

#include "Steps.hpp"

#include <Bench/HostCode.hpp>
#include <Bench/Operation.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace Validate {

namespace {

constexpr Bench::Operation RegistrationServices[] = {
    Bench::Operation::RegisterMenu, Bench::Operation::InstallMenuHandler, Bench::Operation::CatchProjectEvent,
    Bench::Operation::RegisterModelessWindow};

// The registration service a "host" line is of.
std::optional<Bench::Operation> RegistrationOf(const std::string& call) {
    for (const Bench::Operation operation : RegistrationServices) {
        const std::string name = Bench::OperationName(operation);
        if (call.size() > name.size() && call.starts_with(name) && call[name.size()] == '(')
            return operation;
    }
    return std::nullopt;
}

bool IsRegistration(const std::string& call) {
    return RegistrationOf(call).has_value();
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
    return std::pair{call, static_cast<GSErrCode>(static_cast<UInt32>(value))};
}

RefusalWatch::RefusalWatch(Bench::Host& host) : host(host) {
    host.GetTranscript().AddListener(this);
}

RefusalWatch::~RefusalWatch() {
    host.GetTranscript().RemoveListener(this);
}

void RefusalWatch::LineAdded(const Bench::Line& line) {
    if (line.kind == Bench::LineKind::Log) {
        for (Refusal& refusal : refusals)
            refusal.logged = refusal.logged || GivesCode(line.text, refusal.code);
        return;
    }
    if (line.kind != Bench::LineKind::Service)
        return;
    const auto result = ServiceResult(line.text);
    if (!result || result->second == NoError || !IsRegistration(result->first))
        return;
    // What the host said of it, after the code: "menu 32500 is registered already".
    const std::size_t said = line.text.find(") ", line.text.find(") -> ") + 5);
    const std::string words = said == std::string::npos ? "" : " (" + line.text.substr(said + 2) + ")";
    refusals.push_back(Refusal{result->first + words, result->second, false});
}

std::optional<std::string> RefusalWatch::Unreported(const char* entryPoint, GSErrCode code) {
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

namespace Validate {

RegistrationCounter::RegistrationCounter(Bench::Host& host) : host(host) {
    host.GetTranscript().AddListener(this);
}

RegistrationCounter::~RegistrationCounter() {
    host.GetTranscript().RemoveListener(this);
}

void RegistrationCounter::LineAdded(const Bench::Line& line) {
    if (line.kind != Bench::LineKind::Service)
        return;
    const std::optional<Bench::Operation> operation = RegistrationOf(line.text);
    if (!operation)
        return;
    const auto counted = std::find_if(counts.begin(), counts.end(),
                                      [&](const auto& each) { return each.first == *operation; });
    if (counted != counts.end())
        ++counted->second;
    else
        counts.emplace_back(*operation, 1);
}

std::vector<std::pair<Bench::Operation, UInt32>> RegistrationCounter::Counts() const {
    std::vector<std::pair<Bench::Operation, UInt32>> sorted = counts;
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

std::optional<std::string> LoadStepByStep(CheckContext& context, Bench::Host& host, const std::string& unit,
                                          Registrations registrations) {
    const std::filesystem::path& module = context.GetSettings().module;
    RefusalWatch refusals(host);
    const auto answered = [&](const char* entryPoint, GSErrCode code) -> std::optional<std::string> {
        if (auto unreported = refusals.Unreported(entryPoint, code))
            return unreported;
        if (registrations == Registrations::AllGoThrough)
            return Expect(entryPoint, code, NoError);
        return std::nullopt;
    };
    const std::pair<const char*, std::function<std::optional<std::string>()>> steps[] = {
        {"loading the module file",
         [&]() -> std::optional<std::string> {
             host.Open(module);
             return std::nullopt;
         }},
        {"SetImportedFuncAddrs", [&] { return Expect("SetImportedFuncAddrs", host.HandOver(), NoError); }},
        {"DescribeAddOn",
         [&]() -> std::optional<std::string> {
             const Int32 behaviour = host.Describe();
             if (behaviour != API_AddOnLoad_Normal)
                 return "DescribeAddOn returned " + std::to_string(behaviour) +
                        ": the module declines to load, so nothing more can be checked";
             return std::nullopt;
         }},
        {"RegisterInterface", [&] { return answered("RegisterInterface", host.RegisterInterface()); }},
        {"Initialize", [&] { return answered("Initialize", host.Initialize()); }},
    };
    for (const auto& [what, step] : steps)
        if (auto failure =
                RunStep(context, host, unit.empty() ? std::string(what) : unit + ": " + what, step))
            return failure;
    return std::nullopt;
}

} // namespace Validate
