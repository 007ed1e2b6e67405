/*
 * Holds the script language's commands as one table and gives lookup and display over it. Small
 * helper functions describe the kinds of parameter: what they accept, their number range and how
 * they read in a usage line. BuildGrammar combines them into one row a command, with its group,
 * options, summary and examples. Grammar builds the table on its first call and hands out the same
 * one from then on; FindCommand searches it, and Usage writes a row's syntax from the same
 * descriptions, so a changed row changes both together.
 */
#include "Script/Grammar.hpp"

namespace Script {

namespace {

using Accept = ParamSyntax::Accept;
using Rest = ParamSyntax::Rest;

// The range of resource ids, item numbers and pixel distances in the table. Ids and distances use
// both ends, so that a negative one can be written, as in "expect window 31000 visible shown-with
// -32768"; things counted from 1, such as items and rows, use the upper end only.
constexpr std::int64_t Int16Min = -32768, Int16Max = 32767;
// Bounds are kept in 64 bits, as wide as the number of a token, so that signed and unsigned 32-bit
// ranges fit one type. The LL suffix puts the literals in that width as well: the minus sign is
// applied to 2147483648, which is one more than a 32-bit int can hold. Masks and event values run
// up to UInt32Max, so 0x80000000 is a positive number there.
constexpr std::int64_t Int32Min = -2147483648LL, Int32Max = 2147483647LL, UInt32Max = 4294967295LL;

// For names and texts that must stand in quotes. The mask holds Text alone, so the bare word in
// "layer hide Dach" is not of an accepted kind. Names with blanks in them, or equal to a keyword,
// therefore need no special treatment.
ParamSyntax Text(std::string_view display) {
    return {.display = display, .accepts = Accept::Text};
}

// The bounds are the smallest and the largest permitted value, so a byte is 0 to 255. Handlers
// lean on them when they cast: "fault" turns its "call" number into a UInt32 without a test, which
// keeps the value because the row permits 1 to Int32Max.
ParamSyntax Int(std::string_view display, std::int64_t min, std::int64_t max) {
    return {.display = display, .accepts = Accept::Number, .min = min, .max = max};
}

// The two forms are told apart by their token and not by their content: a bare 3 is a number, a 3
// in quotes is a text. The bounds concern the number alone. The display has to name both forms,
// since usage lines are made from it.
ParamSyntax NumberOrText(std::string_view display, std::int64_t min, std::int64_t max) {
    return {.display = display, .accepts = Accept::Number | Accept::Text, .min = min, .max = max};
}

// A closed choice of bare words. The list holds views and no characters of its own, so the words
// must outlive the grammar: string literals do, a temporary std::string would not. The display is
// given separately and has to be kept in step with the list by hand, unless it is a general name
// such as ENTRY in "call".
ParamSyntax Words(std::string_view display, std::vector<std::string_view> words) {
    return {.display = display, .accepts = Accept::Word, .words = std::move(words)};
}

// A host result code, as a number or as a name such as not-reserved; hostCode marks that the word
// is one of those names. The range joins the signed and the unsigned 32-bit values, because a
// failure may be written either way: 0x81060132 is 2164654386, above Int32Max, and has the same 32
// bits as -2130312910.
ParamSyntax Code() {
    return {.display = "CODE",
            .accepts = Accept::Number | Accept::Word,
            .min = Int32Min,
            .max = UInt32Max,
            .hostCode = true};
}

// One code or more, as in "fault HostModifyAttribute -1 -2 -3". Starting from Code keeps the range
// and the names equal to those of the single code after "result" in "expect call"; only the
// display and the repetition differ.
ParamSyntax Codes() {
    ParamSyntax codes = Code();
    codes.display = "CODE...";
    codes.rest = Rest::Codes;
    return codes;
}

// Sets operation instead of listing the names here, since they belong to the vocabulary.
// FindOperation there takes the add-on's name or the slot's, so HostGetAttribute and getAttribute
// mean the same operation.
ParamSyntax Operation() {
    return {.display = "OPERATION", .accepts = Accept::Word, .operation = true};
}

// A plain file name may go without quotes. A bare word ends at white space and a # starts a
// comment, so names with either need the quotes. Inside quotes a backslash starts an escape and
// has to be doubled: the \n in "a\new.json" would be read as a line break.
ParamSyntax Path() {
    return {.display = "FILE", .accepts = Accept::Text | Accept::Word};
}

// A run of layer states such as "hidden unlocked group 2"; rest, and not accepts, says how its
// tokens are read. The caller chooses whether the run may be empty: "layer set" passes false,
// since it would have nothing to change, while "layer add" and "expect layer" pass true, since a
// layer can be added or looked for without naming a state.
ParamSyntax States(bool optional) {
    return {.display = "STATE...", .optional = optional, .rest = Rest::States};
}

// Works on its own copy, so a description passed in stays required wherever else it is used. In
// the table an optional parameter stands last in its list; before a required one it would be
// unclear which of the two a single token fills.
ParamSyntax Optional(ParamSyntax syntax) {
    syntax.optional = true;
    return syntax;
}

// Item numbers start at 1, so 0 and negative numbers lie outside the range.
ParamSyntax Item() {
    return Int("ITEM", 1, Int16Max);
}
// For "click", where a button may be named by its label. Commands on other items, such as "type"
// with "into" or "expect text", use Item and take the number only.
ParamSyntax ItemOrLabel() {
    return NumberOrText("ITEM|\"LABEL\"", 1, Int16Max);
}
// Rows count from 1. No word for "no row" is accepted, so "select" cannot ask for an empty
// selection; "expect selected" has its own description, which adds none.
ParamSyntax RowOrText() {
    return NumberOrText("ROW|\"TEXT\"", 1, Int16Max);
}
// Ids may be 0 or negative here, unlike item numbers, so the range starts at Int16Min.
ParamSyntax Window() {
    return NumberOrText("ID|\"TITLE\"", Int16Min, Int16Max);
}
// Handlers need not test both words: "misbehave" compares with on and takes anything else as off,
// which holds only as long as this list has no third word.
ParamSyntax OnOff() {
    return Words("on|off", {"on", "off"});
}

// The "in" option, shared so that user actions and window checks spell it alike. The window after
// the keyword is required once the keyword is written. Rows put this option after their others,
// which also makes it the last one in the usage line.
OptionSyntax InWindow() {
    return {"in", {Window()}};
}

// A row gives the verb, the group, the positional parameters, the options with their values, the
// summary and the examples, in this order; several examples are separated by line breaks. A verb
// may have two words, and each pair is a row of its own, as "layer add" and "layer hide" are.
// Verbs must be unique, because FindCommand stops at the first equal one and would never reach a
// second. Handler tables use the same verbs as keys, as in AddFaultHandlers, so renaming a row
// means renaming its key.
std::vector<CommandSyntax> BuildGrammar() {
    using G = CommandGroup;
    // Written once and copied into the rows that take a layer, so that usage lines name it alike.
    // A new name is a separate Text, because it needs another display.
    const ParamSyntax layer = Text("\"LAYER\"");
    // The rows "current" and "expect current" do not use this: they accept the bare word none as
    // well, and the quotes keep a combination called "none" apart from that keyword.
    const ParamSyntax combination = Text("\"COMBINATION\"");
    // Lower bounds carry meaning. In "fault", times starts at 1 because OptionNumber gives 0 for a
    // missing option, while "expect call" takes times 0 to check that there was no such call. A
    // repeated parameter stands last in its list, as it has no fixed end. It is optional where an
    // empty run makes sense: "expect calls" alone means no call, whereas "expect calls-in-order"
    // needs at least one. Fields named in a row must keep the order of their declaration.
    return {
        // The module.
        {"load",
         G::Module,
         {Optional(Path())},
         {},
         "Loads the module (default: the one given to qmr-host) and runs its entry points up to Initialize.",
         "load"},
        {"release", G::Module, {}, {}, "Calls the module's ReleaseAddOn.", "release"},
        {"unload", G::Module, {}, {}, "Unloads the module, released or not.", "unload"},
        {"open",
         G::Module,
         {Optional(Path())},
         {},
         "Loads the module's file only: its static initialisation runs, no entry point is called.",
         "open"},
        {"call",
         G::Module,
         {Words("ENTRY", {"GetExportedFuncAddrs", "SetImportedFuncAddrs", "DescribeAddOn",
                          "RegisterInterface", "Initialize", "ReleaseAddOn"})},
         {{"pattern", {Int("BYTE", 0, 255)}}},
         "Calls one of the module's exports or entry points, in any order (pattern: the byte the host fills "
         "the entry table with first).",
         "call GetExportedFuncAddrs pattern 0xA5\ncall DescribeAddOn"},
        {"exports",
         G::Module,
         {},
         {},
         "Lists the names the module file exports for other modules to bind to.",
         "exports"},

        // The project.
        {"project open",
         G::Project,
         {Path()},
         {},
         "Opens another project file (or sample): the module gets the closing and then the opening event.",
         "project open \"examples/office.json\""},
        {"project close",
         G::Project,
         {},
         {},
         "Closes the project: the module gets the closing event; an empty project is left open.",
         "project close"},
        {"project save",
         G::Project,
         {Path()},
         {},
         "Writes the project to a file.",
         "project save \"/tmp/after.json\""},
        {"project show", G::Project, {}, {}, "Prints the layers and layer combinations.", "project show"},
        {"layer add",
         G::Project,
         {layer, States(true)},
         {},
         "Adds a layer, shown and unlocked unless told otherwise.",
         "layer add \"Treppen\" hidden group 3"},
        {"layer rename",
         G::Project,
         {layer, Text("\"NEW NAME\"")},
         {},
         "Gives a layer another name.",
         "layer rename \"Möblierung\" \"Einrichtung\""},
        {"layer delete", G::Project, {layer}, {}, "Deletes a layer.", "layer delete \"Treppen\""},
        {"layer hide", G::Project, {layer}, {}, "Hides a layer.", "layer hide \"Möblierung\""},
        {"layer show", G::Project, {layer}, {}, "Shows a layer.", "layer show \"Möblierung\""},
        {"layer lock", G::Project, {layer}, {}, "Locks a layer.", "layer lock \"Wände\""},
        {"layer unlock", G::Project, {layer}, {}, "Unlocks a layer.", "layer unlock \"Wände\""},
        {"layer wireframe",
         G::Project,
         {layer, OnOff()},
         {},
         "Turns wireframe display on or off.",
         "layer wireframe \"Dach\" on"},
        {"layer bit",
         G::Project,
         {layer, Int("MASK", 1, UInt32Max), OnOff()},
         {},
         "Sets or clears any bits of a layer's flag word.",
         "layer bit \"Dach\" 0x0100 on"},
        {"layer group",
         G::Project,
         {layer, Int("N", Int32Min, Int32Max)},
         {},
         "Sets a layer's intersection group.",
         "layer group \"Dach\" 5"},
        {"layer set",
         G::Project,
         {layer, States(false)},
         {},
         "Changes several states of a layer at once.",
         "layer set \"Dach\" hidden unlocked group 2"},
        {"combination add",
         G::Project,
         {combination},
         {},
         "Adds a layer combination holding the layers' states as they are now.",
         "combination add \"Prüfung\""},
        {"combination rename",
         G::Project,
         {combination, Text("\"NEW NAME\"")},
         {},
         "Gives a layer combination another name.",
         "combination rename \"Prüfung\" \"Abnahme\""},
        {"combination delete",
         G::Project,
         {combination},
         {},
         "Deletes a layer combination.",
         "combination delete \"Abnahme\""},
        {"current",
         G::Project,
         {{.display = "\"COMBINATION\"|none", .accepts = Accept::Text | Accept::Word, .words = {"none"}}},
         {},
         "Makes a combination current (its states go to the layers), or none (\"Individuell\").",
         "current \"Entwurf\"\ncurrent none"},
        {"shared",
         G::Project,
         {OnOff()},
         {},
         "Turns shared-project mode on or off; in it only reserved combinations can be changed.",
         "shared on"},
        {"reserve",
         G::Project,
         {combination},
         {},
         "Reserves a combination for this user (shared mode).",
         "reserve \"Entwurf\""},
        {"unreserve", G::Project, {combination}, {}, "Gives a reservation back.", "unreserve \"Entwurf\""},

        // The host talking to the module.
        {"event",
         G::Host,
         {{.display = "EVENT", .accepts = Accept::Number | Accept::Word, .min = 0, .max = UInt32Max}},
         {{"unsubscribed", {}}},
         "Sends a project event to the module, by value or by name (unsubscribed: also one outside its mask, "
         "as a misbehaving host does).",
         "event 0x00040000\nevent open-project\nevent 0x00000100 unsubscribed"},
        {"menu",
         G::Host,
         {NumberOrText("ID|\"TEXT\"", Int16Min, Int16Max)},
         {{"item", {Int("N", 1, Int16Max)}}, {"unregistered", {}}},
         "Chooses a menu command of the module, by resource id or menu text (unregistered: an id the module "
         "did not register, to its handler, as a misbehaving host does).",
         "menu 32502\nmenu \"Quillmere...\"\nmenu 4711 unregistered"},
        {"menus", G::Host, {}, {}, "Lists the module's menu commands with their flags.", "menus"},
        {"palette",
         G::Host,
         {Int("MESSAGE", Int32Min, Int32Max)},
         {{"ref", {Int("ID", Int32Min, Int32Max)}}},
         "Sends a palette control message to the module's palette (ref: pass another reference id).",
         "palette 7\npalette 2 ref 12345"},

        // The user.
        {"click",
         G::User,
         {ItemOrLabel()},
         {InWindow()},
         "Clicks a button by item number or label.",
         "click \"Speichern\"\nclick 3 in 31000"},
        {"select",
         G::User,
         {RowOrText()},
         {InWindow()},
         "Selects a list row by number or text.",
         "select 2\nselect \"Entwurf\""},
        {"double-click",
         G::User,
         {RowOrText()},
         {InWindow()},
         "Double-clicks a list row.",
         "double-click \"Entwurf\" in 31000"},
        {"scroll",
         G::User,
         {Int("ROW", 1, Int16Max)},
         {InWindow()},
         "Scrolls the window's list so that the row is the first one shown.",
         "scroll 2 in 31000"},
        {"type",
         G::User,
         {Text("\"TEXT\"")},
         {{"into", {Item()}}, InWindow()},
         "Replaces a text field's text (into: its item number; default the only text field).",
         "type \"Dachgeschoss\""},
        {"resize",
         G::User,
         {Int("DH", Int16Min, Int16Max), Int("DV", Int16Min, Int16Max)},
         {InWindow()},
         "Resizes a window by a horizontal and a vertical change.",
         "resize 30 40"},
        {"close",
         G::User,
         {},
         {InWindow()},
         "Asks to close a window, as its close box does.",
         "close in 31000"},
        {"key",
         G::User,
         {Words("enter|escape|up|down|tab", {"enter", "escape", "up", "down", "tab"})},
         {InWindow()},
         "Presses a key as the toolkit handles it: Enter the default button, Escape the cancel button (an "
         "alert: its default), the arrows the list's selection, Tab the focus.",
         "key enter\nkey down in 31000\nkey tab"},
        {"acknowledge",
         G::User,
         {Optional(Int("BUTTON", 1, 3))},
         {},
         "Closes the alert in front with a button (1).",
         "acknowledge"},
        {"ok", G::User, {}, {}, "Closes the alert in front with its button 1.", "ok"},

        // Faults.
        {"fault",
         G::Fault,
         {Operation(), Codes()},
         {{"times", {Int("N", 1, Int32Max)}},
          {"after", {Int("N", 0, Int32Max)}},
          {"always", {}},
          {"call", {Int("N", 1, Int32Max)}},
          {"work", {}},
          {"deliver", {Int("K", 0, Int32Max)}},
          {"writes", {Int("INDEX", Int32Min, Int32Max)}}},
         "Makes a host operation return codes, in turn, on its next calls (after letting N pass, N times, "
         "always) or on one call; the call may work, write an index, or deliver K records first.",
         "fault HostModifyAttribute -5\nfault getAttribute bad-index times 2 after 1\n"
         "fault HostCreateAttribute name-in-use always\nfault HostModifyAttribute -1 -2 -3\n"
         "fault HostGetAttribute -5 call 3\nfault HostEnumerateAttributes -5 deliver 2\n"
         "fault HostGetCurrentLayerCombination -5 work\nfault HostGetCurrentLayerCombination -5 writes -1"},
        {"fault clear",
         G::Fault,
         {Optional(Operation())},
         {},
         "Withdraws the faults of one operation, or all.",
         "fault clear HostModifyAttribute"},
        {"remove-slot",
         G::Fault,
         {Operation()},
         {},
         "Empties an operation's slot in the service table.",
         "remove-slot HostSetMenuItemFlags"},
        {"restore-slot",
         G::Fault,
         {Operation()},
         {},
         "Puts an operation back into its slot.",
         "restore-slot HostSetMenuItemFlags"},
        {"overwrite-table",
         G::Fault,
         {Optional(Int("BYTE", 0, 255))},
         {},
         "The host overwrites its own copy of the service table it handed over (default with 0).",
         "overwrite-table\noverwrite-table 0xA5"},
        {"fail-resource",
         G::Fault,
         {Text("\"TYPE\""), Int("ID", Int16Min, Int16Max)},
         {},
         "Makes one of the module's resources fail to load: a dialog (\"GSDG\"), an alert (\"GALR\"), a "
         "string "
         "list (\"STRS\").",
         "fail-resource \"GSDG\" 31001\nfail-resource \"STRS\" 31031"},
        {"restore-resource",
         G::Fault,
         {Text("\"TYPE\""), Int("ID", Int16Min, Int16Max)},
         {},
         "Lets the resource load again.",
         "restore-resource \"GSDG\" 31001"},
        {"fail-conversion",
         G::Fault,
         {Words("number|format", {"number", "format"}), Optional(Int("N", 0, Int32Max))},
         {},
         "Makes the next N (1) number-to-text conversions fail, or the next N text formats give nothing.",
         "fail-conversion number\nfail-conversion format 2"},
        {"misbehave",
         G::Fault,
         {Words("duplicate-record|duplicate-names", {"duplicate-record", "duplicate-names"}), OnOff()},
         {},
         "Turns a way of a misbehaving host on or off: every enumeration delivers its first record twice; a "
         "combination may take a name in use.",
         "misbehave duplicate-record on\nmisbehave duplicate-names off"},
        {"older-host",
         G::Fault,
         {{.display = "SERVICES|off",
           .accepts = Accept::Number | Accept::Word,
           .words = {"off"},
           .min = 0,
           .max = 12}},
         {},
         "From the next hand-over on the host hands over an older host's smaller service table (off: the "
         "whole "
         "table again).",
         "older-host 6\nolder-host off"},
        {"fail-allocation",
         G::Fault,
         {Int("N", 0, std::numeric_limits<std::int64_t>::max())},
         {},
         "Makes the N-th allocation from now fail (0: none).",
         "fail-allocation 3"},

        // Output.
        {"say",
         G::Output,
         {Text("\"TEXT\"")},
         {},
         "Writes a line of narration into the transcript.",
         "say \"Die Nutzerin blendet die Möblierung aus.\""},
        {"describe",
         G::Output,
         {},
         {InWindow()},
         "Prints a window as text: its items, rows and selection.",
         "describe\ndescribe in 31000"},
        {"picture",
         G::Output,
         {{.display = "\"FILE.png\"|\"FILE.svg\"", .accepts = Accept::Text}},
         {InWindow()},
         "Draws a window as the user sees it into a PNG or SVG file.",
         "picture \"palette.png\"\npicture \"dialog.svg\" in 31001"},
        {"help",
         G::Output,
         {{.display = "COMMAND", .optional = true, .rest = Rest::Words}},
         {},
         "Lists the commands, or explains one.",
         "help\nhelp expect alert"},

        // Checks.
        {"expect alert",
         G::Check,
         {NumberOrText("ID|\"MAIN\"", Int16Min, Int16Max),
          {.display = "\"TEXT\"...", .optional = true, .rest = Rest::Texts}},
         {{"parameters", {{.display = "\"PARAMETER\"...", .rest = Rest::Texts}}}},
         "An alert was shown since the last action: its id, then its main and detail text, or its main text; "
         "and the parameters the module passed, from the first, before they were filled in.",
         "expect alert 31021 \"Unerwarteter Fehler beim Speichern der Ebenenkombination.\" \"Fehler Code: "
         "-5\"\n"
         "expect alert \"Kein Name eingegeben.\"\n"
         "expect alert 31021 parameters \"-5\" \"\" \"\" \"\""},
        {"expect exports",
         G::Check,
         {{.display = "\"NAME\"...", .optional = true, .rest = Rest::Texts}},
         {},
         "The module file exports exactly these names, in any order.",
         "expect exports \"GetExportedFuncAddrs\" \"SetImportedFuncAddrs\""},
        {"expect no-alert", G::Check, {}, {}, "No alert was shown since the last action.", "expect no-alert"},
        {"expect log",
         G::Check,
         {Text("\"LINE\"")},
         {},
         "The module wrote this debug-log line since the last action.",
         "expect log \"QMR: RegisterInterface() ACAPI_Register_Menu PALETTE failed with err: -5\""},
        {"expect no-log",
         G::Check,
         {},
         {},
         "The module wrote no debug-log line since the last action.",
         "expect no-log"},
        {"expect call",
         G::Check,
         {Operation(), Optional(Text("\"ARGUMENTS\""))},
         {{"result", {Code()}}, {"times", {Int("N", 0, Int32Max)}}},
         "The module called a host operation since the last action (its arguments containing the text; with "
         "that result; that many times).",
         "expect call HostModifyAttribute result not-reserved\nexpect call HostGetAttribute times 2\n"
         "expect call HostGetAttribute \"index 3\" result ok"},
        {"expect calls",
         G::Check,
         {{.display = "[OPERATION [\"ARGUMENTS\"]]...", .optional = true, .rest = Rest::Calls}},
         {},
         "The module's host calls since the last action are exactly these, in this order (none: no call).",
         "expect calls HostGetAttribute \"index 4\" HostEnumerateAttributes \"type 1\" HostModifyAttribute "
         "HostSetCurrentLayerCombination"},
        {"expect calls-in-order",
         G::Check,
         {{.display = "OPERATION [\"ARGUMENTS\"]...", .rest = Rest::Calls}},
         {},
         "The module made these host calls since the last action in this order, maybe with others between.",
         "expect calls-in-order HostModifyAttribute HostSetCurrentLayerCombination \"index 4\""},
        {"expect no-call",
         G::Check,
         {Operation()},
         {},
         "The module did not call the operation since the last action.",
         "expect no-call HostModifyAttribute"},
        {"expect line",
         G::Check,
         {Text("\"TEXT\"")},
         {},
         "A transcript line since the last action contains the text.",
         "expect line \"Möblierung shown → hidden\""},
        {"expect no-line",
         G::Check,
         {Text("\"TEXT\"")},
         {},
         "No transcript line since the last action contains it.",
         "expect no-line \"Möblierung\""},
        {"expect combination",
         G::Check,
         {combination},
         {{"index", {Int("N", 1, Int32Max)}},
          {"count", {Int("N", 0, Int32Max)}},
          {"layer", {layer, States(true)}}},
         "A combination exists (with that index, stored layer count, and stored states for a layer).",
         "expect combination \"Entwurf\" index 12\nexpect combination \"Entwurf\" layer \"Möblierung\" "
         "hidden group 1"},
        {"expect written",
         G::Check,
         {Operation()},
         {{"name", {Text("\"TEXT\"")}},
          {"no-name", {}},
          {"index", {Int("N", Int32Min, Int32Max)}},
          {"flags", {Int("N", 0, UInt32Max)}},
          {"count", {Int("N", Int32Min, Int32Max)}},
          {"entries", {Int("N", 0, Int32Max)}},
          {"no-table", {}}},
         "The record the module passed to its latest create or modify since the last action: each field "
         "given.",
         "expect written HostModifyAttribute no-name index 4 flags 0 count 14 entries 14\n"
         "expect written HostCreateAttribute name \"Neu\" index 0 count 14"},
        {"expect entry",
         G::Check,
         {Operation(), NumberOrText("\"LAYER\"|INDEX", Int32Min, Int32Max)},
         {{"flags", {Int("N", 0, 65535)}},
          {"filler", {Int("N", 0, 65535)}},
          {"group", {Int("N", Int32Min, Int32Max)}}},
         "The layer-state table of that latest create or modify has an entry for the layer, with these "
         "values.",
         "expect entry HostModifyAttribute \"Dach\" flags 0x1 filler 0 group 2\nexpect entry "
         "HostCreateAttribute 4"},
        {"expect no-entry",
         G::Check,
         {Operation(), NumberOrText("\"LAYER\"|INDEX", Int32Min, Int32Max)},
         {},
         "That table has no entry for the layer.",
         "expect no-entry HostModifyAttribute 99"},
        {"expect no-combination",
         G::Check,
         {combination},
         {{"any-case", {}}},
         "No combination has exactly this name (any-case: none has it without regard to case).",
         "expect no-combination \"Prüfung\"\nexpect no-combination \"prüfung\" any-case"},
        {"expect layer",
         G::Check,
         {layer, States(true)},
         {},
         "A layer exists and has these states now.",
         "expect layer \"Möblierung\" hidden unlocked"},
        {"expect current",
         G::Check,
         {{.display = "\"COMBINATION\"|none", .accepts = Accept::Text | Accept::Word, .words = {"none"}}},
         {},
         "This combination is current, or none is.",
         "expect current \"Entwurf\"\nexpect current none"},
        {"expect rows",
         G::Check,
         {{.display = "\"TEXT\"...", .optional = true, .rest = Rest::Texts}},
         {InWindow()},
         "The window's list shows exactly these rows.",
         "expect rows \"Ausführung\" \"Entwurf\" \"Präsentation\""},
        {"expect selected",
         G::Check,
         {{.display = "ROW|\"TEXT\"|none",
           .accepts = Accept::Number | Accept::Text | Accept::Word,
           .words = {"none"},
           .min = 1,
           .max = Int16Max}},
         {InWindow()},
         "The list's selected row, or none.",
         "expect selected 2\nexpect selected none"},
        {"expect list-calls",
         G::Check,
         {{.display = "\"CALL\"...", .optional = true, .rest = Rest::Texts}},
         {InWindow()},
         "The module changed the window's list since the last action by exactly these calls (none: "
         "untouched).",
         "expect list-calls \"DeleteItem(0)\" \"AppendItem()\" \"SetTabItemText(-1, 1, \\\"Entwurf\\\")\"\n"
         "expect list-calls in 31000"},
        {"expect scroll",
         G::Check,
         {Int("ROW", 1, Int16Max)},
         {InWindow()},
         "The first row the window's list shows.",
         "expect scroll 1 in 31000"},
        {"expect column",
         G::Check,
         {Int("FIELD", 1, Int16Max)},
         {{"from", {Int("N", Int16Min, Int16Max)}},
          {"to", {Int("N", Int16Min, Int16Max)}},
          {"header", {Int("N", Int16Min, Int16Max)}},
          {"justification", {Int("N", 0, 2)}},
          {"truncation", {Int("N", 0, 2)}},
          {"separator", {OnOff()}},
          {"status", {OnOff()}},
          {"item-width", {Int("N", Int16Min, Int16Max)}},
          InWindow()},
         "A tab field of the window's list: where it begins and ends, its header's size, its layout, and the "
         "width the list gives its items.",
         "expect column 1 from 0 to 190 header 190 justification 0 truncation 0 separator off status on "
         "item-width 190 in 31000"},
        {"expect rect",
         G::Check,
         {Item(), Int("X", Int16Min, Int16Max), Int("Y", Int16Min, Int16Max), Int("WIDTH", 0, Int16Max),
          Int("HEIGHT", 0, Int16Max)},
         {InWindow()},
         "An item's rectangle: x, y, width, height.",
         "expect rect 3 0 10 190 240"},
        {"expect text",
         G::Check,
         {Item(), Text("\"TEXT\"")},
         {InWindow()},
         "An item's text.",
         "expect text 4 \"Dachgeschoss\""},
        {"expect focus",
         G::Check,
         {{.display = "ITEM|none",
           .accepts = Accept::Number | Accept::Word,
           .words = {"none"},
           .min = 1,
           .max = Int16Max}},
         {InWindow()},
         "The item that has the window's keyboard focus, or none.",
         "expect focus 4\nexpect focus 2 in 31000"},
        {"expect enabled", G::Check, {Item()}, {InWindow()}, "An item is enabled.", "expect enabled 1"},
        {"expect disabled",
         G::Check,
         {Item()},
         {InWindow()},
         "An item is disabled.",
         "expect disabled 1 in 31000"},
        {"expect menu",
         G::Check,
         {NumberOrText("ID|\"TEXT\"", Int16Min, Int16Max)},
         {{"flags", {Int("FLAGS", 0, UInt32Max)}}, {"raw", {Text("\"STRING\"")}}},
         "A menu command exists (and its item has these flags; its resource string, suffix and all, is "
         "this).",
         "expect menu 32500 flags 2\nexpect menu \"Quillmere...\"\n"
         "expect menu 32502 raw \"Quillmere...^10001^E3^ES^EE^EI^ED^EL^EW^ET\""},
        {"expect window",
         G::Check,
         {Window(), Words("open|closed|visible|hidden", {"open", "closed", "visible", "hidden"})},
         {{"shown-with", {Int("N", Int16Min, Int16Max)}}},
         "A window exists (open), does not (closed), or a palette is shown or hidden (and its latest Show "
         "was "
         "given N).",
         "expect window 31001 open\nexpect window \"Quillmere\" hidden\n"
         "expect window 31000 visible shown-with -32768"},
        {"expect palettes",
         G::Check,
         {},
         {{"made", {Int("N", 0, Int32Max)}}, {"registered", {Int("N", 0, Int32Max)}}},
         "How many palettes the module has made (in the toolkit) and registered with the host.",
         "expect palettes made 1 registered 1"},
        {"expect front",
         G::Check,
         {{.display = "ID|\"TITLE\"|none",
           .accepts = Accept::Number | Accept::Text | Accept::Word,
           .words = {"none"},
           .min = Int16Min,
           .max = Int16Max}},
         {},
         "The window the user acts on: the front modal window or alert, else the front palette.",
         "expect front 31002"},
        {"expect result",
         G::Check,
         {{.display = "N|unwritten",
           .accepts = Accept::Number | Accept::Word,
           .words = {"unwritten"},
           .min = 0,
           .max = 255}},
         {},
         "The result byte after the last palette message, or that the module left it as the host passed it.",
         "expect result 1\nexpect result unwritten"},
        {"expect refused",
         G::Check,
         {{.display = "ACTION", .rest = Rest::Command}},
         {},
         "The user's action is refused by the toolkit (and nothing happens).",
         "expect refused click \"Speichern\""},
        {"expect failure",
         G::Check,
         {Text("\"TEXT\"")},
         {},
         "A failure reported since the last action contains the text (it then does not fail the run).",
         "expect failure \"exception escaped\""},
    };
}

// Brackets mean that the parameter may be left out: Optional(Path()) reads [FILE] and Path() reads
// FILE. Brackets that are part of a display stay as they are, so the parameter of "expect calls"
// reads [[OPERATION ["ARGUMENTS"]]...].
std::string DisplayParam(const ParamSyntax& param) {
    std::string shown(param.display);
    return param.optional ? "[" + shown + "]" : shown;
}

} // namespace

// Joins the verb, the positional parameters and the options, each in the order of the row. For
// "click" this gives: click ITEM|"LABEL" [in ID|"TITLE"].
std::string CommandSyntax::Usage() const {
    std::string usage(verb);
    for (const ParamSyntax& param : params)
        usage += " " + DisplayParam(param);
    // An option is bracketed whatever its values are, since the keyword may be left out. Values
    // get brackets by their own flag, so brackets can nest: "layer" in "expect combination" gives
    // [layer "LAYER" [STATE...]].
    for (const OptionSyntax& option : options) {
        std::string shown(option.keyword);
        // A keyword without values, such as "always", gets nothing from this loop and reads
        // [always].
        for (const ParamSyntax& value : option.values)
            shown += " " + DisplayParam(value);
        usage += " [" + shown + "]";
    }
    return usage;
}

const std::vector<CommandSyntax>& Grammar() {
    // Built on the first call, which C++ runs once even when several threads arrive together, and
    // kept until the program ends. Because the table is const and never rebuilt, callers may keep
    // references to its rows and the pointers from FindCommand. A local static also means that a
    // caller running during static initialisation still finds a built table.
    static const std::vector<CommandSyntax> grammar = BuildGrammar();
    return grammar;
}

// Compares the whole verb, with its case and the single space between two words: "layer" alone
// gives null, and so do "Layer hide" and an empty verb. "fault" is a command as well as the first
// word of "fault clear", so a caller that reads word by word has to try the two-word verb first,
// or "clear" would be left over as the operation.
const CommandSyntax* FindCommand(std::string_view verb) {
    for (const CommandSyntax& syntax : Grammar())
        if (syntax.verb == verb)
            return &syntax;
    // An unknown verb is no error here; the caller has to test for null and decides what to
    // report.
    return nullptr;
}

// The titles are views of string literals, so they can be kept without copying. The switch has no
// default, which lets a compiler warn of a group added without a title.
std::string_view GroupTitle(CommandGroup group) {
    switch (group) {
    case CommandGroup::Module:
        return "The module";
    case CommandGroup::Project:
        return "The project";
    case CommandGroup::Host:
        return "The host";
    case CommandGroup::User:
        return "The user";
    case CommandGroup::Fault:
        return "Faults";
    case CommandGroup::Output:
        return "Output";
    case CommandGroup::Check:
        return "Checks";
    }
    // Reached for a value that no case names: the title is then empty and nothing fails.
    return "";
}

} // namespace Script
