// Random sessions: seeded walks of what a host and a user may do, each starting from one of the project
// variants and opening others, with the module's conduct and the add-on's properties checked after every
// step. A failure is made small (the shortest run of lines that still shows it) and written as a script that
// `qmr-host run` replays, with the project files it opens beside it; the script fails where the session
// failed, whatever the failure was.
#include "CheckGroups.hpp"
#include "SessionSupport.hpp"

#include "sessions/Projects.hpp"
#include "sessions/RandomPlan.hpp"

#include <Bench/ProjectFile.hpp>
#include <Bench/Utf8Path.hpp>
#include <Script/Lexer.hpp>
#include <Script/Parser.hpp>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>

namespace Validate {

namespace {

constexpr PerLevel<std::size_t> SessionCounts{{2, 3, 4, 6, 8, 12, 16, 24, 40, 60}};
constexpr PerLevel<std::size_t> StepCounts{{20, 30, 40, 60, 80, 100, 150, 200, 300, 400}};
// The replays a shortening may try: each is a session in a child.
constexpr std::size_t ShorteningBudget = 120;
// A replay that still hangs costs its whole limit: a hang's replays have a shorter one, and fewer of them may
// hang.
constexpr std::chrono::milliseconds HangReplayLimit{2000};
constexpr std::size_t HangingReplays = 8;

// What a session came to: nothing wrong, a failed check (of a kind), a crash or a hang.
struct Finding {
    enum class Kind { None, Failure, Crash, Hang };
    Kind kind = Kind::None;
    std::string failureKind; // of a failure
    int signal = 0;          // of a crash
    std::string text;
    std::size_t step = 0;  // the step at which it showed
    std::size_t steps = 0; // the steps the session had
    // The session's lines up to the finding's, which is the last; and for a failure its checks, at the
    // indentation of the lines after it.
    std::vector<std::string> lines;
    std::vector<std::string> expect;
    std::vector<std::string> lastLines;
    std::vector<std::string> output;
    std::vector<std::string> sanitizerReport;

    // Whether `other` shows the same fault, for a shorter replay to count: the same kind of failure, the same
    // signal, a hang at the same line.
    bool Same(const Finding& other) const {
        const auto last = [](const Finding& finding) {
            return finding.lines.empty() ? std::string() : Trimmed(finding.lines.back());
        };
        return kind == other.kind && failureKind == other.failureKind && signal == other.signal &&
               (kind != Kind::Hang || last(*this) == last(other));
    }

    static std::string Trimmed(const std::string& line) {
        const std::size_t first = line.find_first_not_of(' ');
        return first == std::string::npos ? "" : line.substr(first);
    }
};

std::vector<std::unique_ptr<StepCheck>> SessionChecks(const Profile* profile) {
    std::vector<std::unique_ptr<StepCheck>> checks;
    if (profile == nullptr)
        return checks;
    checks = profile->AlwaysChecks();
    for (auto& check : profile->FaultlessChecks())
        checks.push_back(std::move(check));
    return checks;
}

// In the session's own process.
std::string Play(CheckContext& child, const Profile* profile, SessionPlan& plan, std::size_t maxSteps) {
    const auto host = child.MakeHost(Bench::SampleProject());
    const std::vector<std::unique_ptr<StepCheck>> checks = SessionChecks(profile);
    SessionHooks hooks = StepUnits(child, "the session");
    hooks.lineLogged = [&child](const std::string& line) { child.GetChannel().Note(line); };
    const SessionLog log = PlaySession(*host, plan, Pointers(checks), maxSteps, hooks);
    nlohmann::json result = {{"steps", log.steps}};
    if (log.failure) {
        const std::string indent(static_cast<std::size_t>(log.failure->depth) * 4, ' ');
        std::vector<std::string> expect;
        for (const std::string& line : log.failure->expectLines)
            expect.push_back(indent + line);
        result["failure"] = {{"kind", log.failure->kind}, {"text", log.failure->text},
                             {"step", log.failure->step}, {"lines", log.failure->logLines},
                             {"expect", expect},          {"lastLines", child.RecentLines()}};
    }
    return result.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The step and the line a unit names: "the session, step 12: click 1 in 31000".
std::pair<std::size_t, std::string> StepOfUnit(const std::string& unit) {
    std::size_t step = 0;
    int consumed = 0;
    if (std::sscanf(unit.c_str(), "the session, step %zu: %n", &step, &consumed) != 1 || consumed == 0)
        return {0, ""};
    return {step, unit.substr(static_cast<std::size_t>(consumed))};
}

Finding FindingOf(const ChildEnd& end) {
    Finding finding;
    if (end.kind == ChildEnd::Kind::Finished) {
        const nlohmann::json result = nlohmann::json::parse(end.result);
        finding.steps = result.at("steps").get<std::size_t>();
        finding.lines = end.notes;
        if (!result.contains("failure"))
            return finding;
        const nlohmann::json& failure = result.at("failure");
        finding.kind = Finding::Kind::Failure;
        finding.failureKind = failure.at("kind").get<std::string>();
        finding.text = failure.at("text").get<std::string>();
        finding.step = failure.at("step").get<std::size_t>();
        // Up to the failing step's line: the windows the session closed after it are no part of the fault.
        finding.lines.resize(std::min(finding.lines.size(), failure.at("lines").get<std::size_t>()));
        finding.expect = failure.at("expect").get<std::vector<std::string>>();
        finding.lastLines = failure.at("lastLines").get<std::vector<std::string>>();
        return finding;
    }
    finding.kind = end.kind == ChildEnd::Kind::TimedOut ? Finding::Kind::Hang : Finding::Kind::Crash;
    finding.signal = end.signal;
    finding.text = end.why;
    finding.lines = end.notes;
    const auto [step, line] = StepOfUnit(end.unit);
    if (!line.empty())
        finding.lines.push_back(line);
    finding.step = finding.steps = step != 0 ? step : finding.lines.size();
    finding.lastLines = end.lastLines;
    finding.output = end.output;
    finding.sanitizerReport = end.sanitizerReport;
    return finding;
}

// In the session's process: the plan its parameters give, played.
std::string PlaySessionJob(CheckContext& context, const nlohmann::json& parameters) {
    const std::unique_ptr<Profile> profile = ProfileNamed(parameters.at("profile").get<std::string>());
    std::unique_ptr<SessionPlan> plan;
    if (parameters.contains("lines")) {
        plan = std::make_unique<ReplayPlan>(parameters.at("lines").get<std::vector<std::string>>());
    } else {
        const auto files = [&](const char* field) {
            std::vector<std::filesystem::path> paths;
            for (const std::string& file : parameters.at(field).get<std::vector<std::string>>())
                paths.push_back(Bench::PathFromUtf8(file));
            return paths;
        };
        plan = std::make_unique<RandomPlan>(parameters.at("seed").get<std::uint64_t>(),
                                            parameters.at("steps").get<std::size_t>(),
                                            context.GetSettings().module, files("starts"), files("opens"));
    }
    return Play(context, profile.get(), *plan, parameters.at("maxSteps").get<std::size_t>());
}

std::string ProfileName(const Profile* profile) {
    return profile != nullptr ? profile->Name() : "";
}

ChildJob SessionJob(const Profile* profile, nlohmann::json parameters) {
    parameters["profile"] = ProfileName(profile);
    return MakeJob("session", parameters);
}

Finding Replayed(CheckContext& context, const Profile* profile, const std::vector<std::string>& lines,
                 std::size_t attempt, std::optional<std::chrono::milliseconds> limit) {
    return FindingOf(context.Isolate("shortening the failed session, replay " + std::to_string(attempt),
                                     SessionJob(profile, {{"lines", lines}, {"maxSteps", lines.size() + 50}}),
                                     limit));
}

// The lines a shortening keeps in any case: those up to the module's loading.
std::size_t KeptAhead(const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].starts_with("load "))
            return i + 1;
    return 1;
}

// Leaves out runs of lines for as long as the replay still shows the same fault. A hang's replays have a
// shorter limit, and a budget of their own for those that still hang.
Finding Shortened(CheckContext& context, const Profile* profile, Finding found) {
    const bool hang = found.kind == Finding::Kind::Hang;
    const std::optional<std::chrono::milliseconds> limit =
        hang ? std::optional(std::min(HangReplayLimit, context.GetSettings().unitLimit)) : std::nullopt;
    const std::size_t ahead = KeptAhead(found.lines);
    std::size_t attempts = 0;
    std::size_t hanging = 0;
    std::size_t parts = 2;
    const auto budgetLeft = [&] { return attempts < ShorteningBudget && hanging < HangingReplays; };
    while (found.lines.size() > ahead + 1 && budgetLeft()) {
        const std::size_t body = found.lines.size() - ahead;
        const std::size_t chunk = (body + parts - 1) / parts;
        bool shorter = false;
        // The finding's own line, the last, stays.
        for (std::size_t start = ahead; start + 1 < found.lines.size() && budgetLeft(); start += chunk) {
            std::vector<std::string> candidate(found.lines.begin(),
                                               found.lines.begin() + static_cast<long>(start));
            candidate.insert(candidate.end(),
                             found.lines.begin() +
                                 static_cast<long>(std::min(start + chunk, found.lines.size() - 1)),
                             found.lines.end());
            Finding replay = Replayed(context, profile, candidate, ++attempts, limit);
            hanging += replay.kind == Finding::Kind::Hang ? 1 : 0;
            if (replay.Same(found) && replay.lines.size() < found.lines.size()) {
                // The original session's step and words, as the report gives them.
                replay.step = found.step;
                replay.text = found.text;
                found = std::move(replay);
                parts = std::max<std::size_t>(parts - 1, 2);
                shorter = true;
                break;
            }
        }
        if (!shorter) {
            if (chunk <= 1)
                break;
            parts = std::min(parts * 2, body);
        }
    }
    return found;
}

std::string Heading(const Finding& found, std::uint64_t seed, std::size_t session) {
    return "qmr-host validate: random session " + std::to_string(session) + " (seed " + std::to_string(seed) +
           ") went wrong at step " + std::to_string(found.step) + ": " + found.text;
}

// How the replay shows the fault again: a failed check fails at its `expect` line; a crash, an exit or a
// sanitizer's report ends `qmr-host run` with a failure at the same line; a hang does not end within the
// limit that `qmr-host run --timeout` sets.
std::string HowToReplay(const Finding& found, const Settings& settings) {
    if (found.kind == Finding::Kind::Hang) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%g",
                      std::chrono::duration<double>(settings.unitLimit).count());
        return std::string("replay with: qmr-host run --timeout ") + seconds + " FILE (its last line hangs)";
    }
    if (!found.sanitizerReport.empty())
        return "replay with: qmr-host run FILE, built with the sanitizers as the validator was";
    return "replay with: qmr-host run FILE";
}

// The project files a replay's lines open, copied beside the replay and named so that the lines find them
// there; the lines with their new names.
std::vector<std::string> WithProjectsBeside(std::vector<std::string> lines,
                                            const std::filesystem::path& replay) {
    std::size_t copied = 0;
    for (std::string& line : lines) {
        std::optional<Script::Command> command;
        try {
            command = Script::ParseLine(line);
        } catch (const std::exception&) {
            continue;
        }
        if (!command || command->verb != "project open" || !command->Has(0) || command->args[0].IsNumber())
            continue;
        const std::string file = command->args[0].text;
        if (file == "sample" || !std::filesystem::is_regular_file(Bench::PathFromUtf8(file)))
            continue;
        const std::string name =
            Bench::Utf8(replay.stem()) + "-project-" + std::to_string(++copied) + ".json";
        std::error_code error;
        std::filesystem::copy_file(Bench::PathFromUtf8(file),
                                   replay.parent_path() / Bench::PathFromUtf8(name),
                                   std::filesystem::copy_options::overwrite_existing, error);
        line = line.substr(0, line.find_first_not_of(' ')) + "project open " + Script::Quote(name);
    }
    return lines;
}

Outcome Reported(CheckContext& context, const Finding& original, const Finding& shortest, std::uint64_t seed,
                 std::size_t session) {
    Outcome outcome;
    outcome.verdict = original.kind == Finding::Kind::Failure ? Verdict::Failed
                      : original.kind == Finding::Kind::Crash ? Verdict::Crashed
                                                              : Verdict::TimedOut;
    outcome.detail = "random session " + std::to_string(session) + " (seed " + std::to_string(seed) +
                     "), step " + std::to_string(original.step) + ": " + original.text;
    outcome.lastLines = original.lastLines;
    outcome.output = original.output;
    outcome.sanitizerReport = original.sanitizerReport;
    outcome.signal = original.signal;
    const Settings& settings = context.GetSettings();
    const std::filesystem::path file =
        settings.replayDirectory /
        ("qmr-validate-" + Bench::Utf8(settings.module.stem()) + "-seed" + std::to_string(seed) + ".qmr");
    std::vector<std::string> lines = WithProjectsBeside(shortest.lines, file);
    lines.insert(lines.end(), shortest.expect.begin(), shortest.expect.end());
    const std::string script = ReplayScript(
        {Heading(original, seed, session), "shortened from " + std::to_string(original.steps) + " steps to " +
                                               std::to_string(shortest.lines.size()) + " lines; " +
                                               HowToReplay(original, settings)},
        lines);
    std::ofstream out(file, std::ios::out | std::ios::trunc);
    out << script;
    outcome.replay = Replay{seed, original.step, original.steps, out ? Bench::Utf8(file) : "", script};
    return outcome;
}

std::uint64_t SessionSeed(std::uint64_t seed, std::size_t session) {
    return seed * 0x9E3779B97F4A7C15ull + session;
}

Outcome RandomSessions(CheckContext& context) {
    const std::unique_ptr<Profile> profile = ProfileOf(context);
    if (profile)
        if (const auto why = WhyStandardSessionFails(context, *profile))
            return Outcome::Skip(StandardSessionFailsSkip(*why));
    const Settings& settings = context.GetSettings();
    const std::size_t sessions = SessionCounts.At(settings.level);
    const std::size_t steps = settings.steps.value_or(StepCounts.At(settings.level));
    const ProjectFiles projects;
    const auto texts = [](const std::vector<std::filesystem::path>& paths) {
        std::vector<std::string> files;
        files.reserve(paths.size());
        for (const std::filesystem::path& path : paths)
            files.push_back(Bench::Utf8(path));
        return files;
    };
    const std::vector<std::string> files = texts(projects.Files());
    std::vector<std::pair<std::string, ChildJob>> jobs;
    for (std::size_t session = 1; session <= sessions; ++session)
        jobs.emplace_back("random session " + std::to_string(session),
                          SessionJob(profile.get(), {{"seed", SessionSeed(settings.seed, session)},
                                                     {"steps", steps},
                                                     {"maxSteps", steps + 50},
                                                     {"starts", files},
                                                     {"opens", texts(projects.Opened())}}));
    // The first session in order that went wrong is the one reported, however the sessions were interleaved.
    std::optional<std::pair<std::size_t, Finding>> first;
    context.IsolateEach(jobs, [&](std::size_t index, const ChildEnd& end) {
        Finding found = FindingOf(end);
        if (found.kind != Finding::Kind::None && (!first || index < first->first))
            first.emplace(index, std::move(found));
        return !first;
    });
    if (first) {
        const std::size_t session = first->first + 1;
        return Reported(context, first->second, Shortened(context, profile.get(), first->second),
                        SessionSeed(settings.seed, session), session);
    }
    return Outcome::Pass(std::to_string(sessions) + " sessions of " + std::to_string(steps) + " steps on " +
                         std::to_string(files.size()) + " kinds of project" +
                         (profile ? ", " + profile->Name() + "'s properties kept after every step"
                                  : ", the host's contract kept after every step"));
}

} // namespace

void AddRandomSessionJobs(std::vector<JobDefinition>& jobs) {
    jobs.push_back(JobDefinition{"session", &PlaySessionJob});
}

void AddRandomSessionChecks(std::vector<CheckDefinition>& checks) {
    checks.push_back(CheckDefinition{
        .name = "sessions.random",
        .proves =
            "Seeded random sessions of host and user actions, on projects shared and not, with combinations "
            "reserved and not, names taken, a few and thousands of layers, keep the host's contract after "
            "every step, and for a known add-on its promises (Quillmere: a store writes every layer's state; "
            "a refused command shows its alert; a cancelled dialog writes nothing; the palette's rows, "
            "selection, visibility and menu mark and the dialogs are as it documents them; save into last "
            "used "
            "goes where it should); a failure comes with its seed, its step and a shortest replay that fails "
            "where it failed.",
        .level = 2,
        .run = RandomSessions});
}

} // namespace Validate
