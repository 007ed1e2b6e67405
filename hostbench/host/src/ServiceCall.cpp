#include "ServiceCall.hpp"

namespace Bench {

std::optional<GSErrCode> ServiceCall::Admit() {
    if (const auto refusal = PhaseRefusal(operation, state.phase)) {
        const std::string what = std::string(OperationName(operation)) + " called " + PhaseName(state.phase) +
                                 " (" + *refusal + ")";
        outcome.clear();
        details.clear();
        Record(APIERR_BADPARS, "refused");
        state.Violation(what);
        return APIERR_BADPARS;
    }
    if (const auto injected = state.faults.Take(operation)) {
        outcome.clear();
        details.clear();
        Record(*injected, "injected");
        return *injected;
    }
    return std::nullopt;
}

void ServiceCall::Record(GSErrCode code, const std::string& note) {
    if (!Tracing() && note.empty())
        return;
    std::string line =
        std::string(OperationName(operation)) + "(" + arguments + ") -> " + FormatHostCode(code);
    if (!note.empty())
        line += ", " + note;
    if (!outcome.empty())
        line += " " + outcome;
    state.transcript.Add(LineKind::Service, std::move(line));
    for (std::string& detail : details)
        state.transcript.Add(LineKind::Service, "  " + std::move(detail));
}

} // namespace Bench
