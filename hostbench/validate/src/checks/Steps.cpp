/*
 * Calls into a module as named units of work, lists what a host does to a module by itself, and
 * ends the windows a module opens. RunStep compares the host's record before and after a call, so
 * that a step answers only for what is new. WindowCloser makes itself the toolkit's step source
 * for as long as it lives and passes the window in front to UserClosing, which remembers how often
 * it has met the same dialog in a row.
 */
#include "Steps.hpp"

#include <Bench/Error.hpp>
#include <Bench/Events.hpp>
#include <Bench/HostCode.hpp>
#include <Bench/Quoted.hpp>
#include <DG/Driver.hpp>

#include <cstdio>

namespace Validate {

std::optional<std::string> RunStep(CheckContext& context, Bench::Host& host, const std::string& what,
                                   const std::function<std::optional<std::string>()>& step) {
    context.Unit(what);
    const std::size_t violationsBefore = host.ViolationCount();
    // A failure from an earlier step would still be there afterwards, so the toolkit's first
    // failure counts only if there was none before.
    const bool toolkitFailedBefore = host.FirstToolkitFailure().has_value();
    std::optional<std::string> found;
    try {
        found = step();
    } catch (const Bench::Error& error) {
        // An error of the bench becomes the step's finding; other exceptions pass on to the
        // caller.
        found = error.what();
    }
    // What the host saw goes before what the step found: when both are there, only the host's
    // reason is reported.
    if (host.ViolationCount() > violationsBefore || (!toolkitFailedBefore && host.FirstToolkitFailure()))
        return what + ": " + *host.FailureReason();
    if (found)
        return what + ": " + *found;
    return std::nullopt;
}

Outcome FailedAt(CheckContext& context, const std::string& what) {
    return Outcome::Fail(what, context.RecentLines());
}

std::string Hex32(UInt32 value) {
    // "0x", eight digits and the terminating null take 11 of the 16 characters.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

std::optional<std::string> Expect(const char* call, Int32 code, Int32 expected) {
    if (code == expected)
        return std::nullopt;
    return std::string(call) + " returned " + Bench::FormatHostCode(code) + ", the host expects " +
           Bench::FormatHostCode(expected);
}

// Nothing runs here: the list reflects the event mask, windows and menus at the time of the call.
// The closures copy ids and values but refer to the host, so they must not outlive it.
std::vector<std::pair<std::string, std::function<void()>>> HostActions(Bench::Host& host) {
    std::vector<std::pair<std::string, std::function<void()>>> actions;
    for (const Bench::NamedProjectEvent& event : Bench::NamedProjectEvents())
        if ((host.EventMask() & event.value) != 0)
            actions.emplace_back(std::string("event ") + event.name,
                                 [&host, value = event.value] { host.SendEvent(value); });
    // After the showing, 4 is followed by 5 and 2 by 3, so that what one message takes away the
    // next gives back; 1, which closes the palette, comes last.
    for (const Bench::ModelessWindow& window : host.ModelessWindows())
        for (const API_PaletteMessageID message : {6, 4, 5, 7, 2, 3, 1})
            actions.emplace_back(
                "palette message " + std::to_string(message) + " to window " +
                    std::to_string(window.referenceId),
                [&host, message, id = window.referenceId] { host.SendPaletteMessage(message, id); });
    for (const Bench::Menu& menu : host.Menus())
        actions.emplace_back("menu " + std::to_string(menu.resourceId) + " " + Bench::Quoted(menu.text),
                             [&host, id = menu.resourceId] { host.RunMenu(id); });
    return actions;
}

// ----- Closing what opens

namespace {

// The labels of buttons that end a dialog without doing anything.
bool IsCancelLabel(const std::string& label) {
    return label == "Abbrechen" || label == "Cancel" || label == "Schließen" || label == "Close";
}

} // namespace

bool UserClosing::Close(Bench::Host& host, const DG::Driver::WindowRef& front) {
    using DG::Driver::WindowKind;
    if (front.Kind() == WindowKind::Alert) {
        host.AsUser([&] { front.Acknowledge(1); });
        return true;
    }
    // A dialog with serial 7 that stays in front is met with attempts 0 (close box), 1 (cancel
    // button) and 2 (give up). Another dialog coming between starts the count again.
    attempts = front.Serial() == lastSerial ? attempts + 1 : 0;
    lastSerial = front.Serial();
    if (attempts == 0) {
        host.AsUser([&] { front.Close(); });
        return true;
    }
    if (attempts == 1) {
        for (const DG::Driver::ItemRef& item : front.Items()) {
            if (item.Kind() == DG::Driver::ItemKind::Button && item.IsEnabled() &&
                IsCancelLabel(item.Text())) {
                host.AsUser([&] { item.Click(); });
                return true;
            }
        }
    }
    return false; // the toolkit ends the window and reports it: a dialog the user cannot leave
}

WindowCloser::WindowCloser(Bench::Host& host) : host(host) {
    // The closure holds `this`, so the object must stay where it is. The source it replaces is put
    // back on destruction, so nested closers have to end in reverse order.
    previous = DG::Driver::SetStepSource([this] { return Step(); });
}

WindowCloser::~WindowCloser() {
    DG::Driver::SetStepSource(previous);
}

bool WindowCloser::Step() {
    try {
        const DG::Driver::WindowRef front = DG::Driver::WindowRef::Front();
        // False tells the toolkit that nothing was done, whether no window is open or nothing is
        // left to try.
        return front.Exists() && closing.Close(host, front);
    } catch (...) {
        // An exception counts as nothing done, so that it does not travel out through the toolkit
        // that called.
        return false;
    }
}

} // namespace Validate
