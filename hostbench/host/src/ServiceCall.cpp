/*
 * Decides whether a service call from the module may do its work, and writes its transcript line.
 * ServiceCall::Run asks Admit first; a code from there ends the call, otherwise the work runs and
 * can ask DeliveryLimit or IndexToWrite how an injected fault bends it.
 */
#include "ServiceCall.hpp"

namespace Bench {

std::optional<GSErrCode> ServiceCall::Admit() {
    if (const auto refusal = PhaseRefusal(operation, state.phase)) {
        const std::string what = std::string(OperationName(operation)) + " called " + PhaseName(state.phase) +
                                 " (" + *refusal + ")";
        // Record appends whatever these two hold, and a refused call must not report results.
        outcome.clear();
        details.clear();
        Record(APIERR_BADPARS, "refused");
        state.Violation(what);
        return APIERR_BADPARS;
    }
    // Reached only once the phase allows the call, so a refused call takes no fault.
    injection = state.faults.Take(operation);
    if (injection && injection->effect == FaultEffect::NoWork) {
        outcome.clear();
        details.clear();
        Record(injection->code, "injected");
        return injection->code;
    }
    return std::nullopt;
}

std::optional<Int32> ServiceCall::DeliveryLimit() const {
    if (injection && injection->effect == FaultEffect::DeliversFirst)
        return injection->value;
    return std::nullopt;
}

std::optional<Int32> ServiceCall::IndexToWrite() const {
    if (injection && injection->effect == FaultEffect::WritesIndex)
        return injection->value;
    return std::nullopt;
}

// Needs an injection to be set, which Run checks before calling.
std::string ServiceCall::InjectedNote() const {
    switch (injection->effect) {
    case FaultEffect::DoesItsWork:
        return "injected after the call did its work";
    case FaultEffect::WritesIndex:
        return "injected, index " + std::to_string(injection->value) + " written";
    case FaultEffect::DeliversFirst:
        return "injected after " + std::to_string(injection->value) +
               (injection->value == 1 ? " record" : " records");
    case FaultEffect::NoWork:
        break;
    }
    return "injected";
}

void ServiceCall::Record(GSErrCode code, const std::string& note) {
    // Without tracing, plain calls leave no line, but refused and injected ones still do, because
    // they carry a note.
    if (!Tracing() && note.empty())
        return;
    std::string line =
        std::string(OperationName(operation)) + "(" + arguments + ") -> " + FormatHostCode(code);
    if (!note.empty())
        line += ", " + note;
    if (!outcome.empty())
        line += " " + outcome;
    state.transcript.Add(LineKind::Service, std::move(line));
    // The details are moved out here, so a call can be recorded only once.
    for (std::string& detail : details)
        state.transcript.Add(LineKind::Service, "  " + std::move(detail));
}

} // namespace Bench
