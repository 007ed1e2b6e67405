/*
 * Turns the JSON body of an action request into one line of the script language and parses it into
 * a command, so the page's actions reach the runner in the same form as a script's. ActionLine()
 * finds the route's maker in LineMakers(); the maker checks the fields, compares the page's view
 * with the window's present one where the body gives it, and builds the line for CommandOf().
 * Errors leave as exceptions: ApiError for a bad request, StaleView for an outdated view. Some
 * makers read the host and its windows, which ties them to the user-interface thread.
 */
#include "Requests.hpp"

#include "Quoting.hpp"
#include "WindowJson.hpp"

#include <Bench/Events.hpp>
#include <DG/Driver.hpp>
#include <Script/Lexer.hpp>
#include <Script/Parser.hpp>

#include <algorithm>
#include <functional>
#include <map>

namespace Server {

namespace {

using DG::Driver::WindowRef;
using nlohmann::json;

// Declared noreturn, so a function may end in a call of it without a return, as UserLine() does.
[[noreturn]] void Bad(const std::string& message) {
    throw ApiError(400, message);
}

// A body names only the fields its route knows, so a misspelt one is reported rather than ignored.
void RequireOnly(const json& body, std::initializer_list<const char*> known) {
    // Tested first: items() on an array would give its indices as field names.
    if (!body.is_object())
        Bad("the request's body must be a JSON object");
    for (const auto& field : body.items()) {
        const std::string& key = field.key();
        if (std::none_of(known.begin(), known.end(), [&](const char* name) { return key == name; })) {
            std::string names;
            for (const char* name : known)
                names += (names.empty() ? "\"" : ", \"") + std::string(name) + "\"";
            Bad("unknown field \"" + key + "\" (this request takes " + (names.empty() ? "none" : names) +
                ")");
        }
    }
}

// The result refers into `body` and is valid only as long as that is. A field that is null counts
// as present, which CurrentLine() relies on.
const json& Field(const json& body, const char* name, const char* what) {
    const auto found = body.find(name);
    if (found == body.end())
        Bad(std::string("missing field \"") + name + "\": " + what);
    return *found;
}

std::string TextField(const json& body, const char* name, const char* what) {
    const json& value = Field(body, name, what);
    if (!value.is_string())
        Bad(std::string("field \"") + name + "\": expected a text, " + what);
    return value.get<std::string>();
}

std::int64_t NumberField(const json& body, const char* name, const char* what, std::int64_t min,
                         std::int64_t max) {
    const json& value = Field(body, name, what);
    // 3.0 is a floating-point number to the parser and is refused. The bounds are inclusive, and
    // callers that cast the result to Int16 pass bounds within its range, so the cast loses
    // nothing.
    if (!value.is_number_integer() || value.get<std::int64_t>() < min || value.get<std::int64_t>() > max)
        Bad(std::string("field \"") + name + "\": expected a whole number from " + std::to_string(min) +
            " to " + std::to_string(max) + ", " + what);
    return value.get<std::int64_t>();
}

// Nothing when the field is absent, else its value; a value of another type, null included, is a
// 400.
std::optional<bool> OptionalFlag(const json& body, const char* name) {
    const auto found = body.find(name);
    if (found == body.end())
        return std::nullopt;
    if (!found->is_boolean())
        Bad(std::string("field \"") + name + "\": expected true or false");
    return found->get<bool>();
}

bool FlagField(const json& body, const char* name, const char* what) {
    // Called only for its error: it reports a missing field with the hint, and after it
    // OptionalFlag() cannot come back empty.
    Field(body, name, what);
    return *OptionalFlag(body, name);
}

std::string MenuLine(const json& body, const PageContext& context) {
    RequireOnly(body, {"menu"});
    const auto id = static_cast<Int16>(NumberField(body, "menu", "the menu command's resource id", 1, 32767));
    // An id the host has no menu for still gives a line, with the number: for 120, menu 120.
    const Bench::Menu* menu = context.host.FindMenu(id);
    return "menu " + (menu != nullptr ? Script::Quote(menu->text) : std::to_string(id));
}

std::string EventLine(const json& body, const PageContext&) {
    RequireOnly(body, {"event"});
    const std::string name = TextField(body, "event", "the event's name, such as \"open-project\"");
    // Checked here so that the answer can list the known names; a name that passes goes into the
    // line without quotes.
    if (!Bench::ParseProjectEvent(name)) {
        std::string known;
        for (const Bench::NamedProjectEvent& event : Bench::NamedProjectEvents())
            known += (known.empty() ? "" : ", ") + std::string(event.name);
        Bad("field \"event\": no event \"" + name + "\" (known: " + known + ")");
    }
    return "event " + name;
}

std::string LayerLine(const json& body, const PageContext&) {
    RequireOnly(body, {"layer", "hidden", "locked", "wireframe", "group"});
    const std::string layer = TextField(body, "layer", "the layer's name");
    std::string states;
    // Adds a word only for a flag the body gives, so the others stay out of the command: hidden
    // true and locked false give " hidden unlocked".
    const auto word = [&](const char* field, const char* on, const char* off) {
        if (const std::optional<bool> value = OptionalFlag(body, field))
            states += std::string(" ") + (*value ? on : off);
    };
    word("hidden", "hidden", "shown");
    word("locked", "locked", "unlocked");
    word("wireframe", "wireframe", "solid");
    if (body.contains("group"))
        states +=
            " group " + std::to_string(NumberField(body, "group", "the intersection group", 0, 2147483647));
    // A layer's name alone would make a command without a state.
    if (states.empty())
        Bad("the request changes nothing: give \"hidden\", \"locked\", \"wireframe\" or \"group\"");
    return "layer set " + Script::Quote(layer) + states;
}

std::string CurrentLine(const json& body, const PageContext&) {
    RequireOnly(body, {"combination"});
    const json& combination = Field(body, "combination", "a combination's name, or null for \"Individuell\"");
    // Null has to be told apart from a missing field, which Field() has already refused.
    if (combination.is_null())
        return "current none";
    return "current " + Script::Quote(TextField(body, "combination", "or null for \"Individuell\""));
}

std::string SharedLine(const json& body, const PageContext&) {
    RequireOnly(body, {"shared"});
    return std::string("shared ") +
           (FlagField(body, "shared", "whether the project is shared") ? "on" : "off");
}

std::string ReserveLine(const json& body, const PageContext&) {
    RequireOnly(body, {"combination", "reserved"});
    const std::string combination = TextField(body, "combination", "the combination's name");
    const bool reserved = FlagField(body, "reserved", "whether it is reserved for this user");
    return std::string(reserved ? "reserve " : "unreserve ") + Script::Quote(combination);
}

std::string ProjectOpenLine(const json& body, const PageContext& context) {
    RequireOnly(body, {"project"});
    const std::vector<std::filesystem::path>& files = context.options.projects;
    // Without a list only number 1 passes, and it means the sample project. The request carries a
    // number and no path, so a file comes from the command line's list.
    const std::int64_t count = files.empty() ? 1 : static_cast<std::int64_t>(files.size());
    const std::int64_t number =
        NumberField(body, "project", "the project's number in the command line's list", 1, count);
    if (files.empty())
        return "project open sample";
    // NumberField() has kept the number within 1 to `count`, so the index is in range.
    return "project open " + Script::Quote(std::filesystem::absolute(files[number - 1]).string());
}

std::string ProjectSaveLine(const json& body, const PageContext& context) {
    // The request may not name a file: the target comes from the options alone.
    RequireOnly(body, {});
    if (!context.options.saveTo)
        throw ApiError(403, "this server may not write a project file: start it with --save FILE");
    return "project save " + Script::Quote(std::filesystem::absolute(*context.options.saveTo).string());
}

// " in 31000", or nothing for the window the user acts in anyway.
std::string InWindow(Int16 id) {
    const WindowRef front = WindowRef::Front();
    // The id alone is not enough: if ById() finds another window than the front one for the same
    // id, the number is written out.
    if (front.Exists() && front.Id() == id && front == WindowRef::ById(id))
        return "";
    return " in " + std::to_string(id);
}

// A push button by its label when the label finds it, else by number.
std::string ButtonName(Int16 window, Int16 item) {
    try {
        const WindowRef found = WindowRef::ById(window);
        // The label is used only if looking it up leads back to this very item. An empty label, an
        // item that is no button, another item found or a refusal all end at the number below.
        const std::string label = found.Item(item).Text();
        if (!label.empty() && found.Item(item).Kind() == DG::Driver::ItemKind::Button &&
            found.ItemByText(label).Number() == item)
            return Script::Quote(label);
    } catch (const DG::Driver::Refused&) {
        // The runner reports what is wrong with the window or the item.
    }
    return std::to_string(item);
}

// A row by its text when no other row shows it, else by number.
std::string RowName(Int16 window, Int16 row) {
    try {
        const std::vector<std::string> rows = WindowRef::ById(window).List().Rows();
        if (row >= 1 && static_cast<std::size_t>(row) <= rows.size()) {
            const std::string& text = rows[static_cast<std::size_t>(row - 1)];
            // For rows A, B, A, row 2 becomes the text B and row 3 stays 3. A number outside the
            // list is passed on as it is.
            if (std::count(rows.begin(), rows.end(), text) == 1)
                return Script::Quote(text);
        }
    } catch (const DG::Driver::Refused&) {
        // As above.
    }
    return std::to_string(row);
}

// Whether the item is the window's only text field, which `type` finds without being told.
bool IsOnlyTextField(Int16 window, Int16 item) {
    try {
        const std::vector<DG::Driver::ItemRef> items = WindowRef::ById(window).Items();
        const auto edits = std::count_if(items.begin(), items.end(), [](const DG::Driver::ItemRef& each) {
            return each.Kind() == DG::Driver::ItemKind::Edit;
        });
        // Both must hold: one text field in the window, and this item is it. For an item of
        // another kind the number is therefore still written.
        return edits == 1 && WindowRef::ById(window).Item(item).Kind() == DG::Driver::ItemKind::Edit;
    } catch (const DG::Driver::Refused&) {
        return false; // the runner reports what is wrong
    }
}

Int16 WindowField(const json& body) {
    return static_cast<Int16>(NumberField(body, "window", "the window's resource id", 1, 32767));
}

// "palette 31000 "Quillmere"", as the toolkit's refusals name a window.
std::string WindowName(Int16 id) {
    const WindowRef window = WindowRef::ById(id);
    return std::string(DG::Driver::KindName(window.Kind())) + " " + std::to_string(id) + " " +
           Quoted(window.Title());
}

// The window as the request names it. When it says which view of the window the page acted on ("view", as the
// state gave it), that must be the window's view now: a page that another has acted behind is told so, and
// nothing is done.
Int16 SeenWindow(const json& body) {
    const Int16 window = WindowField(body);
    // Without a view there is nothing to compare, and the number is passed on as given.
    if (!body.contains("view"))
        return window;
    const std::string seen = TextField(body, "view", "the window's view as the state gave it");
    // Nothing here means that the window is gone, a differing text that it has changed. Both throw
    // before a line is made, so the runner gets no command.
    const std::optional<std::string> now = CurrentView(window);
    if (!now)
        throw StaleView("window " + std::to_string(window) +
                        " is no longer on screen: the page showed it as it was before, so nothing was done");
    if (*now != seen)
        throw StaleView(WindowName(window) + " has changed since the page showed it, so nothing was done");
    return window;
}

// A row as the request names it. When it says which text the page showed in it ("text", the row's first
// field), the row must show that now.
Int16 SeenRow(const json& body, Int16 window, const char* what) {
    const auto row = static_cast<Int16>(NumberField(body, "row", what, 1, 32767));
    if (!body.contains("text"))
        return row;
    const std::string seen = TextField(body, "text", "the row's text as the page showed it");
    std::vector<std::string> rows;
    try {
        rows = WindowRef::ById(window).List().Rows();
    } catch (const DG::Driver::Refused&) {
        return row; // the runner reports what is wrong with the window or its list
    }
    // The quotes tell a row from its absence: with two rows left, row 3 gives a bare no row, which
    // cannot equal a quoted text, not even "no row".
    const std::string now = row <= Int16(rows.size()) ? Quoted(rows[std::size_t(row - 1)]) : "no row";
    if (now != Quoted(seen))
        throw StaleView("row " + std::to_string(row) + " of " + WindowName(window) + " shows " + now +
                        " now, not " + Quoted(seen) + " as on the page, so nothing was done");
    return row;
}

// Signed, as a change can be negative; the bounds are those of Int16.
Int16 DialogUnits(const json& body, const char* name) {
    return static_cast<Int16>(NumberField(body, name, "a change of size in dialog units", -32768, 32767));
}

// The key as the script names it; the window only when the request names one, since the keyboard acts in
// the front window.
std::string KeyLine(const json& body) {
    RequireOnly(body, {"action", "key", "window", "view"});
    const std::string key = TextField(body, "key", "enter, escape, up, down or tab");
    if (!DG::Driver::KeyNamed(key))
        Bad("field \"key\": no key \"" + key + "\" (known: enter, escape, up, down, tab)");
    return "key " + key + (body.contains("window") ? InWindow(SeenWindow(body)) : "");
}

std::string UserLine(const json& body, const PageContext&) {
    // Read before the fields are checked, since each action has its own set of known fields.
    const std::string action = TextField(
        body, "action", "click, select, double-click, scroll, type, resize, close, key or acknowledge");
    if (action == "click") {
        RequireOnly(body, {"action", "window", "item", "view"});
        // Comes before ButtonName(), so that when the body gives a view, the label is read from
        // the window only after the view has matched.
        const Int16 window = SeenWindow(body);
        const auto item = static_cast<Int16>(NumberField(body, "item", "the button's item number", 1, 32767));
        return "click " + ButtonName(window, item) + InWindow(window);
    }
    if (action == "select" || action == "double-click") {
        RequireOnly(body, {"action", "window", "row", "text", "view"});
        const Int16 window = SeenWindow(body);
        // SeenRow() compares the row at the number the page sent; RowName() may then replace that
        // number by the row's text.
        const Int16 row = SeenRow(body, window, "the list's row, from 1");
        return action + " " + RowName(window, row) + InWindow(window);
    }
    if (action == "scroll") {
        RequireOnly(body, {"action", "window", "row", "view"});
        const Int16 window = SeenWindow(body);
        // Stays a number, as it says a position in the list; `text` is not among this action's
        // fields.
        const auto row =
            static_cast<Int16>(NumberField(body, "row", "the row to show first, from 1", 1, 32767));
        return "scroll " + std::to_string(row) + InWindow(window);
    }
    if (action == "type") {
        RequireOnly(body, {"action", "window", "text", "item", "view"});
        const Int16 window = SeenWindow(body);
        std::string line = "type " + Script::Quote(TextField(body, "text", "what the text field holds then"));
        if (body.contains("item")) {
            const auto item =
                static_cast<Int16>(NumberField(body, "item", "the text field's item number", 1, 32767));
            if (!IsOnlyTextField(window, item))
                line += " into " + std::to_string(item);
        }
        return line + InWindow(window);
    }
    if (action == "resize") {
        RequireOnly(body, {"action", "window", "dh", "dv", "view"});
        const Int16 window = SeenWindow(body);
        return "resize " + std::to_string(DialogUnits(body, "dh")) + " " +
               std::to_string(DialogUnits(body, "dv")) + InWindow(window);
    }
    if (action == "close") {
        RequireOnly(body, {"action", "window", "view"});
        return "close" + InWindow(SeenWindow(body));
    }
    if (action == "key")
        return KeyLine(body);
    if (action == "acknowledge") {
        // The alert is the front window, which `ok` answers; the page names it to say which one it saw.
        RequireOnly(body, {"action", "button", "window", "view"});
        // Called for its checks alone; the line names no window.
        if (body.contains("window"))
            SeenWindow(body);
        // Without a button the first is meant. Button 1 becomes ok, button 2 becomes acknowledge
        // 2.
        const std::int64_t button =
            body.contains("button") ? NumberField(body, "button", "the alert's button", 1, 3) : 1;
        return button == 1 ? "ok" : "acknowledge " + std::to_string(button);
    }
    Bad("field \"action\": no action \"" + action +
        "\" (known: click, select, double-click, scroll, type, resize, close, key, acknowledge)");
}

using LineMaker = std::function<std::string(const json&, const PageContext&)>;

// Built on the first call and not changed afterwards. The keys are views of string literals, so
// they stay valid as long as the program runs.
const std::map<std::string_view, LineMaker>& LineMakers() {
    static const std::map<std::string_view, LineMaker> makers{
        {"menu", MenuLine},
        {"event", EventLine},
        {"layer", LayerLine},
        {"current", CurrentLine},
        {"shared", SharedLine},
        {"reserve", ReserveLine},
        {"project/open", ProjectOpenLine},
        {"project/save", ProjectSaveLine},
        {"user", UserLine},
    };
    return makers;
}

} // namespace

const std::vector<std::string_view>& ActionRoutes() {
    // Taken from the map, so a route added there is listed here too; the order is the map's, by
    // name.
    static const std::vector<std::string_view> routes = [] {
        std::vector<std::string_view> names;
        for (const auto& [route, maker] : LineMakers())
            names.push_back(route);
        return names;
    }();
    return routes;
}

std::string ActionLine(std::string_view route, const json& body, const PageContext& context) {
    const auto found = LineMakers().find(route);
    // An unknown route is a 404, unlike the 400 for a body that does not fit its route.
    if (found == LineMakers().end())
        throw ApiError(404, "no such action \"" + std::string(route) + "\"");
    return found->second(body, context);
}

Script::Command CommandOf(const std::string& line) {
    try {
        // ParseLine() may give no command without an error; that, like a ParseError, becomes a
        // 400. PageServer's startup commands are made through here too.
        if (std::optional<Script::Command> command = Script::ParseLine(line))
            return *command;
    } catch (const Script::ParseError& error) {
        Bad(error.what());
    }
    Bad("the request gives no command");
}

} // namespace Server
