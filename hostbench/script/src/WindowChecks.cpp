// Checks of what the user sees: a window's list, selection, items, and which windows are open.
#include "RunnerState.hpp"
#include "Script/Lexer.hpp"
#include "Windows.hpp"

namespace Script {

namespace {

using DG::Driver::WindowKind;
using DG::Driver::WindowRef;

// Puts each row in quotes with a space between, as in "A" "B". ExpectListCalls uses it for calls
// as well, but words the empty case itself.
std::string DescribeRows(const std::vector<std::string>& rows) {
    if (rows.empty())
        return "no rows";
    std::string described;
    for (const std::string& row : rows)
        described += (described.empty() ? "" : " ") + Quote(row);
    return described;
}

// Runs a reading check; a window or item that is not there is a check that does not hold.
template <typename Check>
void Reading(const std::string& what, Check check) {
    // Only Refused becomes the result of a check; other exceptions leave this function. The window
    // must be looked up inside `check`, or a refusal would escape the conversion.
    try {
        check();
    } catch (const DG::Driver::Refused& refused) {
        Expected(what, refused.what());
    }
}

// Without an argument the wanted list is empty, so a bare `expect rows` demands a list with no
// rows. The comparison covers the whole list, including order and repeated rows.
void ExpectRows(Runner::State&, const Command& command) {
    const std::vector<std::string> wanted =
        command.Has(0) ? command.args[0].texts : std::vector<std::string>{};
    Reading("rows " + DescribeRows(wanted), [&] {
        const std::vector<std::string> rows = TargetWindow(command).List().Rows();
        if (rows != wanted)
            Expected("rows " + DescribeRows(wanted), DescribeRows(rows));
    });
}

// Takes the word `none`, a row number or a row's text. The wording of `what` is fixed before the
// window is read, so a refusal can be reported with it too.
void ExpectSelected(Runner::State&, const Command& command) {
    const Arg& wanted = command.args[0];
    const std::string what =
        wanted.IsWord("none") ? std::string("no row selected") : "row " + wanted.ToString() + " selected";
    Reading(what, [&] {
        const DG::Driver::ItemRef list = TargetWindow(command).List();
        // 0 means that nothing is selected; real rows count from 1.
        const Int16 selected = list.Selected();
        const std::vector<std::string> rows = list.Rows();
        // Describes what was found, for example "row 2 "B" selected". The text is left out when
        // the number lies beyond the rows, which also avoids reading past the end of the vector.
        const std::string saw = selected == 0
                                    ? std::string("no row selected")
                                    : "row " + std::to_string(selected) +
                                          (selected <= static_cast<Int16>(rows.size())
                                               ? " " + Quote(rows[static_cast<std::size_t>(selected - 1)])
                                               : std::string()) +
                                          " selected";
        // A text is compared with the selected row alone, not searched for in the list. With two
        // rows reading "A", selecting either one satisfies a check for "A". The range test must
        // come before the index.
        bool holds = false;
        if (wanted.IsWord("none"))
            holds = selected == 0;
        else if (wanted.IsNumber())
            holds = selected == wanted.number;
        else
            holds = selected > 0 && selected <= static_cast<Int16>(rows.size()) &&
                    rows[static_cast<std::size_t>(selected - 1)] == wanted.text;
        if (!holds)
            Expected(what, saw);
    });
}

// Takes an item number or `none`. An unfocused window reports 0, so `none` is compared as 0.
void ExpectFocus(Runner::State&, const Command& command) {
    const Arg& wanted = command.args[0];
    const std::string what = wanted.IsWord("none") ? std::string("no item with the focus")
                                                   : "the focus on item " + wanted.ToString();
    Reading(what, [&] {
        const Int16 focus = TargetWindow(command).Focus();
        if (focus != (wanted.IsWord("none") ? 0 : wanted.number))
            Expected(what, focus == 0 ? std::string("none") : "item " + std::to_string(focus));
    });
}

// Compares the calls the list received from state.listCallStart on; earlier ones do not count.
// Without an argument the wanted list is empty, so the check holds only if there was no call in
// that span.
void ExpectListCalls(Runner::State& state, const Command& command) {
    const std::vector<std::string> wanted =
        command.Has(0) ? command.args[0].texts : std::vector<std::string>{};
    const std::string what =
        wanted.empty() ? std::string("the list untouched") : "the list calls " + DescribeRows(wanted);
    Reading(what, [&] {
        const std::vector<std::string> calls = TargetWindow(command).List().ListCalls(state.listCallStart);
        if (calls != wanted)
            Expected(what, calls.empty() ? std::string("no call") : DescribeRows(calls));
    });
}

void ExpectScroll(Runner::State&, const Command& command) {
    const std::string what = "the list scrolled to row " + std::to_string(command.args[0].number);
    Reading(what, [&] {
        // Compares the top row exactly; being visible further down the list is not enough.
        const Int16 top = TargetWindow(command).List().ScrollTop();
        if (top != command.args[0].number)
            Expected(what, "row " + std::to_string(top));
    });
}

// Compares an option's number with what the list has.
void ExpectListValue(const Command& command, const char* keyword, std::int64_t actual,
                     const std::string& what) {
    // A missing option means that nothing is checked, so ExpectColumn can go through all its
    // keywords without testing which were given.
    const Arg* wanted = command.Option(keyword);
    if (wanted == nullptr)
        return;
    // `on` and `off` stand for 1 and 0, so yes-or-no values and numbers share one comparison.
    const std::int64_t value = wanted->IsWord("on") ? 1 : wanted->IsWord("off") ? 0 : wanted->number;
    // The value found is reported in the form the script used: a wanted `separator on` against 0
    // gives "separator off", while `separator 1` gives "separator 0".
    if (value != actual)
        Expected(what + " with " + keyword + " " + wanted->ToString(),
                 std::string(keyword) + " " +
                     (wanted->kind == Arg::Kind::Word ? std::string(actual != 0 ? "on" : "off")
                                                      : std::to_string(actual)));
}

// Checks only the properties the command names; with `from` and `to` alone, the other values are
// not compared. A command without any of these options still reads the list, so a refusal makes it
// fail.
void ExpectColumn(Runner::State&, const Command& command) {
    const auto field = static_cast<Int16>(command.args[0].number);
    const std::string what = "tab field " + std::to_string(field);
    Reading(what, [&] {
        const DG::Driver::ItemRef list = TargetWindow(command).List();
        const DG::Driver::TabField layout = list.TabFieldProperties(field);
        ExpectListValue(command, "from", layout.begPos, what);
        ExpectListValue(command, "to", layout.endPos, what);
        ExpectListValue(command, "header", list.HeaderSize(field), what);
        ExpectListValue(command, "justification", layout.justification, what);
        ExpectListValue(command, "truncation", layout.truncation, what);
        // Booleans become 1 or 0 to match what ExpectListValue makes of `on` and `off`.
        ExpectListValue(command, "separator", layout.hasSeparator ? 1 : 0, what);
        ExpectListValue(command, "status", layout.status ? 1 : 0, what);
        // This is the width of the whole list item, not of the tab field, so it is the same for
        // every field number.
        ExpectListValue(command, "item-width", list.Rect().width, what);
    });
}

// Position first, then size: x 10, y 20, width 300 and height 200 give "(10,20 300x200)".
std::string DescribeRect(const DG::Driver::Rect& rect) {
    return "(" + std::to_string(rect.x) + "," + std::to_string(rect.y) + " " + std::to_string(rect.width) +
           "x" + std::to_string(rect.height) + ")";
}

void ExpectRect(Runner::State&, const Command& command) {
    // Argument 0 is the item number and arguments 1 to 4 are the rectangle, so the command must
    // carry five numbers.
    const auto at = [&command](std::size_t i) { return static_cast<Int16>(command.args[i].number); };
    const DG::Driver::Rect wanted{at(1), at(2), at(3), at(4)};
    const std::string what = "item " + std::to_string(at(0)) + " at " + DescribeRect(wanted);
    Reading(what, [&] {
        const DG::Driver::Rect rect = TargetWindow(command).Item(at(0)).Rect();
        // All of the rectangle must match; there is no tolerance for small differences.
        if (!(rect == wanted))
            Expected(what, DescribeRect(rect));
    });
}

void ExpectText(Runner::State&, const Command& command) {
    const auto item = static_cast<Int16>(command.args[0].number);
    const std::string what = "item " + std::to_string(item) + " showing " + Quote(command.args[1].text);
    Reading(what, [&] {
        const std::string text = TargetWindow(command).Item(item).Text();
        // The whole text must be equal; containing the wanted text is not enough.
        if (text != command.args[1].text)
            Expected(what, Quote(text));
    });
}

// Serves both `expect enabled` and `expect disabled`. With only two states, a mismatch can be
// reported as the opposite of the wanted one.
void ExpectEnabled(const Command& command, bool enabled) {
    const auto item = static_cast<Int16>(command.args[0].number);
    const std::string what = "item " + std::to_string(item) + (enabled ? " enabled" : " disabled");
    Reading(what, [&] {
        if (TargetWindow(command).Item(item).IsEnabled() != enabled)
            Expected(what, enabled ? "it disabled" : "it enabled");
    });
}

// Unlike TargetWindow, this takes the window from the argument itself and never falls back on the
// front window. The result may refer to a window that does not exist, so callers test Exists.
WindowRef FindWindow(const Arg& window) {
    return window.IsNumber() ? WindowRef::ById(static_cast<Int16>(window.number))
                             : WindowRef::ByTitle(window.text);
}

// The second argument is the wanted state. A missing window is an ordinary answer here: it
// satisfies `closed`, but not `open`.
void ExpectWindow(Runner::State&, const Command& command) {
    const WindowRef window = FindWindow(command.args[0]);
    const std::string& state = command.args[1].text;
    const std::string what = "the window " + command.args[0].ToString() + " " + state;
    // A window that exists but is not shown counts as closed, not open.
    const bool open = window.Exists() && window.IsVisible();
    std::string saw = !window.Exists() ? std::string("no such window")
                                       : WindowName(window) + (window.IsVisible() ? " open" : " not shown");
    if (state == "open" && !open)
        Expected(what, saw);
    if (state == "closed" && open)
        Expected(what, saw);
    // These two states apply to palettes only. A palette that does not exist therefore does not
    // pass as `hidden`, although it would pass as `closed`.
    if (state == "visible" || state == "hidden") {
        if (!window.Exists() || window.Kind() != WindowKind::Palette)
            Expected(what + " (a palette)", window.Exists() ? WindowName(window) : saw);
        if (window.IsVisible() != (state == "visible"))
            Expected(what, window.IsVisible() ? "it visible" : "it hidden");
    }
    if (const Arg* argument = command.Option("shown-with")) {
        // An empty optional is unequal to every number, so a missing window, or one without a show
        // argument, does not meet the expectation.
        const std::optional<Int16> given = window.Exists() ? window.ShowArgument() : std::nullopt;
        if (given != argument->number)
            Expected(what + ", shown with " + std::to_string(argument->number),
                     given ? "shown with " + std::to_string(*given) : std::string("never shown"));
    }
}

// Compares two separate counts: the palettes among the toolkit's windows, and the modeless windows
// that the host has registered. They can differ, so `made` and `registered` are checked
// independently, each only when given.
void ExpectPalettes(Runner::State& state, const Command& command) {
    std::int64_t made = 0;
    for (const WindowRef& window : WindowRef::All())
        made += window.Kind() == WindowKind::Palette ? 1 : 0;
    const auto registered = static_cast<std::int64_t>(state.host.ModelessWindows().size());
    if (const Arg* wanted = command.Option("made"); wanted != nullptr && wanted->number != made)
        Expected(std::to_string(wanted->number) + " palettes made", std::to_string(made));
    if (const Arg* wanted = command.Option("registered"); wanted != nullptr && wanted->number != registered)
        Expected(std::to_string(wanted->number) + " palettes registered", std::to_string(registered));
}

// Takes `none`, a window number or a title. `none` holds only when there is no front window; the
// other two need one before its number or title is read.
void ExpectFront(Runner::State&, const Command& command) {
    const WindowRef front = WindowRef::Front();
    const Arg& wanted = command.args[0];
    bool holds = false;
    if (wanted.IsWord("none"))
        holds = !front.Exists();
    else if (wanted.IsNumber())
        holds = front.Exists() && front.Id() == wanted.number;
    else
        holds = front.Exists() && front.Title() == wanted.text;
    if (!holds)
        Expected("in front: " + (wanted.IsWord("none") ? std::string("no window") : wanted.ToString()),
                 WindowName(front));
}

} // namespace

// Each key is the full two-word verb. The enabled and disabled checks need small lambdas because
// ExpectEnabled takes a flag in place of the state.
void AddWindowCheckHandlers(HandlerTable& table) {
    table["expect rows"] = ExpectRows;
    table["expect selected"] = ExpectSelected;
    table["expect rect"] = ExpectRect;
    table["expect text"] = ExpectText;
    table["expect enabled"] = [](Runner::State&, const Command& command) { ExpectEnabled(command, true); };
    table["expect disabled"] = [](Runner::State&, const Command& command) { ExpectEnabled(command, false); };
    table["expect window"] = ExpectWindow;
    table["expect front"] = ExpectFront;
    table["expect palettes"] = ExpectPalettes;
    table["expect list-calls"] = ExpectListCalls;
    table["expect scroll"] = ExpectScroll;
    table["expect focus"] = ExpectFocus;
    table["expect column"] = ExpectColumn;
}

} // namespace Script
