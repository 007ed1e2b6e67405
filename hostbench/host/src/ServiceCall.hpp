// One service call from the module: the phase check, fault injection, containment of the host's own
// failures, and its "host" line with what it changed.
#pragma once

#include "HostState.hpp"

#include <Bench/HostCode.hpp>

#include <new>
#include <optional>
#include <string>
#include <vector>

namespace Bench {

class ServiceCall {
public:
    ServiceCall(Host::State& state, Operation operation) : state(state), operation(operation) {}

    // Whether the call is to be written down; arguments, outcome and details are only needed then.
    bool Tracing() const { return state.Tracing(); }
    void SetArguments(std::string text) { arguments = std::move(text); }
    // What follows the code on the line: `"Erdgeschoss"`, "index 7".
    void SetOutcome(std::string text) { outcome = std::move(text); }
    // An indented line below: what the call changed.
    void AddDetail(std::string text) { details.push_back(std::move(text)); }

    // Does `work` (returning a host code) unless the phase forbids the call or a fault hits it; a fault
    // that lets the call work replaces its code afterwards. A failed allocation inside it becomes
    // HostErrOutOfMemory. Any other exception is the bench's own fault: it fails the run.
    template <class Work>
    GSErrCode Run(Work work) {
        if (const auto refused = Admit())
            return *refused;
        GSErrCode code = NoError;
        try {
            code = work();
        } catch (const std::bad_alloc&) {
            outcome = "the host ran out of memory; nothing changed";
            details.clear();
            code = HostErrOutOfMemory;
        } catch (const std::exception& error) {
            state.BenchFailure(std::string("the bench host failed in ") + OperationName(operation) + ": " +
                               error.what());
            code = APIERR_BADPARS;
        }
        if (injection) {
            code = injection->code;
            Record(code, InjectedNote());
            return code;
        }
        Record(code, "");
        return code;
    }

    // A fault that hit this call and lets it work: how many records an enumeration delivers before it
    // stops, or the index the call writes instead of doing its work.
    std::optional<Int32> DeliveryLimit() const;
    std::optional<Int32> IndexToWrite() const;

private:
    std::optional<GSErrCode> Admit();
    std::string InjectedNote() const;
    void Record(GSErrCode code, const std::string& note);

    Host::State& state;
    Operation operation;
    std::string arguments;
    std::string outcome;
    std::vector<std::string> details;
    std::optional<Injection> injection;
};

} // namespace Bench
