// The user's actions in the module's windows, through the toolkit's driver.
#include "RunnerState.hpp"
#include "Script/Lexer.hpp"
#include "Windows.hpp"

namespace Script {

namespace {

using DG::Driver::ItemKind;
using DG::Driver::ItemRef;
using DG::Driver::WindowKind;
using DG::Driver::WindowRef;

// The transcript's line for the action, written before it runs so that what it causes follows it.
void Announce(Runner::State& state, const std::string& action, const WindowRef& window) {
    // WindowName gives "no window" for a window that does not exist, so the line can be written
    // before the action itself finds that out.
    state.Transcript().Add(Bench::LineKind::User, action + " in " + WindowName(window));
}

// The item is looked up before Announce, so a lookup that throws leaves no user line in the
// transcript.
void Click(Runner::State& state, const Command& command) {
    const WindowRef window = TargetWindow(command);
    const ItemRef item = FindItem(window, command.args[0]);
    Announce(state, "click " + command.args[0].ToString(), window);
    state.host.AsUser([&item] { item.Click(); });
}

// "row 2 \"Dachgeschoss\"", or just the number for a row the list does not have.
std::string DescribeRow(const WindowRef& window, Int16 row) {
    const std::vector<std::string> rows = window.List().Rows();
    const std::string number = "row " + std::to_string(row);
    // Rows count from 1, so row 2 is rows[1]. The range is tested before the subtraction; row 5 of
    // a list of three is described as "row 5" and still goes on to the toolkit.
    return row >= 1 && static_cast<std::size_t>(row) <= rows.size()
               ? number + " " + Quote(rows[static_cast<std::size_t>(row - 1)])
               : number;
}

// A row given by text becomes a number in FindRow, which throws Refused when no row has that text,
// before anything is announced. A row given by number is passed on unchecked.
void Select(Runner::State& state, const Command& command) {
    const WindowRef window = TargetWindow(command);
    const Int16 row = FindRow(window, command.args[0]);
    Announce(state, "select " + DescribeRow(window, row), window);
    state.host.AsUser([&] { window.List().Select(row); });
}

void DoubleClick(Runner::State& state, const Command& command) {
    const WindowRef window = TargetWindow(command);
    const Int16 row = FindRow(window, command.args[0]);
    Announce(state, "double-click " + DescribeRow(window, row), window);
    state.host.AsUser([&] { window.List().DoubleClick(row); });
}

void Scroll(Runner::State& state, const Command& command) {
    const WindowRef window = TargetWindow(command);
    const auto row = static_cast<Int16>(command.args[0].number);
    // Announces the narrowed number, which is the value ScrollTo receives.
    Announce(state, "scroll to row " + std::to_string(row), window);
    state.host.AsUser([&] { window.List().ScrollTo(row); });
}

// Finds the field that `type` means when the command has no "into" option. It throws Refused, not
// Failure, so `expect refused` can catch an ambiguous window.
ItemRef OnlyTextField(const WindowRef& window) {
    ItemRef found;
    int count = 0;
    for (const ItemRef& item : window.Items()) {
        if (item.Kind() == ItemKind::Edit) {
            found = item;
            ++count;
        }
    }
    // Zero fields are refused as well as several. With two, `found` holds the last one, which must
    // not be returned as if it had been the only choice.
    if (count != 1)
        throw DG::Driver::Refused(WindowName(window) + " has " + std::to_string(count) +
                                  " text fields: say which with \"into ITEM\"");
    return found;
}

void Type(Runner::State& state, const Command& command) {
    const WindowRef window = TargetWindow(command);
    const Arg* into = command.Option("into");
    // An explicit "into" number skips OnlyTextField, so it also works in a window with several
    // text fields. The field is settled before Announce because the transcript line gives its
    // number.
    const ItemRef field =
        into != nullptr ? window.Item(static_cast<Int16>(into->number)) : OnlyTextField(window);
    Announce(state, "type " + Quote(command.args[0].text) + " into item " + std::to_string(field.Number()),
             window);
    state.host.AsUser([&] { field.TypeText(command.args[0].text); });
}

void Resize(Runner::State& state, const Command& command) {
    const WindowRef window = TargetWindow(command);
    const auto dh = static_cast<Int16>(command.args[0].number);
    const auto dv = static_cast<Int16>(command.args[1].number);
    Announce(state, "resize by " + std::to_string(dh) + " " + std::to_string(dv), window);
    state.host.AsUser([&] { window.Resize(dh, dv); });
}

void Close(Runner::State& state, const Command& command) {
    const WindowRef window = TargetWindow(command);
    // Announced while the window still exists; after closing, WindowName could no longer give its
    // kind, number and title.
    Announce(state, "close", window);
    state.host.AsUser([&] { window.Close(); });
}

// Acts on the front window and ignores any "in" option. Buttons count from 1.
void Acknowledge(Runner::State& state, int button) {
    const WindowRef window = WindowRef::Front();
    // Exists is tested first, so Kind is asked only of a window that is there.
    if (!window.Exists() || window.Kind() != WindowKind::Alert)
        throw DG::Driver::Refused("no alert is open (in front: " + WindowName(window) + ")");
    Announce(state, "press button " + std::to_string(button), window);
    state.host.AsUser([&] { window.Acknowledge(button); });
}

// An unknown word throws Failure rather than Refused: the mistake is in the script, and the
// toolkit has turned nothing down.
DG::Driver::Key KeyOf(const std::string& word) {
    if (const std::optional<DG::Driver::Key> key = DG::Driver::KeyNamed(word))
        return *key;
    throw Failure("unknown key " + word);
}

void PressKey(Runner::State& state, const Command& command) {
    const WindowRef window = TargetWindow(command);
    // The word is converted before Announce, so an unknown key leaves no user line.
    const DG::Driver::Key key = KeyOf(command.args[0].text);
    Announce(state, "key " + command.args[0].text, window);
    state.host.AsUser([&] { window.Key(key); });
}

// Runs the command nested in the first argument through the same handler table as an ordinary
// command. Only Refused counts as the expected outcome; other exceptions pass through to the
// caller. If the action announced itself before it was refused, its user line stays in the
// transcript, followed by the note.
void ExpectRefused(Runner::State& state, const Command& command) {
    const Command& action = *command.args[0].command;
    try {
        // at() throws for a verb without a handler instead of adding an empty entry to the table,
        // as operator[] would.
        state.handlers.at(action.verb)(state, action);
    } catch (const DG::Driver::Refused& refused) {
        state.Note(std::string("refused as expected: ") + refused.what());
        return;
    }
    // Reached only when the action returned normally. It stands outside the try block, so the
    // catch above has no part in it.
    throw Failure("expected the toolkit to refuse " + action.ToString() + ", but it was done");
}

} // namespace

// Each key is the verb that a command carries, and "expect refused" is a single key of two words.
// Assignment replaces an entry already stored under the same key.
void AddUserHandlers(HandlerTable& table) {
    table["click"] = Click;
    table["select"] = Select;
    table["double-click"] = DoubleClick;
    table["type"] = Type;
    table["scroll"] = Scroll;
    table["key"] = PressKey;
    table["resize"] = Resize;
    table["close"] = Close;
    // Without a number this presses button 1, so `acknowledge`, `acknowledge 1` and `ok` do the
    // same; `acknowledge 2` presses the second button.
    table["acknowledge"] = [](Runner::State& state, const Command& command) {
        Acknowledge(state, command.Has(0) ? static_cast<int>(command.args[0].number) : 1);
    };
    table["ok"] = [](Runner::State& state, const Command&) { Acknowledge(state, 1); };
    table["expect refused"] = ExpectRefused;
}

} // namespace Script
