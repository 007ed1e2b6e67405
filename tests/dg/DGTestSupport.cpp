/*
 * Supplies what the toolkit's tests share: a resource module built in memory, a listener that
 * writes events down as text, a queue of user actions, and ready-made windows. The templates are
 * written to bytes, collected as records and opened as one module in SetUp, which then registers
 * the listener. While a modal window runs, the step source installed by Use calls
 * UserScript::Next, which runs one queued action per call. TearDown unhooks the step source and
 * the listener before it closes the module and checks that no window is left.
 */
#include "DGTestSupport.hpp"

#include <RS/HostSide.hpp>
#include <RS/RS.hpp>
#include <RS/ResourceRecords.hpp>

namespace DGTest {

namespace {

using RS::DialogItemTemplate;
using RS::DialogTemplate;
using RS::ItemKind;

// Tests address these items by number: 1 and 3 are buttons, 2 is the list. The same template is
// stored under PaletteId and PaletteAsModalId, so a change here reaches both resources.
DialogTemplate PaletteTemplate() {
    return {RS::DialogKind::Palette,
            true,
            true,
            160,
            250,
            "Quillmere",
            {{1, ItemKind::PushButton, 70, 220, 80, 20, "Speichern", {}},
             {2, ItemKind::SingleSelListBox, 0, 10, 160, 200, "", {21, 21}},
             {3, ItemKind::PushButton, 10, 220, 50, 20, "Neu...", {}}}};
}

// The numbering differs from the palette's: here 2 is the cancel button and 3 the list. TestDialog
// relies on 1 accepting and 2 cancelling.
DialogTemplate DialogTemplateOfList() {
    return {RS::DialogKind::Modal,
            true,
            true,
            170,
            280,
            "Quillmere",
            {{1, ItemKind::PushButton, 90, 250, 70, 20, "Speichern", {}},
             {2, ItemKind::PushButton, 10, 250, 70, 20, "Abbrechen", {}},
             {3, ItemKind::SingleSelListBox, 0, 10, 160, 230, "", {21, 21}}}};
}

// The two false flags make the size fixed, which the driver's resize refusal is tested against.
// Buttons 1 and 2 keep the accept and cancel order that TestDialog expects.
DialogTemplate NameDialogTemplate() {
    return {RS::DialogKind::Modal,
            false,
            false,
            310,
            100,
            "Neue Ebenenkombination",
            {{1, ItemKind::PushButton, 206, 68, 88, 21, "OK", {}},
             {2, ItemKind::PushButton, 106, 68, 88, 21, "Abbrechen", {}},
             {3, ItemKind::LeftText, 15, 10, 50, 16, "Name:", {}},
             {4, ItemKind::TextEdit, 15, 30, 280, 23, "", {255}}}};
}

// Buttons left out stay empty strings, so a one-button alert passes b1 alone. The leading 0xFFFF
// goes into the field that OfType overwrites.
RS::AlertTemplate AlertOf(std::string title, std::string main, std::string detail, std::string b1,
                          std::string b2 = "", std::string b3 = "") {
    return {0xFFFF,        std::move(title), std::move(main), std::move(detail),
            std::move(b1), std::move(b2),    std::move(b3)};
}

// The field named reserved carries the alert's type, for example 2 for WarningAlertId and 1 for
// InformationAlertId. The alert is taken by value, so the change is made to this function's own
// copy.
RS::AlertTemplate OfType(UInt16 type, RS::AlertTemplate alert) {
    alert.reserved = type;
    return alert;
}

// A record whose byte count is right but whose bytes are no record of its type.
std::vector<std::uint8_t> Garbage() {
    return {4, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE};
}

GSResModule OpenTestModule() {
    struct Source {
        GSResType type;
        Int16 id;
        std::vector<std::uint8_t> bytes;
    };
    // Owns the bytes that the records below point into, so it has to outlive the call that opens
    // them. The oversized dialog is 4001 wide, one more than the 4000 the toolkit lays out.
    const std::vector<Source> sources = {
        {RS::DialogType, PaletteId, RS::WriteDialogResource(PaletteTemplate())},
        {RS::DialogType, DialogId, RS::WriteDialogResource(DialogTemplateOfList())},
        {RS::DialogType, NameDialogId, RS::WriteDialogResource(NameDialogTemplate())},
        {RS::DialogType, PaletteAsModalId, RS::WriteDialogResource(PaletteTemplate())},
        {RS::DialogType, MalformedDialogId, Garbage()},
        {RS::DialogType, OversizedDialogId,
         RS::WriteDialogResource({RS::DialogKind::Modal, true, true, 4001, 100, "Zu breit", {}})},
        {RS::AlertType, PlainAlertId,
         RS::WriteAlertResource(
             AlertOf("Quillmere - Fehler", "Bitte eine Ebenenkombination auswählen!", "", "OK"))},
        {RS::AlertType, CodeAlertId,
         RS::WriteAlertResource(AlertOf("Quillmere - Fehler",
                                        "Unerwarteter Fehler beim Speichern der Ebenenkombination.",
                                        "Fehler Code: %s", "OK"))},
        {RS::AlertType, ManyParamsAlertId,
         RS::WriteAlertResource(AlertOf("%s: %s", "%s %s %s %s %s", "%s-%s", "OK"))},
        {RS::AlertType, TwoButtonAlertId,
         RS::WriteAlertResource(AlertOf("Frage", "Weiter?", "", "Ja", "Nein"))},
        {RS::AlertType, MalformedAlertId, Garbage()},
        {RS::AlertType, WarningAlertId,
         RS::WriteAlertResource(OfType(2, AlertOf("Quillmere", "Änderungen an „%s“ speichern?",
                                                  "Ohne Speichern gehen sie verloren.", "Speichern",
                                                  "Verwerfen", "Abbrechen")))},
        {RS::AlertType, InformationAlertId,
         RS::WriteAlertResource(OfType(1, AlertOf("Quillmere", "Die Ebenenkombination wurde gespeichert.",
                                                  "Alle 14 Ebenen übernehmen ihren Status: sichtbar, "
                                                  "gesperrt, Drahtmodell und Schnittgruppe, wie sie "
                                                  "gerade eingestellt sind.",
                                                  "OK")))},
        {RS::AlertType, LongAlertId,
         RS::WriteAlertResource(AlertOf("Quillmere - Fehler",
                                        "Es ist nicht möglich in die zuletzt verwendete Ebenenkombination "
                                        "zu speichern.",
                                        "Es war seit Öffnen des aktuellen Projektes noch keine "
                                        "Ebenenkombination außer 'Individuell' ausgewählt.",
                                        "OK"))},
    };
    std::vector<RSRecord> records;
    records.reserve(sources.size());
    // Iterating by reference matters: data() must point into the sources vector, not into a copy
    // that ends with the loop step.
    for (const Source& source : sources)
        records.push_back(
            {source.type, source.id, ResourceLanguage, nullptr, source.bytes.data(), source.bytes.size()});
    return RSOpenResourceRecords(records.data(), records.size());
}

// Shared by the four window events so that their lines have one format: kind, id, then the title
// in quotes. The text is built at once, so a recorded line stays readable after the window is
// gone.
std::string NameOf(const DG::Driver::WindowRef& window) {
    return std::string(DG::Driver::KindName(window.Kind())) + " " + std::to_string(window.Id()) + " \"" +
           window.Title() + "\"";
}

} // namespace

void RecordingListener::WindowOpened(const DG::Driver::WindowRef& window) {
    events.push_back("opened " + NameOf(window));
}

void RecordingListener::WindowClosed(const DG::Driver::WindowRef& window) {
    events.push_back("closed " + NameOf(window));
}

void RecordingListener::WindowShown(const DG::Driver::WindowRef& window) {
    events.push_back("shown " + NameOf(window));
}

void RecordingListener::WindowHidden(const DG::Driver::WindowRef& window) {
    events.push_back("hidden " + NameOf(window));
}

// The event line holds just the id, for example "alert 31021"; a test that needs the texts reads
// the copy in alerts.
void RecordingListener::AlertShown(const DG::Driver::AlertView& alert) {
    alerts.push_back(alert);
    events.push_back("alert " + std::to_string(alert.id));
}

void RecordingListener::AlertAcknowledged(const DG::Driver::AlertView& alert, int button) {
    events.push_back("acknowledged " + std::to_string(alert.id) + " with " + std::to_string(button));
}

void RecordingListener::AlertMissing(Int16 id) {
    events.push_back("alert missing " + std::to_string(id));
}

void RecordingListener::DialogMissing(Int16 id, const std::string& reason) {
    events.push_back("dialog missing " + std::to_string(id) + ": " + reason);
}

// Stored twice: failures lets a test check for them alone, events keeps their place among the
// other notifications.
void RecordingListener::Failure(const std::string& what) {
    failures.push_back(what);
    events.push_back("failure: " + what);
}

UserScript& UserScript::Then(std::function<void()> action) {
    actions.push_back(std::move(action));
    return *this;
}

// Returns false once the queue is empty. A refused action still returns true, because the step was
// used up.
bool UserScript::Next() {
    if (actions.empty())
        return false;
    // The action leaves the queue before it runs. If it opens another modal window, or calls Then,
    // a nested Next finds the following action instead of running this one again.
    const std::function<void()> action = std::move(actions.front());
    actions.pop_front();
    ++stepsTaken;
    // Refused alone is caught, and its text kept in refusals; other exceptions pass through to the
    // caller.
    try {
        action();
    } catch (const DG::Driver::Refused& refused) {
        refusals.push_back(refused.what());
    }
    return true;
}

void ToolkitTest::SetUp() {
    module = OpenTestModule();
    // A failed ASSERT returns from SetUp here, so no listener is registered for a module that did
    // not open.
    ASSERT_NE(module, InvalidResModule);
    DG::Driver::SetListener(&listener);
}

void ToolkitTest::TearDown() {
    // The step source refers to a script that is usually a local of the test body and is already
    // destroyed by now, so it must go first.
    DG::Driver::SetStepSource(nullptr);
    DG::Driver::SetListener(nullptr);
    RSRemoveModuleImageCache(module);
    // Windows must be destroyed before this runs; a derived fixture that owns some releases them
    // and then calls this TearDown.
    EXPECT_TRUE(DG::Driver::WindowRef::All().empty()) << "a test left a window registered";
}

void ToolkitTest::Use(UserScript& script) {
    // Captures the script by reference, so the script has to live until the step source is
    // replaced or cleared.
    DG::Driver::SetStepSource([&script] { return script.Next(); });
}

// A click posts a close request with Accept or Cancel instead of ending the dialog directly.
// Clicks on other items are logged by Observed and have no further effect. A test may replace
// onClick.
TestDialog::TestDialog(GSResModule module, Int16 resId) : Observed<DG::ModalDialog>(module, resId, module) {
    onClick = [this](Int16 item) {
        if (item == 1)
            PostCloseRequest(Accept);
        else if (item == 2)
            PostCloseRequest(Cancel);
    };
}

TestPalette::TestPalette(GSResModule module, Int16 resId)
    : Observed<DG::Palette>(module, resId, module, GS::Guid()) {
    // Without this the driver refuses clicks, as the case "a palette without event processing"
    // shows.
    BeginEventProcessing();
}

void FillRows(DG::ListBox& list, const std::vector<std::string>& rows) {
    for (const std::string& row : rows) {
        list.AppendItem();
        // Row -1 is the last row, so the text lands in the row just appended. Existing rows stay;
        // clear the list first to replace them.
        list.SetTabItemText(-1, 1, GS::UniString(row.c_str()));
    }
}

} // namespace DGTest
