// The host talking to the module: project events, menu commands, palette messages.
#include "RunnerState.hpp"
#include "Script/Lexer.hpp"

#include <Bench/Events.hpp>

#include <cstdio>

namespace Script {

namespace {

std::string KnownEventNames() {
    std::string names;
    for (const Bench::NamedProjectEvent& each : Bench::NamedProjectEvents())
        names += (names.empty() ? "" : ", ") + std::string(each.name);
    return names;
}

// A name must be one that ParseProjectEvent knows, while a number goes to the host as it is, so
// that a script can also send an event that has no name. `args[0]` is read without a check: the
// parser must have supplied it.
void Event(Runner::State& state, const Command& command) {
    const Arg& event = command.args[0];
    std::optional<API_NotifyEventID> value;
    if (event.IsNumber())
        value = static_cast<API_NotifyEventID>(event.number);
    else
        value = Bench::ParseProjectEvent(event.text);
    if (!value)
        throw Failure("unknown event \"" + event.text + "\" (known: " + KnownEventNames() + ", or a number)");
    state.host.SendEvent(*value, 0, command.HasOption("unsubscribed"));
}

// Gives the reason that FindMenu puts in brackets after a failed lookup. The question whether a
// module is loaded comes first, since then `load` is what helps, whatever the menu list holds.
std::string KnownMenus(const Bench::Host& host) {
    if (!host.IsLoaded())
        return "no module is loaded: `load` loads the one qmr-host was given (--apx), `load FILE` another";
    if (host.Menus().empty())
        return "the module has registered none";
    std::string menus;
    for (const Bench::Menu& each : host.Menus())
        menus += (menus.empty() ? "" : ", ") + std::to_string(each.resourceId) + " " + Quote(each.text);
    return "the module's menus: " + menus;
}

// A number is looked up as a menu id, a text as the menu's text. A null result ends here as a
// Failure, so callers use the reference without a check.
const Bench::Menu& FindMenu(const Bench::Host& host, const Arg& menu) {
    const Bench::Menu* found = menu.IsNumber() ? host.FindMenu(static_cast<Int16>(menu.number))
                                               : host.FindMenu(std::string_view(menu.text));
    if (found == nullptr)
        throw Failure("no menu " + menu.ToString() + " (" + KnownMenus(host) + ")");
    return *found;
}

void Menu(Runner::State& state, const Command& command) {
    if (state.modalDepth > 0)
        throw Failure("the host's menus cannot be used while the module waits in a modal window");
    if (command.HasOption("unregistered")) {
        if (!command.args[0].IsNumber())
            throw Failure("an unregistered menu command is named by its id");
        const auto id = static_cast<Int16>(command.args[0].number);
        // This check, like FindMenu below, comes before the transcript line, so that a refused
        // command leaves no `menu` line behind.
        if (state.host.FindMenu(id) != nullptr)
            throw Failure("the module registered menu " + std::to_string(id));
        state.Transcript().Add(Bench::LineKind::User,
                               "menu " + std::to_string(id) + ", which the module did not register");
        state.host.RunUnregisteredMenu(id);
        return;
    }
    const Bench::Menu& menu = FindMenu(state.host, command.args[0]);
    const Arg* item = command.Option("item");
    state.Transcript().Add(Bench::LineKind::User, "menu " + Quote(menu.text));
    // Item 1 is run when the command has no `item`.
    state.host.RunMenu(menu.resourceId, item != nullptr ? static_cast<Int16>(item->number) : Int16{1});
}

void Menus(Runner::State& state, const Command&) {
    // No return is needed here: without menus the loop below has nothing to go through.
    if (state.host.Menus().empty())
        state.Answer("menus: none registered");
    for (const Bench::Menu& menu : state.host.Menus()) {
        char flags[16];
        // A 32-bit unsigned value has at most ten digits, so 16 bytes hold it and its closing
        // null.
        std::snprintf(flags, sizeof flags, "%u", static_cast<unsigned>(menu.itemFlags));
        state.Answer("menu " + std::to_string(menu.resourceId) + " " + Quote(menu.text) + " in the " +
                     Bench::PlacementName(menu.placement) + ", item flags " + flags +
                     (menu.handler != nullptr ? "" : ", no handler"));
    }
}

// Without `ref`, `passed` stays empty, which keeps a missing reference apart from `ref 0`. The
// host's answer replaces the one of the palette message before it in `lastPalette`.
void Palette(Runner::State& state, const Command& command) {
    const Arg* reference = command.Option("ref");
    std::optional<Int32> passed;
    if (reference != nullptr)
        passed = static_cast<Int32>(reference->number);
    state.lastPalette = state.host.SendPaletteMessage(
        static_cast<API_PaletteMessageID>(command.args[0].number), std::nullopt, passed);
}

} // namespace

void AddHostHandlers(HandlerTable& table) {
    table["event"] = Event;
    table["menu"] = Menu;
    table["menus"] = Menus;
    table["palette"] = Palette;
}

} // namespace Script
