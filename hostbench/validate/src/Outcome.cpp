/*
 * Makes outcomes, names verdicts, and carries an outcome between processes as JSON text. ToPayload
 * writes in the child what FromPayload reads in the parent, so their keys must change together.
 * Verdicts travel by the names VerdictName gives them, and the reports use the same names.
 */
#include "Validate/Outcome.hpp"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace Validate {

namespace {

// VerdictFromName searches this list, so a new verdict has to be added here as well, or
// FromPayload refuses results that carry it.
constexpr Verdict AllVerdicts[] = {Verdict::Passed, Verdict::Failed, Verdict::Crashed, Verdict::TimedOut,
                                   Verdict::Skipped};

// Compares against VerdictName instead of a second table, so writing and reading cannot drift
// apart in spelling.
Verdict VerdictFromName(const std::string& name) {
    for (const Verdict verdict : AllVerdicts)
        if (name == VerdictName(verdict))
            return verdict;
    throw std::runtime_error("unknown verdict \"" + name + "\"");
}

} // namespace

const char* VerdictName(Verdict verdict) {
    switch (verdict) {
    case Verdict::Passed:
        return "passed";
    case Verdict::Failed:
        return "failed";
    case Verdict::Crashed:
        return "crashed";
    case Verdict::TimedOut:
        return "timed out";
    case Verdict::Skipped:
        return "skipped";
    }
    // Reached only by a value outside the enumeration. VerdictFromName does not accept "?", so
    // such an outcome fails when it is read back.
    return "?";
}

// A skipped check does not count against the run.
bool IsGood(Verdict verdict) {
    return verdict == Verdict::Passed || verdict == Verdict::Skipped;
}

Outcome Outcome::Pass(std::string detail) {
    Outcome outcome;
    // The verdict is left at the default of Outcome, so this relies on that default being Passed.
    outcome.detail = std::move(detail);
    return outcome;
}

Outcome Outcome::Fail(std::string detail, std::vector<std::string> lastLines) {
    Outcome outcome;
    outcome.verdict = Verdict::Failed;
    outcome.detail = std::move(detail);
    outcome.lastLines = std::move(lastLines);
    return outcome;
}

Outcome Outcome::Skip(std::string why) {
    Outcome outcome;
    outcome.verdict = Verdict::Skipped;
    outcome.detail = std::move(why);
    return outcome;
}

std::string ToPayload(const Outcome& outcome) {
    nlohmann::json json = {{"verdict", VerdictName(outcome.verdict)},
                           {"detail", outcome.detail},
                           {"lastLines", outcome.lastLines},
                           {"output", outcome.output},
                           {"sanitizerReport", outcome.sanitizerReport},
                           {"signal", outcome.signal},
                           {"childrenPeakKiB", outcome.childrenPeakKiB}};
    // The key is present only when there is a replay, and FromPayload tests for it before reading.
    if (outcome.replay) {
        const Replay& replay = *outcome.replay;
        json["replay"] = {{"seed", replay.seed},
                          {"step", replay.step},
                          {"original", replay.original},
                          {"file", replay.file},
                          {"script", replay.script}};
    }
    // Texts from the module need not be valid UTF-8: they are replaced, not refused.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Parse errors, missing keys and wrong types all arrive as the JSON library's exception and leave
// as one std::runtime_error. An unknown verdict already throws a std::runtime_error, which passes
// the handler with its own message.
Outcome FromPayload(const std::string& payload) {
    try {
        const nlohmann::json json = nlohmann::json::parse(payload);
        Outcome outcome;
        // at() makes each of these keys required, even when its list is empty or its number 0,
        // which is why ToPayload writes them unconditionally.
        outcome.verdict = VerdictFromName(json.at("verdict").get<std::string>());
        outcome.detail = json.at("detail").get<std::string>();
        outcome.lastLines = json.at("lastLines").get<std::vector<std::string>>();
        outcome.output = json.at("output").get<std::vector<std::string>>();
        outcome.sanitizerReport = json.at("sanitizerReport").get<std::vector<std::string>>();
        outcome.signal = json.at("signal").get<int>();
        outcome.childrenPeakKiB = json.at("childrenPeakKiB").get<long>();
        if (json.contains("replay")) {
            const nlohmann::json& replay = json.at("replay");
            outcome.replay =
                Replay{replay.at("seed").get<std::uint64_t>(), replay.at("step").get<std::size_t>(),
                       replay.at("original").get<std::size_t>(), replay.at("file").get<std::string>(),
                       replay.at("script").get<std::string>()};
        }
        return outcome;
    } catch (const nlohmann::json::exception& error) {
        throw std::runtime_error(std::string("a check's result could not be read: ") + error.what());
    }
}

} // namespace Validate
