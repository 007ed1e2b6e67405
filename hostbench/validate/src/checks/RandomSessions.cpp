// Random sessions: seeded walks of what a host and a user may do, with the module's conduct and the add-on's
// properties checked after every step. A failure is made small (the shortest run of lines that still shows
// it) and written as a script that `qmr-host run` replays.
#include "CheckGroups.hpp"
#include "SessionSupport.hpp"

#include "sessions/RandomPlan.hpp"

#include <Bench/Utf8Path.hpp>

#include <Bench/ProjectFile.hpp>

#include <nlohmann/json.hpp>

#include <fstream>

namespace Validate {

namespace {

// The two tables go together entry by entry: the first entries make 2 sessions of 20 steps, the
// last 60 sessions of 400. A step count in the settings replaces the second table, but nothing
// replaces the first.
constexpr PerLevel<std::size_t> SessionCounts{{2, 3, 4, 6, 8, 12, 16, 24, 40, 60}};
constexpr PerLevel<std::size_t> StepCounts{{20, 30, 40, 60, 80, 100, 150, 200, 300, 400}};
// The replays a shortening may try: each is a session in a child.
constexpr std::size_t ShorteningBudget = 120;

// What a session came to: nothing wrong, a failed check (of a kind), a crash or a hang.
struct Finding {
    // Hang and Crash are told by how the child ended; Failure is told by the child itself, in the
    // result it returns.
    enum class Kind { None, Failure, Crash, Hang };
    Kind kind = Kind::None;
    std::string failureKind; // of a failure
    int signal = 0;          // of a crash
    std::string text;
    // The step that went wrong and the number of steps played. After a crash or a hang both are
    // the number of lines known, as no result came back.
    std::size_t step = 0;
    std::size_t steps = 0;
    std::vector<std::string> lines;  // the session's lines up to the finding, the finding's one included
    std::vector<std::string> expect; // checks that fail on a replay, where the finding can be said so
    std::vector<std::string> lastLines;
    std::vector<std::string> output;

    // Whether `other` shows the same fault, for a shorter replay to count.
    bool Same(const Finding& other) const {
        // The text and the step are left out on purpose: a shorter replay meets the same fault at
        // an earlier step, and its text may differ with it. Fields that don't belong to the kind
        // keep their defaults and so compare equal.
        return kind == other.kind && failureKind == other.failureKind && signal == other.signal;
    }
};

// Without a profile there are no step checks of an add-on to run, and the list stays empty.
// Otherwise the profile's two lists become one, the AlwaysChecks first; the checks are moved since
// a unique_ptr can't be copied.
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
    // Each line goes to the parent as it is logged, not with the result at the end. A child that
    // crashes or hangs returns no result, and these notes are then what FindingOf rebuilds the
    // session from.
    hooks.lineLogged = [&child](const std::string& line) { child.GetChannel().Note(line); };
    const SessionLog log = PlaySession(*host, plan, Pointers(checks), maxSteps, hooks);
    // FindingOf reads these names back in the parent, so a change to a key here needs the same
    // change there. The "failure" key is present only when something went wrong.
    nlohmann::json result = {{"steps", log.steps}};
    if (log.failure)
        result["failure"] = {{"kind", log.failure->kind},
                             {"text", log.failure->text},
                             {"step", log.failure->step},
                             {"expect", log.failure->expectLines},
                             {"lastLines", child.RecentLines()}};
    // Texts may hold bytes that are not valid UTF-8, on which dump would throw by default; with
    // this handler they are replaced and the finding still gets through.
    return result.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The line a unit named: "the session, step 12: click 1 in 31000" gives "click 1 in 31000".
std::string LineOfUnit(const std::string& unit) {
    // The first ": " ends the unit's own words, so a later one inside the line is kept. A unit
    // without it names no line and gives an empty text.
    const std::size_t colon = unit.find(": ");
    return colon == std::string::npos ? "" : unit.substr(colon + 2);
}

Finding FindingOf(const ChildEnd& end) {
    Finding finding;
    // A child that finished may still bring a failure: the kind of end says only that a result is
    // there to parse.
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
        finding.expect = failure.at("expect").get<std::vector<std::string>>();
        finding.lastLines = failure.at("lastLines").get<std::vector<std::string>>();
        return finding;
    }
    finding.kind = end.kind == ChildEnd::Kind::TimedOut ? Finding::Kind::Hang : Finding::Kind::Crash;
    finding.signal = end.signal;
    finding.text = end.why;
    finding.lines = end.notes;
    // The line in hand when the child ended is known from the name of its unit, so it is added
    // after the noted ones; without it a replay would stop short of the fault. With 11 noted lines
    // and this one, the step below is 12.
    if (const std::string line = LineOfUnit(end.unit); !line.empty())
        finding.lines.push_back(line);
    finding.step = finding.steps = finding.lines.size();
    finding.lastLines = end.lastLines;
    finding.output = end.output;
    return finding;
}

// In the session's process: the plan its parameters give, played.
std::string PlaySessionJob(CheckContext& context, const nlohmann::json& parameters) {
    const std::unique_ptr<Profile> profile = ProfileNamed(parameters.at("profile").get<std::string>());
    // Lines in the parameters mean a replay and take precedence; otherwise the seed and the step
    // count make a random plan. Replayed sends no seed and RandomSessions sends no lines, and at()
    // throws if a key that is needed is absent.
    std::unique_ptr<SessionPlan> plan;
    if (parameters.contains("lines"))
        plan = std::make_unique<ReplayPlan>(parameters.at("lines").get<std::vector<std::string>>());
    else
        plan = std::make_unique<RandomPlan>(parameters.at("seed").get<std::uint64_t>(),
                                            parameters.at("steps").get<std::size_t>(),
                                            context.GetSettings().module);
    return Play(context, profile.get(), *plan, parameters.at("maxSteps").get<std::size_t>());
}

// The profile crosses to the child as a name, since a job's parameters are JSON; having none
// crosses as an empty name.
std::string ProfileName(const Profile* profile) {
    return profile != nullptr ? profile->Name() : "";
}

// Random sessions and replays both run through here, so a fault found in one is judged in the same
// way in the other. The parameters are taken by value because the profile's name is added to them.
Finding PlayInChild(CheckContext& context, const Profile* profile, const std::string& unit,
                    nlohmann::json parameters) {
    parameters["profile"] = ProfileName(profile);
    return FindingOf(context.Isolate(unit, MakeJob("session", parameters)));
}

Finding Replayed(CheckContext& context, const Profile* profile, const std::vector<std::string>& lines,
                 std::size_t attempt) {
    return PlayInChild(context, profile, "shortening the failed session, replay " + std::to_string(attempt),
                       {{"lines", lines}, {"maxSteps", lines.size() + 50}});
}

// Leaves out runs of lines for as long as the replay still shows the same fault (the load stays first). A
// hang is not shortened: every replay that hangs costs the whole time limit.
Finding Shortened(CheckContext& context, const Profile* profile, Finding found) {
    // With fewer than three lines there is at most one besides the load, and nothing is tried.
    if (found.kind == Finding::Kind::Hang || found.lines.size() < 3)
        return found;
    std::size_t attempts = 0;
    // The lines after the first are cut into this many runs, and each candidate leaves one run
    // out. Large runs are tried first, as one success there saves many replays.
    std::size_t parts = 2;
    while (found.lines.size() > 2 && attempts < ShorteningBudget) {
        const std::size_t body = found.lines.size() - 1;
        const std::size_t chunk = (body + parts - 1) / parts;
        bool shorter = false;
        for (std::size_t start = 1; start < found.lines.size() && attempts < ShorteningBudget;
             start += chunk) {
            std::vector<std::string> candidate(found.lines.begin(),
                                               found.lines.begin() + static_cast<long>(start));
            candidate.insert(candidate.end(),
                             found.lines.begin() +
                                 static_cast<long>(std::min(start + chunk, found.lines.size())),
                             found.lines.end());
            Finding replay = Replayed(context, profile, candidate, ++attempts);
            // The replay's own lines are compared, not the candidate's, since they end at the
            // finding and may be fewer still. Asking for strictly fewer means every accepted
            // replay makes progress, so the loop can't go round on the same length.
            if (replay.Same(found) && replay.lines.size() < found.lines.size()) {
                replay.step = found.step; // the original session's step, as the report gives it
                found = std::move(replay);
                // One run is gone, so one part fewer keeps the runs at about the same size. The
                // search then starts again from the first run, as lines needed before may now be
                // spare.
                parts = std::max<std::size_t>(parts - 1, 2);
                shorter = true;
                break;
            }
        }
        if (!shorter) {
            // Runs of one line were each tried and none could go, so shortening ends here.
            if (chunk <= 1)
                break;
            // Finer runs for the next round, but never more parts than lines. With a body of 9 and
            // no success, the parts go 2, 4, 8, 9 and the runs 5, 3, 2, 1.
            parts = std::min(parts * 2, body);
        }
    }
    return found;
}

std::string Heading(const Finding& found, std::uint64_t seed, std::size_t session) {
    return "qmr-host validate: random session " + std::to_string(session) + " (seed " + std::to_string(seed) +
           ") went wrong at step " + std::to_string(found.step) + ": " + found.text;
}

std::string WriteReplay(const Settings& settings, const std::string& script, std::uint64_t seed) {
    // Without a directory in the settings the script goes to the working directory. The name is
    // made of the module and the session's seed, so the same failure found again overwrites its
    // earlier script.
    const std::filesystem::path directory = settings.replayDirectory.empty() ? "." : settings.replayDirectory;
    const std::filesystem::path file = directory / ("qmr-validate-" + Bench::Utf8(settings.module.stem()) +
                                                    "-seed" + std::to_string(seed) + ".qmr");
    std::ofstream out(file, std::ios::out | std::ios::trunc);
    out << script;
    return out ? Bench::Utf8(std::filesystem::absolute(file)) : "";
}

// The verdict, the text, the step and the output come from the session as first found; only the
// script's lines come from the shortest replay. When nothing could be shortened both are the same
// finding.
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
    outcome.signal = original.signal;
    std::vector<std::string> lines = shortest.lines;
    // The expected checks go last, after the lines that lead to the fault, so that running the
    // script shows the failure again.
    lines.insert(lines.end(), shortest.expect.begin(), shortest.expect.end());
    const std::string script =
        ReplayScript({Heading(original, seed, session),
                      "shortened from " + std::to_string(original.steps) + " steps to " +
                          std::to_string(shortest.lines.size()) + " lines; replay with: qmr-host run FILE"},
                     lines);
    outcome.replay =
        Replay{seed, original.step, original.steps, WriteReplay(context.GetSettings(), script, seed), script};
    return outcome;
}

std::uint64_t SessionSeed(std::uint64_t seed, std::size_t session) {
    // Sessions of one run get consecutive seeds, while the multiplier sets different runs far
    // apart; the product wraps at 64 bits, which is defined for unsigned numbers. With a run seed
    // of 0, session 3 has the seed 3.
    return seed * 0x9E3779B97F4A7C15ull + session;
}

Outcome RandomSessions(CheckContext& context) {
    const std::unique_ptr<Profile> profile = ProfileOf(context);
    // A known add-on that already fails its standard session is skipped: random sessions would
    // mostly find that same fault again. Without a profile there is no such session to ask about.
    if (profile)
        if (const auto why = WhyStandardSessionFails(context, *profile))
            return Outcome::Skip(StandardSessionFailsSkip(*why));
    const Settings& settings = context.GetSettings();
    const std::size_t sessions = SessionCounts.At(settings.level);
    const std::size_t steps = settings.steps.value_or(StepCounts.At(settings.level));
    for (std::size_t session = 1; session <= sessions; ++session) {
        const std::uint64_t seed = SessionSeed(settings.seed, session);
        const Finding found = PlayInChild(context, profile.get(), "random session " + std::to_string(session),
                                          {{"seed", seed}, {"steps", steps}, {"maxSteps", steps + 50}});
        // The first finding ends the check, so later sessions are not played and one report
        // carries one fault. Shortening starts only now, with the original kept beside it for the
        // report.
        if (found.kind != Finding::Kind::None)
            return Reported(context, found, Shortened(context, profile.get(), found), seed, session);
    }
    return Outcome::Pass(std::to_string(sessions) + " sessions of " + std::to_string(steps) + " steps" +
                         (profile ? ", " + profile->Name() + "'s properties kept after every step"
                                  : ", the host's contract kept after every step"));
}

} // namespace

void AddRandomSessionJobs(std::vector<JobDefinition>& jobs) {
    // The name must stay the one PlayInChild gives to MakeJob, as it links the request to this
    // function.
    jobs.push_back(JobDefinition{"session", &PlaySessionJob});
}

void AddRandomSessionChecks(std::vector<CheckDefinition>& checks) {
    checks.push_back(
        CheckDefinition{.name = "sessions.random",
                        .proves = "Seeded random sessions of host and user actions keep the host's contract "
                                  "after every step, and for a known add-on its own properties (Quillmere: a "
                                  "store writes every layer's state, the palette lists the combinations "
                                  "sorted by name after every refresh, save into last used goes where it "
                                  "should); a failure comes with its seed, its step and a shortest replay.",
                        .level = 2,
                        .run = RandomSessions});
}

} // namespace Validate
