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

    // Does `work` (returning a host code) unless the phase forbids the call or a fault is armed for it.
    // A failed allocation inside it becomes HostErrOutOfMemory.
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
            state.ToolkitFailure(std::string("the bench host failed in ") + OperationName(operation) + ": " +
                                 error.what());
            code = APIERR_BADPARS;
        }
        Record(code, "");
        return code;
    }

private:
    std::optional<GSErrCode> Admit();
    void Record(GSErrCode code, const std::string& note);

    Host::State& state;
    Operation operation;
    std::string arguments;
    std::string outcome;
    std::vector<std::string> details;
};

} // namespace Bench
