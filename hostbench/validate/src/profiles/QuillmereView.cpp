/*
 * Predicts what a user should see of the add-on after each script step and reports the first
 * difference from what is really there. Check moves a model of the palette and of the open dialog
 * by the step's command, then compares alerts, dialogs and palette in that order. Which alert is
 * due follows from the service calls the host refused during the step, read from its transcript.
 * The models carry over from step to step, so one object has to see the steps of one session in
 * order.
 */
#include "QuillmereView.hpp"

#include "ProjectEventLine.hpp"
#include "checks/Refusals.hpp"
#include "sessions/LayerStates.hpp"

#include <Bench/Events.hpp>
#include <Bench/HostCode.hpp>
#include <Bench/Operation.hpp>
#include <DG/Driver.hpp>
#include <Script/Lexer.hpp>

#include <algorithm>

namespace Validate {

namespace {

using DG::Driver::WindowKind;
using DG::Driver::WindowRef;

// PaletteId is also the number a script line's `in` option must name for the line to count as
// aimed at the palette.
constexpr Int16 PaletteId = 31000;
constexpr Int16 LayerDialogId = 31001;
constexpr Int16 NameDialogId = 31002;
constexpr Int16 PaletteMenu = 32500;
constexpr Int16 SaveMenu = 32501;
constexpr Int16 DialogMenu = 32502;
// The cast gives the signed form that the transcript's results are compared in: 0x81060132 becomes
// -2130312910. This code and the next have alerts of their own; other refusals share a general
// alert that shows the code.
constexpr GSErrCode NotReserved = static_cast<GSErrCode>(0x81060132);
constexpr GSErrCode NameInUse = static_cast<GSErrCode>(0x8106012D);
// CheckPalette compares this with the menu's whole itemFlags, so any further flag on that item
// counts as a difference.
constexpr GSFlags Checked = 2;

// The alerts of the add-on's refused commands.
constexpr Int16 NoLastUsedAlert = 31013;
constexpr Int16 NoNameAlert = 31015;
constexpr Int16 NameInUseAlert = 31016;
constexpr Int16 CreateFailedAlert = 31017;
constexpr Int16 NothingSelectedAlert = 31018;
constexpr Int16 NotReservedAlert = 31020;
constexpr Int16 StoreFailedAlert = 31021;

// Two rows are equal only when index and name both agree, so a renamed combination counts as a
// changed row in Refresh and is not found under its old name in Track.
struct Row {
    API_AttributeIndex index = 0;
    GS::UniString name;
    bool operator==(const Row& other) const { return index == other.index && name == other.name; }
};

// The catalogue: every combination, sorted by name.
std::vector<Row> Catalogue(const Bench::Project& project) {
    std::vector<Row> rows;
    rows.reserve(project.Combinations().size());
    for (const Bench::LayerCombination& combination : project.Combinations())
        rows.push_back(Row{combination.index, combination.name});
    // A stable sort keeps combinations of the same name in the project's order, so an unchanged
    // project gives an equal list each time.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.name < b.name; });
    return rows;
}

// The toolkit reports a list's rows as plain strings, so the names are turned into UTF-8 to be
// compared with them.
std::vector<std::string> Names(const std::vector<Row>& rows) {
    std::vector<std::string> names;
    names.reserve(rows.size());
    for (const Row& row : rows)
        names.push_back(row.name.ToUtf8());
    return names;
}

std::string Quoted(const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& text : texts)
        joined += (joined.empty() ? "" : " ") + Script::Quote(text);
    return joined;
}

// The first of the add-on's calls of `operations` during the step that the host refused, and its code.
std::optional<GSErrCode> FirstRefusal(const StepView& step,
                                      std::initializer_list<Bench::Operation> operations) {
    // The transcript's order decides, not the order of `operations`: the earliest refused call
    // that matches any of them is the one reported.
    for (const Bench::Line& line : step.lines) {
        if (line.kind != Bench::LineKind::Service)
            continue;
        // Lines that carry no result and calls that succeeded are passed over.
        const auto result = ServiceResult(line.text);
        if (!result || result->second == NoError)
            continue;
        for (const Bench::Operation operation : operations) {
            // The bracket belongs to the match, so that an operation's name does not match a
            // longer name that begins with it.
            const std::string name = Bench::OperationName(operation);
            if (result->first.starts_with(name + "("))
                return result->second;
        }
    }
    return std::nullopt;
}

// The alerts that came up during the step: their ids and their lines.
std::vector<std::pair<Int16, std::string>> AlertsShown(const StepView& step) {
    std::vector<std::pair<Int16, std::string>> alerts;
    // Only an alert line with " title " tells of an alert coming up. Such a line starts with the
    // id, and atoi stops at the first character that is no digit: "31018 title" gives 31018.
    for (const Bench::Line& line : step.lines)
        if (line.kind == Bench::LineKind::Alert && line.text.find(" title ") != std::string::npos)
            alerts.emplace_back(static_cast<Int16>(std::atoi(line.text.c_str())), line.text);
    return alerts;
}

// What the user expects to see after a command: an alert with that id (and the code in its detail), or none.
struct ExpectedAlert {
    Int16 id = 0; // 0: none
    // Set only when the alert has to show the code; without it CheckAlerts goes by the id alone.
    std::optional<GSErrCode> code;
};

ExpectedAlert AfterStore(const StepView& step) {
    // A refusal of any of these calls makes the store fail. ModifyAttribute refused with
    // NotReserved calls for alert 31020 without a code, with another code for 31021 showing that
    // code; no refusal means no alert.
    const auto code =
        FirstRefusal(step, {Bench::Operation::GetAttribute, Bench::Operation::EnumerateAttributes,
                            Bench::Operation::ModifyAttribute, Bench::Operation::SetCurrentLayerCombination});
    if (!code)
        return {};
    if (*code == NotReserved)
        return {NotReservedAlert, std::nullopt};
    return {StoreFailedAlert, code};
}

ExpectedAlert AfterCreate(const StepView& step) {
    // GetAttribute is not in this list, so its refusal alone makes no alert due after a create.
    // NotReserved has no special case here and comes under the general alert with its code.
    const auto code =
        FirstRefusal(step, {Bench::Operation::EnumerateAttributes, Bench::Operation::CreateAttribute,
                            Bench::Operation::SetCurrentLayerCombination});
    if (!code)
        return {};
    if (*code == NameInUse)
        return {NameInUseAlert, std::nullopt};
    return {CreateFailedAlert, code};
}

// The add-on's state as its design says each step leaves it.
struct PaletteModel {
    // False until the first event, message or menu command that needs the palette; until then
    // CheckPalette compares nothing.
    bool exists = false;
    std::vector<Row> rows;
    // The row counted from 1, as the toolkit counts; 0 for none.
    Int16 selected = 0;
    bool visible = false;
    // Whether message 3 brings the palette back: messages 1 and 2 note here whether it was
    // visible, message 6 sets it.
    bool showOnRestore = false;
    bool enabled = true;
    API_AttributeIndex lastUsedIndex = 0;
    // Kept beside the index, because Track looks for a row that has both.
    GS::UniString lastUsedName;
    GSFlags menuFlags = 0;
};

// Only `id` tells whether a dialog is open. Closing sets it to 0 and leaves the other fields as
// they were; Open replaces them all.
struct DialogModel {
    Int16 id = 0; // 0: none open
    std::vector<Row> rows;
    Int16 selected = 0;
    std::string text;
    std::vector<Bench::LayerCombination> combinations; // the project's when it opened
};

SessionFailure Failure(const StepView& step, const char* kind, std::string text,
                       std::vector<std::string> expect) {
    return SessionFailure{step.number, kind, std::move(text), std::move(expect)};
}

// The item a click names: by number, or by its label in the add-on's window `window`.
Int16 ClickedItem(const Script::Command& command, Int16 window) {
    // A click line must have an argument. Numbers are taken as they are; of the labels,
    // "Abbrechen" is item 2 and "Neu..." item 3 in any window. Any other label is item 1 in the
    // palette, but in a dialog only "Speichern" and "OK" are, and the rest give 0, which moves
    // nothing in the model.
    const Script::Arg& item = command.args[0];
    if (item.IsNumber())
        return static_cast<Int16>(item.number);
    if (item.text == "Abbrechen")
        return 2;
    if (item.text == "Neu...")
        return 3;
    return window == PaletteId || item.text == "Speichern" || item.text == "OK" ? 1 : 0;
}

class QuillmereView : public StepCheck {
public:
    std::optional<SessionFailure> Check(const StepView& step) override {
        // An expectation holds for one step only, while the palette and dialog models stay.
        expected = {};
        alertExpected = false;
        // A step that was not done leaves the model as it is, but what is on the screen is still
        // compared with it.
        if (step.done)
            Follow(step);
        if (auto failure = CheckAlerts(step))
            return failure;
        if (auto failure = CheckDialog(step))
            return failure;
        return CheckPalette(step);
    }

private:
    // ----- Moving the model

    void Follow(const StepView& step) {
        const std::string& verb = step.command.verb;
        // A load starts from nothing: no palette made, no dialog open, nothing last used.
        if (verb == "load") {
            palette = PaletteModel{};
            dialog = DialogModel{};
            return;
        }
        if (verb == "unload") {
            palette = PaletteModel{};
            return;
        }
        // Events move the model only while the module is running.
        const bool running = step.host.GetPhase() == Bench::Phase::Running;
        // `project open` sends a close and then an open. The close belongs to the project from
        // before the step, the open to the one the host has now.
        for (const API_NotifyEventID event :
             running ? EventsSentBy(step.command) : std::vector<API_NotifyEventID>{})
            Event(event, verb == "project open" && event == Bench::ProjectEvent_Close
                             ? step.before
                             : step.host.GetProject());
        // The verb decides first, then the target: with a dialog open, a line without `in` is the
        // dialog's, while one with `in 31000` still reaches the palette. A line without `in` and
        // without an open dialog changes nothing here.
        if (verb == "palette")
            Message(step);
        else if (verb == "menu")
            Menu(step);
        else if (dialog.id != 0 && TargetIsDialog(step))
            InDialog(step);
        else if (TargetIsPalette(step))
            InPalette(step);
    }

    bool TargetIsPalette(const StepView& step) const {
        const Script::Arg* in = step.command.Option("in");
        return in != nullptr && in->IsNumber() && in->number == PaletteId;
    }

    // Follow asks this only while the model has a dialog open, so a line that names no window is
    // taken as meant for that dialog.
    bool TargetIsDialog(const StepView& step) const { return step.command.Option("in") == nullptr; }

    // The palette object, made on its first use with the catalogue of the moment.
    void Use(const Bench::Project& project) {
        if (palette.exists)
            return;
        // The rows are read once, here; later changes of the project reach them only through
        // Refresh.
        palette.exists = true;
        palette.rows = Catalogue(project);
    }

    void Refresh(const Bench::Project& project) {
        std::vector<Row> catalogue = Catalogue(project);
        // An unchanged catalogue keeps its rows and selection. A changed one drops the selection,
        // since the old row number may now stand for another combination.
        if (catalogue == palette.rows)
            return;
        palette.rows = std::move(catalogue);
        palette.selected = 0;
    }

    void Track(const Bench::Project& project) {
        const API_AttributeIndex current = project.CurrentCombination();
        // With no current combination, or the same one as before, index and name stay as
        // remembered. So when combination 3 is renamed from "A" to "B" and the rows are refreshed,
        // the search is still for 3 with "A", finds nothing, and the selection becomes none.
        if (current > 0 && current != palette.lastUsedIndex) {
            palette.lastUsedIndex = current;
            if (const Bench::LayerCombination* combination = project.FindCombination(current))
                palette.lastUsedName = combination->name;
        }
        const auto row = std::find(palette.rows.begin(), palette.rows.end(),
                                   Row{palette.lastUsedIndex, palette.lastUsedName});
        // Positions count from 0 and rows from 1: a match at position 2 selects row 3, no match
        // selects 0.
        palette.selected =
            row == palette.rows.end() ? Int16{0} : static_cast<Int16>(row - palette.rows.begin() + 1);
    }

    void Event(API_NotifyEventID event, const Bench::Project& project) {
        using namespace Bench;
        // Other events leave the palette untouched and do not even bring it into being.
        if (event != ProjectEvent_New && event != ProjectEvent_Open && event != ProjectEvent_Save &&
            event != ProjectEvent_SharedProjectChange && event != ProjectEvent_Quit &&
            event != ProjectEvent_Close && event != ProjectEvent_AttributeChanged &&
            event != ProjectEvent_LayerCombinationChanged)
            return;
        Use(project);
        // The end of a project empties the list and forgets the last used combination, so a save
        // before the next tracking event is to bring up NoLastUsedAlert.
        if (event == ProjectEvent_Quit || event == ProjectEvent_Close) {
            palette.lastUsedIndex = 0;
            palette.lastUsedName = GS::UniString("Custom");
            palette.rows.clear();
            palette.selected = 0;
            return;
        }
        // The two attribute events move only the selection. A combination created meanwhile is not
        // in the rows until one of the other events refreshes them, so until then it cannot be
        // selected by Track.
        if (event != ProjectEvent_AttributeChanged && event != ProjectEvent_LayerCombinationChanged)
            Refresh(project);
        Track(project);
    }

    void Message(const StepView& step) {
        const Script::Arg* ref = step.command.Option("ref");
        // A message sent to a window other than the first registered one is not for the palette;
        // one without `ref` is taken to be.
        if (ref != nullptr && (step.host.ModelessWindows().empty() ||
                               ref->number != step.host.ModelessWindows().front().referenceId))
            return;
        Use(step.host.GetProject());
        switch (step.command.args[0].number) {
        // Closing is hiding with the menu mark cleared as well, hence the fall through into 2.
        case 1:
            palette.menuFlags = 0;
            [[fallthrough]];
        case 2:
            // The state before hiding is noted first, so that 3 shows only what 2 hid: after 6, 2,
            // 3 the palette is visible again, but after 6, 2, 2, 3 it stays hidden, because the
            // second 2 notes a hidden palette.
            palette.showOnRestore = palette.visible;
            palette.visible = false;
            break;
        case 3:
            if (palette.showOnRestore)
                palette.visible = true;
            break;
        case 4:
            palette.enabled = false;
            break;
        case 5:
            palette.enabled = true;
            break;
        case 6:
            palette.menuFlags = Checked;
            palette.showOnRestore = true;
            palette.visible = true;
            break;
        // Message 7 and unknown numbers change nothing.
        default:
            break;
        }
    }

    void Menu(const StepView& step) {
        const Script::Arg& which = step.command.args[0];
        // A script names a menu by its id or by its text; a menu the host does not have moves
        // nothing.
        const Bench::Menu* menu = which.IsNumber() ? step.host.FindMenu(static_cast<Int16>(which.number))
                                                   : step.host.FindMenu(which.text);
        if (menu == nullptr)
            return;
        if (menu->resourceId == PaletteMenu) {
            Use(step.host.GetProject());
            // The mark is worked out from the visibility before it flips: a visible palette loses
            // the mark and hides, a hidden one gains it and shows.
            palette.menuFlags = palette.visible ? 0 : Checked;
            palette.visible = !palette.visible;
        } else if (menu->resourceId == SaveMenu) {
            Use(step.host.GetProject());
            alertExpected = true;
            // With nothing last used the command must not get as far as a store, so
            // NoLastUsedAlert is due whatever the host refused.
            expected =
                palette.lastUsedIndex > 0 ? AfterStore(step) : ExpectedAlert{NoLastUsedAlert, std::nullopt};
        } else if (menu->resourceId == DialogMenu) {
            Open(LayerDialogId, step);
        }
    }

    void Open(Int16 id, const StepView& step) {
        // Rows and combinations are those of the project as the step left it. The combinations
        // serve as the state that a cancel must not have changed.
        dialog =
            DialogModel{id, Catalogue(step.host.GetProject()), 0, "", step.host.GetProject().Combinations()};
    }

    void InPalette(const StepView& step) {
        const std::string& verb = step.command.verb;
        const WindowRef window = WindowRef::ById(PaletteId);
        if ((verb == "select" || verb == "double-click") && window.Exists()) {
            // The row is read back from the toolkit rather than worked out from the line, so the
            // step that selects sets the value and the following steps are held to it.
            palette.selected = window.List().Selected();
        } else if (verb == "close") {
            // Closing a palette that is already hidden leaves the mark alone.
            if (palette.visible)
                palette.menuFlags = 0;
            palette.visible = false;
        } else if (verb == "click") {
            const Int16 item = ClickedItem(step.command, PaletteId);
            // Item 1 stores into the selected row, and without a selection brings up an alert;
            // item 3 opens the name dialog whatever is selected.
            if (item == 1) {
                alertExpected = true;
                expected = palette.selected == 0 ? ExpectedAlert{NothingSelectedAlert, std::nullopt}
                                                 : AfterStore(step);
            } else if (item == 3) {
                Open(NameDialogId, step);
            }
        }
    }

    void InDialog(const StepView& step) {
        const std::string& verb = step.command.verb;
        const WindowRef window = WindowRef::ById(dialog.id);
        if ((verb == "select" || verb == "double-click") && window.Exists()) {
            dialog.selected = window.List().Selected();
            return;
        }
        if (verb == "type" && window.Exists()) {
            // Item 4 is the name field. Its text is read back after the typing, and later steps
            // are compared with it.
            dialog.text = window.Item(4).Text();
            return;
        }
        // The close box and the cancel button end a dialog the same way.
        if (verb == "close" || (verb == "click" && ClickedItem(step.command, dialog.id) == 2)) {
            Cancelled(step);
            return;
        }
        if (verb != "click" || ClickedItem(step.command, dialog.id) != 1)
            return;
        // What item 1 does depends on the dialog: the layer dialog stores into the selected row,
        // the name dialog creates under the typed name. Without a row or a name the alert for that
        // is due instead.
        alertExpected = true;
        if (dialog.id == LayerDialogId)
            expected =
                dialog.selected == 0 ? ExpectedAlert{NothingSelectedAlert, std::nullopt} : AfterStore(step);
        else
            expected = dialog.text.empty() ? ExpectedAlert{NoNameAlert, std::nullopt} : AfterCreate(step);
        // Only a command that succeeds closes its dialog. When an alert is due, the dialog is
        // expected to stay open with its selection and text.
        if (expected.id == 0)
            dialog.id = 0;
    }

    void Cancelled(const StepView& step) {
        // The copy is taken before the id is cleared, since CheckDialog needs the id for its words
        // and the combinations for its comparison; the step's number keeps that comparison to this
        // step.
        cancelled = dialog;
        cancelStep = step.number;
        dialog.id = 0;
    }

    // ----- Comparing

    std::optional<SessionFailure> CheckAlerts(const StepView& step) const {
        const auto shown = AlertsShown(step);
        // A step that does not act on the module is not judged by its alerts, unless the model
        // expects a command's outcome from it.
        if (!alertExpected && !step.ActsOnModule())
            return std::nullopt;
        if (expected.id == 0) {
            if (shown.empty())
                return std::nullopt;
            return Failure(step, "alert",
                           "`" + step.line + "` brought up alert " + std::to_string(shown.front().first) +
                               "; the add-on shows none there",
                           {"expect no-alert"});
        }
        // It is enough that the expected alert is among those shown; others beside it do not
        // matter.
        const auto alert = std::find_if(shown.begin(), shown.end(),
                                        [&](const auto& each) { return each.first == expected.id; });
        const std::string code = expected.code ? std::to_string(*expected.code) : "";
        // When a code is due, the alert's line must hold it as "Fehler Code: " and the signed
        // decimal number.
        if (alert != shown.end() &&
            (!expected.code || alert->second.find("Fehler Code: " + code) != std::string::npos))
            return std::nullopt;
        std::string what = "`" + step.line + "` is to bring up alert " + std::to_string(expected.id);
        if (expected.code)
            what += " with the code " + code;
        what += shown.empty() ? ", and none came up"
                              : ", and alert " + std::to_string(shown.front().first) + " came up";
        // The right alert without its code gets words of its own, because "alert 31021 came up"
        // would read as if nothing were wrong.
        if (alert != shown.end())
            what = "`" + step.line + "` brought up alert " + std::to_string(expected.id) +
                   " without the code " + code;
        return Failure(step, "alert", what, {"expect alert " + std::to_string(expected.id)});
    }

    std::optional<SessionFailure> CheckDialog(const StepView& step) {
        if (cancelStep == step.number) {
            // Combinations are matched with those from the dialog's opening by index, not by name.
            // An index that was not there then has been created; a known one with other layer
            // states or another name has been written.
            for (const Bench::LayerCombination& now : step.host.GetProject().Combinations()) {
                const auto was =
                    std::find_if(cancelled.combinations.begin(), cancelled.combinations.end(),
                                 [&](const Bench::LayerCombination& c) { return c.index == now.index; });
                if (was == cancelled.combinations.end())
                    return Failure(step, "cancel",
                                   "`" + step.line + "` cancelled dialog " + std::to_string(cancelled.id) +
                                       ", and combination " + Script::Quote(now.name.ToUtf8()) +
                                       " was created",
                                   {"expect no-combination " + Script::Quote(now.name.ToUtf8())});
                if (!SameStates(*was, now) || !(was->name == now.name))
                    return Failure(step, "cancel",
                                   "`" + step.line + "` cancelled dialog " + std::to_string(cancelled.id) +
                                       ", and combination " + Script::Quote(was->name.ToUtf8()) +
                                       " was written",
                                   {});
            }
        }
        // Both dialogs are looked at after each step, so one that is open when the model has the
        // other, or none, is found as well. A window that is hidden or not modal counts as closed.
        for (const Int16 id : {LayerDialogId, NameDialogId}) {
            const WindowRef window = WindowRef::ById(id);
            const bool open = window.Exists() && window.Kind() == WindowKind::Modal && window.IsVisible();
            const bool modelOpen = dialog.id == id;
            if (open != modelOpen)
                return Failure(step, "window",
                               "after `" + step.line + "` dialog " + std::to_string(id) +
                                   (open ? " is open; it was to close" : " is not open; it was to be"),
                               {"expect window " + std::to_string(id) + (modelOpen ? " open" : " closed")});
            if (!open)
                continue;
            if (id == LayerDialogId) {
                const std::vector<std::string> rows = window.List().Rows();
                // The dialog is held to the catalogue from its opening, which nothing refreshes
                // while it is open.
                if (rows != Names(dialog.rows))
                    return Failure(
                        step, "rows",
                        "dialog " + std::to_string(id) + " lists [" + Quoted(rows) + "], the catalogue is [" +
                            Quoted(Names(dialog.rows)) + "]",
                        {"expect rows " + Quoted(Names(dialog.rows)) + " in " + std::to_string(id)});
                if (window.List().Selected() != dialog.selected)
                    return Failure(step, "selection",
                                   "after `" + step.line + "` dialog " + std::to_string(id) +
                                       " selects row " + std::to_string(window.List().Selected()) +
                                       ", not row " + std::to_string(dialog.selected),
                                   {SelectedLine(dialog.selected, id)});
            } else if (window.Item(4).Text() != dialog.text) {
                return Failure(step, "text",
                               "after `" + step.line + "` the name field holds " +
                                   Script::Quote(window.Item(4).Text()) + ", not " +
                                   Script::Quote(dialog.text),
                               {"expect text 4 " + Script::Quote(dialog.text) + " in " + std::to_string(id)});
            }
        }
        return std::nullopt;
    }

    // Row 0 in the palette gives "expect selected none in 31000", row 3 gives "expect selected 3
    // in 31000".
    static std::string SelectedLine(Int16 row, Int16 window) {
        return "expect selected " + (row == 0 ? std::string("none") : std::to_string(row)) + " in " +
               std::to_string(window);
    }

    std::optional<SessionFailure> CheckPalette(const StepView& step) const {
        const WindowRef window = WindowRef::ById(PaletteId);
        // There is nothing to compare before the add-on has made its palette, while the window
        // does not exist, or when the module is not running.
        if (!palette.exists || !window.Exists() || step.host.GetPhase() != Bench::Phase::Running)
            return std::nullopt;
        const std::vector<std::string> rows = window.List().Rows();
        if (rows != Names(palette.rows))
            return Failure(
                step, "rows",
                "after `" + step.line + "` the palette lists [" + Quoted(rows) + "], it was to list [" +
                    Quoted(Names(palette.rows)) + "]",
                {"expect rows " + Quoted(Names(palette.rows)) + " in " + std::to_string(PaletteId)});
        if (window.List().Selected() != palette.selected)
            return Failure(
                step, "selection",
                "after `" + step.line + "` the palette selects row " +
                    std::to_string(window.List().Selected()) + ", it was to select " +
                    (palette.selected == 0 ? std::string("none") : "row " + std::to_string(palette.selected)),
                {SelectedLine(palette.selected, PaletteId)});
        if (window.IsVisible() != palette.visible)
            return Failure(
                step, "shown",
                "after `" + step.line + "` the palette is " + (window.IsVisible() ? "shown" : "hidden") +
                    ", it was to be " + (palette.visible ? "shown" : "hidden"),
                {"expect window " + std::to_string(PaletteId) + (palette.visible ? " visible" : " hidden")});
        // Item 1 stands for all the palette's items, which messages 4 and 5 disable and enable
        // together.
        if (window.Item(1).IsEnabled() != palette.enabled)
            return Failure(step, "enabled",
                           "after `" + step.line + "` the palette's items are " +
                               (palette.enabled ? "disabled, they were to be enabled"
                                                : "enabled, they were to be disabled"),
                           {std::string("expect ") + (palette.enabled ? "enabled" : "disabled") + " 1 in " +
                            std::to_string(PaletteId)});
        // The mark is compared only while the host has the palette's menu.
        if (const Bench::Menu* menu = step.host.FindMenu(PaletteMenu);
            menu != nullptr && menu->itemFlags != palette.menuFlags)
            return Failure(step, "menu mark",
                           "after `" + step.line + "` the palette's menu item has the flags " +
                               std::to_string(menu->itemFlags) + ", it was to have " +
                               std::to_string(palette.menuFlags),
                           {"expect menu " + std::to_string(PaletteMenu) + " flags " +
                            std::to_string(palette.menuFlags)});
        return std::nullopt;
    }

    PaletteModel palette;
    DialogModel dialog;
    // The dialog last cancelled, as it was just before; it is read only in the step numbered
    // `cancelStep`.
    DialogModel cancelled;
    std::size_t cancelStep = 0;
    ExpectedAlert expected;
    // True when the step ran a command whose outcome is known, even if that outcome is no alert
    // (`expected.id` 0).
    bool alertExpected = false;
};

} // namespace

// A new view has no palette and no dialog in its model, so each session needs one of its own.
std::unique_ptr<StepCheck> MakeQuillmereView() {
    return std::make_unique<QuillmereView>();
}

} // namespace Validate
