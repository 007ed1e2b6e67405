// Test windows, resources and a recording host for the toolkit's tests.
#pragma once

#include <DG/DG.hpp>
#include <DG/Driver.hpp>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace GS {
inline void PrintTo(const UniString& text, std::ostream* out) {
    *out << '"' << text.ToUtf8() << '"';
}
} // namespace GS

namespace DGTest {

// Resource ids of the test module.
constexpr Int16 PaletteId = 31000; // "Quillmere" palette: 1 "Speichern", 2 list, 3 "Neu..."; grows both ways
constexpr Int16 DialogId = 31001;  // "Quillmere" modal: 1 "Speichern", 2 "Abbrechen", 3 list; grows both ways
constexpr Int16 NameDialogId =
    31002; // "Neue Ebenenkombination" modal, fixed size: 1 OK, 2 Abbrechen, 3 text, 4 edit
constexpr Int16 PaletteAsModalId = 31003;  // a palette resource, for a modal dialog of the wrong kind
constexpr Int16 MalformedDialogId = 31004; // a "GSDG" record whose bytes are no dialog
constexpr Int16 OversizedDialogId = 31005; // a modal dialog wider than the toolkit lays out
constexpr Int16 MissingId = 31099;         // no resource at all

constexpr Int16 PlainAlertId = 31018; // "Quillmere - Fehler" / "Bitte eine Ebenenkombination auswählen!" / OK
constexpr Int16 CodeAlertId = 31021;  // detail "Fehler Code: %s"
constexpr Int16 ManyParamsAlertId = 31050; // "%s" several times in title, main and detail
constexpr Int16 TwoButtonAlertId = 31051;  // buttons "Ja", "Nein"
constexpr Int16 MalformedAlertId = 31052;
constexpr Int16 WarningAlertId = 31053; // type field 2: a warning with "Speichern", "Verwerfen", "Abbrechen"
constexpr Int16 InformationAlertId = 31054; // type field 1: an information with a long detail text
constexpr Int16 LongAlertId = 31013;        // the module's alert with the longest texts

// Records everything the toolkit tells the host, one line an event.
class RecordingListener : public DG::Driver::Listener {
public:
    void WindowOpened(const DG::Driver::WindowRef& window) override;
    void WindowClosed(const DG::Driver::WindowRef& window) override;
    void WindowShown(const DG::Driver::WindowRef& window) override;
    void WindowHidden(const DG::Driver::WindowRef& window) override;
    void AlertShown(const DG::Driver::AlertView& alert) override;
    void AlertAcknowledged(const DG::Driver::AlertView& alert, int button) override;
    void AlertMissing(Int16 id) override;
    void DialogMissing(Int16 id, const std::string& reason) override;
    void Failure(const std::string& what) override;

    std::vector<std::string> events;
    std::vector<std::string> failures;
    std::vector<DG::Driver::AlertView> alerts;
};

// The user's actions for modal loops: each step runs the next action. A refusal is recorded, not thrown.
class UserScript {
public:
    UserScript& Then(std::function<void()> action);
    bool Next();

    std::vector<std::string> refusals;
    int stepsTaken = 0;

private:
    std::deque<std::function<void()>> actions;
};

// Opens the test module's resources, listens, and checks that every test leaves no window behind.
class ToolkitTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Installs `script` as the step source for the rest of the test.
    void Use(UserScript& script);

    GSResModule module = InvalidResModule;
    RecordingListener listener;
};

// A window that records its notifications and lets a test decide how it answers them.
template <class Base>
class Observed : public Base,
                 public DG::PanelObserver,
                 public DG::ButtonItemObserver,
                 public DG::ListBoxObserver,
                 public DG::CompoundItemObserver {
public:
    template <class... Args>
    explicit Observed(Args&&... args) : Base(std::forward<Args>(args)...) {
        this->Attach(static_cast<DG::PanelObserver&>(*this));
        AttachToAllItems(*this);
    }
    ~Observed() override {
        DetachFromAllItems(*this);
        this->Detach(static_cast<DG::PanelObserver&>(*this));
    }

    void PanelCloseRequested(const DG::PanelCloseRequestEvent& ev, bool* accepted) override {
        log.push_back(std::string("close ") + (ev.IsAccepted() ? "accepted" : "not accepted"));
        if (onClose)
            *accepted = onClose(ev);
    }
    void PanelOpened(const DG::PanelOpenEvent&) override {
        log.push_back("opened");
        if (onOpened)
            onOpened();
    }
    void PanelResized(const DG::PanelResizeEvent& ev) override {
        log.push_back("resized " + std::to_string(ev.GetHorizontalChange()) + " " +
                      std::to_string(ev.GetVerticalChange()));
    }
    void ButtonClicked(const DG::ButtonClickEvent& ev) override {
        log.push_back("clicked " + std::to_string(ev.GetSource()->GetId()));
        if (onClick)
            onClick(ev.GetSource()->GetId());
    }
    void ListBoxDoubleClicked(const DG::ListBoxDoubleClickEvent& ev) override {
        log.push_back("double-clicked " + std::to_string(ev.GetListItem()));
    }

    std::vector<std::string> log;
    std::function<bool(const DG::PanelCloseRequestEvent&)> onClose;
    std::function<void()> onOpened;
    std::function<void(Int16)> onClick;
};

// A modal dialog whose buttons post close requests the way the module's dialogs do: 1 accepts, 2 cancels.
class TestDialog : public Observed<DG::ModalDialog> {
public:
    TestDialog(GSResModule module, Int16 resId);
};

class TestPalette : public Observed<DG::Palette> {
public:
    explicit TestPalette(GSResModule module, Int16 resId = PaletteId);
};

// "Erdgeschoss", "Obergeschoss", ... as rows of `list`.
void FillRows(DG::ListBox& list, const std::vector<std::string>& rows);

} // namespace DGTest
