// Checks of what the transcript shows since the latest action: alerts, debug-log lines, host calls, any line,
// and failures that a script expects.
#include "RunnerState.hpp"
#include "Script/Lexer.hpp"

#include <Bench/HostCode.hpp>

#include <algorithm>
#include <cstdlib>

namespace Script {

namespace {

// Parameters are left out when all are empty. As soon as one has text, all are listed, the empty
// ones as well, so that the position of each can be read from the message.
std::string DescribeAlert(const DG::Driver::AlertView& alert) {
    std::string text =
        "alert " + std::to_string(alert.id) + " " + Quote(alert.mainText) + " " + Quote(alert.detailText);
    if (std::any_of(alert.parameters.begin(), alert.parameters.end(),
                    [](const std::string& p) { return !p.empty(); })) {
        text += " with the parameters";
        for (const std::string& parameter : alert.parameters)
            text += " " + Quote(parameter);
    }
    return text;
}

// `at` is compared with `segmentStart`, so an alert recorded exactly where the action began still
// counts. The pointers lead into the watch's own list and are meant for use within one check.
std::vector<const SeenAlert*> AlertsSinceAction(const Runner::State& state) {
    std::vector<const SeenAlert*> seen;
    for (const SeenAlert& alert : state.watch.Alerts())
        if (alert.at >= state.segmentStart)
            seen.push_back(&alert);
    return seen;
}

std::string DescribeAlerts(const std::vector<const SeenAlert*>& alerts) {
    if (alerts.empty())
        return "no alert";
    std::string described;
    for (const SeenAlert* alert : alerts)
        described += (described.empty() ? "" : "; ") + DescribeAlert(alert->view);
    return described;
}

void ExpectAlert(Runner::State& state, const Command& command) {
    const Arg& first = command.args[0];
    const std::vector<std::string> texts =
        command.Has(1) ? command.args[1].texts : std::vector<std::string>{};
    std::optional<Int16> id;
    std::vector<std::string> wanted; // main text, then detail text
    // A leading number is the alert's id and the texts after it are the main and detail text. A
    // leading text is itself the main text, so the list after it can add only the detail text.
    // Thus 130 with "A" and "B", or "A" followed by "B", both give `wanted` = {"A", "B"}, and only
    // the first form sets `id`.
    if (first.IsNumber())
        id = static_cast<Int16>(first.number);
    else
        wanted.push_back(first.text);
    wanted.insert(wanted.end(), texts.begin(), texts.end());
    // Too many texts is a mistake in the command itself, so it throws its own message before any
    // alert is examined, instead of reporting a mismatch.
    if (wanted.size() > 2)
        throw Failure("an alert has a main and a detail text: give at most two texts");
    const Arg* parameters = command.Option("parameters");
    const std::vector<std::string> wantedParameters =
        parameters != nullptr ? parameters->texts : std::vector<std::string>{};
    if (wantedParameters.size() > 4)
        throw Failure("an alert has four parameters: give at most four");

    // Whatever the command leaves out matches anything. Texts are compared whole, but parameters
    // only from the front: asking for "x" accepts an alert with "x", "y". The size test has to
    // come before std::equal, which reads as many alert parameters as were wanted.
    const auto matches = [&](const DG::Driver::AlertView& alert) {
        return (!id || alert.id == *id) && (wanted.empty() || alert.mainText == wanted[0]) &&
               (wanted.size() < 2 || alert.detailText == wanted[1]) &&
               wantedParameters.size() <= alert.parameters.size() &&
               std::equal(wantedParameters.begin(), wantedParameters.end(), alert.parameters.begin());
    };
    // One matching alert is enough and others beside it do no harm. The match is not used up, so a
    // later check in the same stretch can be met by the same alert.
    const std::vector<const SeenAlert*> seen = AlertsSinceAction(state);
    for (const SeenAlert* alert : seen)
        if (matches(alert->view))
            return;
    std::string expected = "alert";
    if (id)
        expected += " " + std::to_string(*id);
    for (const std::string& text : wanted)
        expected += " " + Quote(text);
    if (!wantedParameters.empty()) {
        expected += " with the parameters";
        for (const std::string& parameter : wantedParameters)
            expected += " " + Quote(parameter);
    }
    Expected(expected, DescribeAlerts(seen));
}

void ExpectNoAlert(Runner::State& state, const Command&) {
    const std::vector<const SeenAlert*> seen = AlertsSinceAction(state);
    if (!seen.empty())
        Expected("no alert", DescribeAlerts(seen));
}

// Collects pointers to the transcript's own lines, in order, so callers finish with them inside
// the same check.
std::vector<const Bench::Line*> LinesSinceAction(Runner::State& state, Bench::LineKind kind) {
    std::vector<const Bench::Line*> found;
    for (const Bench::Line& line : state.Transcript().Since(state.segmentStart))
        if (line.kind == kind)
            found.push_back(&line);
    return found;
}

// Removes every trailing line feed and carriage return, so "done\r\n" becomes "done"; breaks
// inside the text stay.
std::string WithoutLineBreak(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// `none` is the text for an empty list. Callers that have already ruled that out pass "".
std::string DescribeLines(const std::vector<const Bench::Line*>& lines, const char* none) {
    if (lines.empty())
        return none;
    std::string described;
    for (const Bench::Line* line : lines)
        described += (described.empty() ? "" : "; ") + Quote(WithoutLineBreak(line->text));
    return described;
}

// The whole log line must equal the text, apart from line breaks at the end, which are removed on
// both sides. For a partial match there is `expect line`.
void ExpectLog(Runner::State& state, const Command& command) {
    const std::string wanted = WithoutLineBreak(command.args[0].text);
    const std::vector<const Bench::Line*> logs = LinesSinceAction(state, Bench::LineKind::Log);
    for (const Bench::Line* line : logs)
        if (WithoutLineBreak(line->text) == wanted)
            return;
    Expected("the log line " + Quote(wanted), DescribeLines(logs, "no log line"));
}

void ExpectNoLog(Runner::State& state, const Command&) {
    const std::vector<const Bench::Line*> logs = LinesSinceAction(state, Bench::LineKind::Log);
    if (!logs.empty())
        Expected("no log line", DescribeLines(logs, ""));
}

// A service line "HostGetAttribute(...) -> CODE ..." of `operation`; the lines below it that say what the
// call changed are indented.
bool IsCallOf(const Bench::Line& line, const std::string& operation) {
    // The parenthesis is part of the prefix so that one operation's name cannot match a longer
    // one: "HostGet(" does not fit "HostGetAttribute(...)". Indented detail lines fail too, as
    // they begin with a space.
    return line.text.starts_with(operation + "(");
}

// The code after " -> ", written as a number in any of the host's ways ("0", "-5", "0x81060132 = ...").
std::optional<GSErrCode> ResultOf(const Bench::Line& line) {
    const std::size_t arrow = line.text.find(") -> ");
    if (arrow == std::string::npos)
        return std::nullopt;
    // The 5 is the length of ") -> ". Base 0 makes strtoll accept decimal as well as 0x notation,
    // and it stops at the first character that is not part of the number, so a trailing " = ..."
    // does no harm.
    const char* start = line.text.c_str() + arrow + 5;
    char* end = nullptr;
    const long long value = std::strtoll(start, &end, 0);
    // Nothing numeric after the arrow gives no result, which is unequal to every code a script can
    // ask for.
    if (end == start)
        return std::nullopt;
    // Going through 32 unsigned bits brings both notations to the same signed code: 0x81060132 is
    // read as 2164654386 and becomes -2130312910, while -5 stays -5.
    return static_cast<GSErrCode>(static_cast<std::uint32_t>(value));
}

// The arguments of a call line: what stands between the operation's parentheses.
std::string_view ArgumentsOf(const Bench::Line& line) {
    // The end is the parenthesis directly before the arrow, not the first closing one, so nested
    // parentheses survive: "Op(a, (b)) -> 0" gives "a, (b)". The view points into the line's text
    // and must not outlive it. A line without a result gives an empty view.
    const std::size_t open = line.text.find('(');
    const std::size_t close = line.text.find(") -> ");
    if (open == std::string::npos || close == std::string::npos || close < open)
        return {};
    return std::string_view(line.text).substr(open + 1, close - open - 1);
}

bool ArgumentsContain(const Bench::Line& line, const std::optional<std::string>& part) {
    // No part asked for means that any arguments will do.
    return !part || ArgumentsOf(line).find(*part) != std::string_view::npos;
}

std::vector<const Bench::Line*> CallsSinceAction(Runner::State& state, const std::string& operation) {
    std::vector<const Bench::Line*> calls;
    for (const Bench::Line* line : LinesSinceAction(state, Bench::LineKind::Service))
        if (IsCallOf(*line, operation))
            calls.push_back(line);
    return calls;
}

void ExpectCall(Runner::State& state, const Command& command) {
    const std::string& operation = command.args[0].text;
    const std::optional<std::string> arguments =
        command.Has(1) ? std::optional<std::string>(command.args[1].text) : std::nullopt;
    const std::vector<const Bench::Line*> calls = CallsSinceAction(state, operation);
    std::vector<const Bench::Line*> matching;
    const Arg* result = command.Option("result");
    // `result` and the argument text must hold for the same call, not for two different ones.
    for (const Bench::Line* call : calls)
        if ((result == nullptr || ResultOf(*call) == static_cast<GSErrCode>(result->number)) &&
            ArgumentsContain(*call, arguments))
            matching.push_back(call);
    const Arg* times = command.Option("times");
    // `times` asks for the exact number of matching calls, so `times 0` holds when there is none.
    // Without it, one or more will do.
    const bool holds =
        times != nullptr ? matching.size() == static_cast<std::size_t>(times->number) : !matching.empty();
    if (holds)
        return;
    std::string expected = operation;
    if (arguments)
        expected += " with arguments containing " + Quote(*arguments);
    if (result != nullptr)
        expected += " returning " + Bench::FormatHostCode(static_cast<GSErrCode>(result->number));
    expected += times != nullptr ? " called " + std::to_string(times->number) + " times" : " called";
    // Lists all calls of the operation, not just the matching ones, so that the message shows
    // which arguments or results were seen instead.
    Expected(expected, std::to_string(calls.size()) + " calls" +
                           (calls.empty() ? "" : ": " + DescribeLines(calls, "")));
}

// Every host call since the action, in order: the service lines that are not indented details.
std::vector<const Bench::Line*> AllCallsSinceAction(Runner::State& state) {
    std::vector<const Bench::Line*> calls;
    for (const Bench::Line* line : LinesSinceAction(state, Bench::LineKind::Service))
        if (!line->text.starts_with(" "))
            calls.push_back(line);
    return calls;
}

bool Matches(const Bench::Line& line, const Arg::Call& call) {
    return IsCallOf(line, call.operation) && ArgumentsContain(line, call.arguments);
}

std::string DescribeCalls(const std::vector<Arg::Call>& calls) {
    if (calls.empty())
        return "no call";
    std::string described;
    for (const Arg::Call& call : calls)
        described += (described.empty() ? "" : ", ") + call.operation +
                     (call.arguments ? "(" + Quote(*call.arguments) + ")" : std::string());
    return described;
}

// Cuts each line before its result, since the checks of call sequences do not compare results. A
// line without an arrow is shown whole.
std::string DescribeCallLines(const std::vector<const Bench::Line*>& lines) {
    if (lines.empty())
        return "no call";
    std::string described;
    for (const Bench::Line* line : lines)
        described += (described.empty() ? "" : ", ") + line->text.substr(0, line->text.find(" -> "));
    return described;
}

void ExpectCalls(Runner::State& state, const Command& command) {
    // A command without a list wants no calls at all, and then holds only if the action made none.
    const std::vector<Arg::Call> wanted = command.Has(0) ? command.args[0].calls : std::vector<Arg::Call>{};
    const std::vector<const Bench::Line*> calls = AllCallsSinceAction(state);
    const bool holds =
        calls.size() == wanted.size() &&
        std::equal(calls.begin(), calls.end(), wanted.begin(),
                   [](const Bench::Line* line, const Arg::Call& call) { return Matches(*line, call); });
    if (!holds)
        Expected("exactly the calls " + DescribeCalls(wanted), DescribeCallLines(calls));
}

void ExpectCallsInOrder(Runner::State& state, const Command& command) {
    const std::vector<Arg::Call>& wanted = command.args[0].calls;
    const std::vector<const Bench::Line*> calls = AllCallsSinceAction(state);
    // `next` is the position of the call still being looked for; other calls may stand in between.
    // For A, B wanted, the calls A, C, B move it 1, 1, 2 and the check holds. The calls B, A leave
    // it at 1, and B is named as not found. One line advances it by at most one, so a call wanted
    // twice must occur twice.
    std::size_t next = 0;
    for (const Bench::Line* line : calls)
        if (next < wanted.size() && Matches(*line, wanted[next]))
            ++next;
    if (next < wanted.size())
        Expected("the calls " + DescribeCalls(wanted) + " in this order (" + DescribeCalls({wanted[next]}) +
                     " not found after the ones before it)",
                 DescribeCallLines(calls));
}

// Any call of the operation fails this, whatever its arguments or result.
void ExpectNoCall(Runner::State& state, const Command& command) {
    const std::vector<const Bench::Line*> calls = CallsSinceAction(state, command.args[0].text);
    if (!calls.empty())
        Expected("no call of " + command.args[0].text, DescribeLines(calls, ""));
}

// Searches lines of every kind, the indented details included, and a part of the text is enough.
bool AnyLineContains(Runner::State& state, const std::string& part) {
    return std::ranges::any_of(state.Transcript().Since(state.segmentStart), [&](const Bench::Line& line) {
        return line.text.find(part) != std::string::npos;
    });
}

void ExpectLine(Runner::State& state, const Command& command) {
    if (!AnyLineContains(state, command.args[0].text))
        Expected("a line containing " + Quote(command.args[0].text), "none since the last action");
}

void ExpectNoLine(Runner::State& state, const Command& command) {
    // Walks the lines itself instead of using AnyLineContains, because the message quotes the
    // first line that offends.
    for (const Bench::Line& line : state.Transcript().Since(state.segmentStart))
        if (line.text.find(command.args[0].text) != std::string::npos)
            Expected("no line containing " + Quote(command.args[0].text), Quote(line.Format()));
}

void ExpectFailure(Runner::State& state, const Command& command) {
    std::string seen;
    for (ReportedFailure& failure : state.watch.Failures()) {
        // Failures from before the latest action cannot be claimed by a later check.
        if (failure.at < state.segmentStart)
            continue;
        if (failure.text.find(command.args[0].text) != std::string::npos) {
            // Marking the failure as claimed is what keeps RequireNoUnclaimedFailures from failing
            // the run over it. Only the first match is marked, so two failures with the same text
            // are not both claimed by one command.
            failure.claimed = true;
            return;
        }
        // Gathers the failures of this stretch that did not match, for the message if none does.
        seen += (seen.empty() ? "" : "; ") + Quote(failure.text);
    }
    Expected("a failure containing " + Quote(command.args[0].text), seen.empty() ? "none" : seen);
}

} // namespace

// Each key is the complete command, so `expect call` and `expect calls` are separate entries with
// different rules: the first looks at one operation, the second at the whole sequence.
void AddTranscriptCheckHandlers(HandlerTable& table) {
    table["expect alert"] = ExpectAlert;
    table["expect no-alert"] = ExpectNoAlert;
    table["expect log"] = ExpectLog;
    table["expect no-log"] = ExpectNoLog;
    table["expect call"] = ExpectCall;
    table["expect no-call"] = ExpectNoCall;
    table["expect calls"] = ExpectCalls;
    table["expect calls-in-order"] = ExpectCallsInOrder;
    table["expect line"] = ExpectLine;
    table["expect no-line"] = ExpectNoLine;
    table["expect failure"] = ExpectFailure;
}

} // namespace Script
