// The host's side of the toolkit: it finds windows and items and acts in them as the user would. The bench
// and the tests use it; a module never does.
//
// Threads: the host's user-interface thread only, like the toolkit itself.
//
// Locators: a WindowRef names the window it found when it was made (by id, title or place) and keeps naming
// that window; Exists() tells whether it is still there. An ItemRef names an item of such a window by number.
// Both are cheap values that may outlive what they name.
//
// Actions (Click, Select, DoubleClick, TypeText, ScrollTo, Resize, Close, Acknowledge) throw Refused for what
// a real toolkit would not let a user do: act in a window that does not exist or is not open, in a hidden
// palette, in a palette without event processing, in a window behind a modal dialog or alert, on an item that
// does not exist, is disabled or is of the wrong kind, on a row out of range, resize a window of fixed size.
// The message names the window, the item and the reason. Readers (Text, Rows, Describe, ...) throw Refused
// only when what they read does not exist, or a list reader is asked of an item that is no list. Nothing else
// throws, except std::bad_alloc.
//
// Notifications that the actions cause run before the action returns, and so does a close request that
// one of them posted.
#pragma once

#include <GSRoot/Definitions.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace DG {
class PanelObserver;
class ItemObserver;
} // namespace DG

namespace DG::Driver {

struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Rect {
    Int16 x = 0;
    Int16 y = 0;
    Int16 width = 0;
    Int16 height = 0;
    bool operator==(const Rect&) const = default;
};

struct Size {
    Int16 width = 0;
    Int16 height = 0;
    bool operator==(const Size&) const = default;
};

// The largest client area the toolkit lays out, in dialog units a side: framed, a window of that size is
// drawn at the largest picture scale within what a rasteriser takes (32767 pixels a side). A dialog resource
// that is larger does not load; a resize beyond it is refused.
constexpr Int16 MaxWindowSide = 4000;

enum class WindowKind { Modal, Palette, Alert };

// The keys the toolkit acts on (WindowRef::Key).
enum class Key { Enter, Escape, Up, Down, Tab };
// "enter", "escape", "up", "down", "tab".
const char* KeyName(Key key);
// The key of that name (as KeyName gives it), or nothing.
std::optional<Key> KeyNamed(std::string_view name);
enum class ItemKind { Button, List, Text, Edit };

// What a window and an item look like right now (<DG/WindowModel.hpp>).
struct WindowModel;
struct ItemModel;

// "modal", "palette", "alert"; "button", "list", "text", "edit".
const char* KindName(WindowKind kind);
const char* KindName(ItemKind kind);

// An alert as the user sees it, its parameters filled in. `buttons` holds the three button texts; an empty
// one is a button the alert does not have. `parameters` holds the four parameters as the module passed them,
// before they were filled in.
struct AlertView {
    Int16 id = 0;
    std::string title;
    std::string mainText;
    std::string detailText;
    std::vector<std::string> buttons;
    std::vector<std::string> parameters;
    bool operator==(const AlertView&) const = default;
};

// How a list's tab field is laid out (ListBox::SetTabFieldProperties).
struct TabField {
    Int16 begPos = 0;
    Int16 endPos = 0;
    int justification = 0;
    int truncation = 0;
    bool hasSeparator = false;
    bool status = false;
    bool operator==(const TabField&) const = default;
};

class ItemRef {
public:
    // Names no item: every action and reader is refused.
    ItemRef() = default;

    bool Exists() const;
    Int16 Number() const { return number; }
    ItemKind Kind() const;

    // User actions.
    // A push button: ButtonClicked to its observers.
    void Click() const;
    // A list: selects `row` (from 1); no notification.
    void Select(Int16 row) const;
    // A list: selects `row`, then ListBoxDoubleClicked to its observers.
    void DoubleClick(Int16 row) const;
    // A text edit: replaces its whole text with `utf8`, of which the field keeps as much as its maximum
    // length (from its resource) allows, as a real field takes no more keys.
    void TypeText(const std::string& utf8) const;
    // A list: scrolls so that `row` is the first visible row.
    void ScrollTo(Int16 row) const;

    // What the user sees.
    std::string Text() const; // a list has none: ""
    Driver::Rect Rect() const;
    bool IsEnabled() const;

    // Lists only (Refused for other kinds).
    std::vector<std::string> Rows() const;                   // tab field 1 of each row
    std::vector<std::vector<std::string>> RowFields() const; // every field of each row
    Int16 Selected() const;                                  // 0 when none
    Int16 TabFieldCount() const;
    std::string HeaderText(Int16 headerItem = 1) const;
    Int16 HeaderSize(Int16 headerItem = 1) const;
    TabField TabFieldProperties(Int16 tabIndex = 1) const;
    Int16 ScrollTop() const; // the first visible row; 1 for an empty list

    // How often the module called `operation` (a member function's name, "AppendItem", "Move", ...) on this
    // item since it was loaded or the counts were last reset.
    int CallCount(const char* operation) const;
    void ResetCallCounts() const;
    // Lists only: the calls by which the module changed the list, in order, logged while the list call log
    // is on (SetListCallLogging), from the mark `since` (ListCallMark) on: "AppendItem()",
    // "SetTabItemText(-1, 1, \"Erdgeschoss\")", "DeleteItem(0)", "SelectItem(2)", "SetTabFieldCount(1)",
    // "SetHeaderItemText(1,
    // \"…\")", "SetHeaderItemSize(1, 160)", "SetTabFieldProperties(1, 0, 160, 0, 0, false, true)". A list
    // keeps its latest 10000.
    std::vector<std::string> ListCalls(UInt64 since = 0) const;

    // The item as the user sees it, and its text view (the model's).
    ItemModel Model() const;
    std::string Describe() const;

private:
    friend class WindowRef;
    ItemRef(Int64 window, std::string windowLabel, Int16 number, std::string missing);

    Int64 window = 0;        // the window's serial; 0 names none
    std::string windowLabel; // the window's name, or why the locator found none
    Int16 number = 0;        // 0 names none
    std::string missing;     // why the locator found no item
};

class WindowRef {
public:
    // Names no window: every action and reader is refused.
    WindowRef() = default;

    // The window the user acts in: the topmost modal dialog or alert when one is open, else the palette shown
    // last of those visible. Exists() is false when there is none.
    static WindowRef Front();
    // Every window the toolkit knows: loaded palettes (visible or not), modal dialogs (running or not) and
    // open alerts, oldest first.
    static std::vector<WindowRef> All();
    // The newest window of that resource id (alert id for alerts) or exact title.
    static WindowRef ById(Int16 resId);
    static WindowRef ByTitle(const std::string& title);
    // The window whose Serial() this is.
    static WindowRef BySerial(Int64 serial);

    bool Exists() const;
    WindowKind Kind() const;
    Int16 Id() const;
    std::string Title() const;
    Driver::Size Size() const;
    // A palette: shown; a modal dialog: running; an alert: always.
    bool IsVisible() const;
    bool IsEventProcessing() const; // palettes; true for the others
    Int64 Reference() const;        // the panel's GetReference(); 0 for alerts
    // What the owner passed to the palette's latest Show; nothing before the first (and for other kinds).
    std::optional<Int16> ShowArgument() const;

    // Locators. ItemByText finds a push button by its exact label, or failing that the one item showing that
    // text. List finds the window's only list box.
    ItemRef Item(Int16 number) const;
    ItemRef ItemByText(const std::string& text) const;
    ItemRef List() const;
    std::vector<ItemRef> Items() const;

    // User actions.
    // Changes the window's size and sends PanelResized with the changes, also when both are 0. Refused for a
    // window that does not grow in that direction, would become smaller than nothing or larger than
    // MaxWindowSide a side (the refusal names the largest change it takes).
    void Resize(Int16 dh, Int16 dv) const;
    // The window's close box: a close request that is not accepted (modal dialogs, palettes).
    void Close() const;
    // An alert: presses button `button` (1 to 3, one the alert has).
    void Acknowledge(int button = 1) const;
    // A key the user presses in the window, as the host's toolkit handles it:
    //   Enter   a modal dialog's default button (item 1) is clicked; an alert closes with its default
    //           button (1)
    //   Escape  a modal dialog's cancel button (item 2) is clicked; an alert closes with its default button
    //   Up/Down the selection of the list that has the focus moves one row (from none: the first or the last
    //           row); no notification, as for a selection with the mouse
    //   Tab     the focus moves to the next enabled item that takes it (text fields, lists, buttons), around
    // Refused where the toolkit ignores the key: Enter or Escape in a palette (it has no default or cancel
    // button), or where that button is missing or disabled; an arrow key when the focus is on no list, the
    // list is empty, or the selection is at that end already; Tab in an alert or where no item takes the
    // focus; and wherever the user cannot act (a hidden palette, a window behind a modal one, ...).
    void Key(Driver::Key key) const;
    // The item with the keyboard focus: at first the first enabled text field, else the first list, else
    // the first button; 0 when no item takes it.
    Int16 Focus() const;

    AlertView Alert() const;

    // The window as the user sees it: frame, state, items, a list's rows, an alert's texts and buttons.
    WindowModel Model() const;
    // A text view of the model: kind, id, title, size and state, then each item with its number, kind,
    // rectangle, text and enabled state, a list's header and rows with the selected row marked ">".
    std::string Describe() const;

    Int64 Serial() const { return serial; }
    bool operator==(const WindowRef& other) const { return serial == other.serial; }

private:
    WindowRef(Int64 serial, std::string label);
    // The window `serial` names, or (serial 0) none, for the reason `missing`.
    static WindowRef Located(Int64 serial, const std::string& missing);

    Int64 serial = 0;  // the toolkit's number of the window, never reused; 0 names none
    std::string label; // the window's name, or why the locator found none
};

// Hears what happens on screen. Every member does nothing unless overridden. Members must not throw; an
// exception from one is dropped.
class Listener {
public:
    virtual ~Listener();

    // A modal dialog began or ended running.
    virtual void WindowOpened(const WindowRef& window);
    virtual void WindowClosed(const WindowRef& window);
    // A palette came on screen or went off it.
    virtual void WindowShown(const WindowRef& window);
    virtual void WindowHidden(const WindowRef& window);
    // An alert box came up; it stays until the user acknowledges it.
    virtual void AlertShown(const AlertView& alert);
    virtual void AlertAcknowledged(const AlertView& alert, int button);
    // A module asked for alert `id`, but its resource is missing or malformed: nothing was shown.
    virtual void AlertMissing(Int16 id);
    // A window's dialog resource is missing, malformed or of the wrong kind: the window has GetId() 0.
    virtual void DialogMissing(Int16 id, const std::string& reason);
    // Something went wrong that the host must know of: a modal window left open with no user action left, an
    // exception that escaped a notification. The toolkit has carried on.
    virtual void Failure(const std::string& what);
    // The toolkit hands control to a window's observer (the module's code) and gets it back. They nest: an
    // observer may run a modal window, whose user action notifies another.
    virtual void NotificationStarted();
    virtual void NotificationFinished();
};

// The list call log (ItemRef::ListCalls): off at start, so that a module filling large lists pays nothing for
// it. ListCallMark is the mark of the next call to be logged: the calls from now on.
void SetListCallLogging(bool on);
UInt64 ListCallMark();

// A failure of the toolkit's own, for tests of a module that meets one: the `nth` AppendItem from now, on
// whichever list, runs out of memory as <DG/Panel.hpp> allows (it throws GS::OutOfMemoryException and leaves
// the list as it was). One call fails; 0 disarms.
void FailNthAppendItem(UInt64 nth);

// How many panels, and how many items, `observer` is attached to right now. The links are two-way: a panel
// or item that goes leaves every observer at once, so that none is left pointing at what is gone.
std::size_t ObservedPanelCount(const PanelObserver& observer);
std::size_t ObservedItemCount(const ItemObserver& observer);

// Installs the listener (null: none) and returns the previous one. Not owned.
Listener* SetListener(Listener* listener);

// The source of the user's actions while a modal dialog or an alert waits: called once for each action, it
// performs one through this driver (it may also check things) and returns true, or returns false when no
// action is left. It must not throw (the toolkit treats an exception as "no action left" and reports it).
// Null, the start: modal windows end at once as described in <DG/Dialog.hpp> and <DG/Alert.hpp>.
// Returns the previous source.
using StepSource = std::function<bool()>;
StepSource SetStepSource(StepSource nextStep);

} // namespace DG::Driver
