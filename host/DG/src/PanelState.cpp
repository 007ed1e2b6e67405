/*
 * Holds what stands behind a Panel, its items, observers, size and open state, and leads it from
 * loading to closing. A modal dialog lives in RunModal, which takes steps from the registry until
 * something closes it, while a palette is shown and hidden. User actions turn into notifications,
 * and a close posted by a handler waits until the handlers are done. A handler may destroy the
 * panel, which is why several methods hold a weak pointer to `life` and test it before going on.
 */
#include "PanelState.hpp"

#include "NotificationGuard.hpp"
#include "Registry.hpp"

#include <algorithm>
#include <limits>

namespace DG::detail {

namespace {

// Adds as int, so the sum cannot overflow before it is clamped: 32000 + 1000 gives 32767, and 10 -
// 25 with a lowest value of 0 gives 0.
Int16 ClampedSum(Int16 value, Int16 change, int lowest) {
    const int sum = std::clamp(int(value) + int(change), lowest, int(std::numeric_limits<Int16>::max()));
    return static_cast<Int16>(sum);
}

void TellWindow(void (Driver::Listener::*event)(const Driver::WindowRef&), Int64 serial) {
    Registry::Get().TellListener(
        [&](Driver::Listener& l) { (l.*event)(Driver::WindowRef::BySerial(serial)); });
}

// A list's two resource values are the heights of its header and of its rows; a text edit's one value is
// the maximum length of its text.
void TakeResourceExtras(ItemState& item, const std::vector<Int32>& extras) {
    if (item.Kind() == Driver::ItemKind::Edit && extras.size() == 1 && extras[0] > 0)
        item.maxLength = extras[0];
    if (!item.IsList() || extras.size() != 2)
        return;
    // Each height is judged by itself: extras of 0 and 18 keep the header height and set the rows
    // to 18. Zero, negative or too large values keep what the item had.
    const auto height = [](Int32 value, Int16 otherwise) {
        return value > 0 && value <= std::numeric_limits<Int16>::max() ? static_cast<Int16>(value)
                                                                       : otherwise;
    };
    item.list.headerHeight = height(extras[0], item.list.headerHeight);
    item.list.rowHeight = height(extras[1], item.list.rowHeight);
}

} // namespace

// Loads before delegating, because the WindowState base needs the id and the title before any
// constructor body runs.
PanelState::PanelState(Panel& owner, Driver::WindowKind kind, GSResModule resModule, Int16 resId)
    : PanelState(owner, kind, LoadDialog(resModule, resId, kind)) {}

PanelState::PanelState(Panel& owner, Driver::WindowKind kind, LoadedDialog load)
    : WindowState(kind, load.dialog ? load.id : Int16(0), load.dialog ? load.dialog->title : std::string()),
      owner(owner), loaded(load.dialog.has_value()) {
    // Without its resource the panel keeps id 0 and no items, and does not join. The listener is
    // given `load.id`, since the panel's own id says nothing here.
    if (!loaded) {
        Registry::Get().TellListener([&](Driver::Listener& l) { l.DialogMissing(load.id, load.failure); });
        return;
    }
    const RS::DialogTemplate& dialog = *load.dialog;
    size = {dialog.width, dialog.height};
    growsHorizontally = dialog.growsHorizontally;
    growsVertically = dialog.growsVertically;
    items.reserve(dialog.items.size());
    for (const RS::DialogItemTemplate& item : dialog.items) {
        // Items are held by pointer, so their addresses stay valid for FindItem's callers and for
        // recorded changes.
        items.push_back(std::make_unique<ItemState>(
            *this, item.number, ToItemKind(item.kind), Driver::Rect{item.x, item.y, item.width, item.height},
            GS::UniString::FromUtf8(item.text.data(), item.text.size())));
        TakeResourceExtras(*items.back(), item.extras);
        // The first edit field starts with the focus, even a disabled one. Without any, `focus`
        // stays 0 and the keyboard code makes its own choice.
        if (focus == 0 && items.back()->Kind() == Driver::ItemKind::Edit)
            focus = item.number;
    }
    Join();
}

PanelState::~PanelState() {
    Leave();
    // Observers may outlive the panel; a link left behind would make their destructor call Forget
    // on a panel that is gone.
    for (PanelObserver* observer : observers)
        std::erase(observer->observedPanels, this);
    // Bound item objects may outlive the panel too, so their pointers to it and to its item are
    // cleared.
    for (ItemBase* item : bound) {
        item->panel = nullptr;
        item->host = nullptr;
    }
}

ItemState* PanelState::FindItem(Int16 number) const {
    const auto found =
        std::find_if(items.begin(), items.end(),
                     [number](const std::unique_ptr<ItemState>& i) { return i->Number() == number; });
    return found == items.end() ? nullptr : found->get();
}

void PanelState::Bind(ItemBase& item) {
    bound.push_back(&item);
}

void PanelState::Unbind(ItemBase& item) noexcept {
    std::erase(bound, &item);
}

void PanelState::Attach(PanelObserver& observer) {
    // Attaching twice has no effect, so an observer is not notified twice for one event. A panel
    // that did not load takes no observers.
    if (!loaded || std::find(observers.begin(), observers.end(), &observer) != observers.end())
        return;
    // Both vectors get their room first; the two push_backs then cannot throw, and the link is
    // made at both ends or at neither.
    observers.reserve(observers.size() + 1);
    observer.observedPanels.reserve(observer.observedPanels.size() + 1);
    observers.push_back(&observer);
    observer.observedPanels.push_back(this);
}

void PanelState::Detach(PanelObserver& observer) noexcept {
    Forget(observer);
    std::erase(observer.observedPanels, this);
}

// Removes only the panel's end of the link, for an observer that is being destroyed and is walking
// its own list.
void PanelState::Forget(PanelObserver& observer) noexcept {
    std::erase(observers, &observer);
}

void PanelState::SetAllItemsEnabled(bool enabled) {
    for (const std::unique_ptr<ItemState>& item : items)
        item->enabled = enabled;
}

void PanelState::EndMoveResize() {
    // An end without a begin is ignored, and of nested pairs only the outermost end applies the
    // changes.
    if (moveResizeDepth == 0)
        return;
    if (--moveResizeDepth > 0)
        return;
    // Applied one at a time in the order recorded, because each is clamped: width 10 changed by
    // -25 and then +5 ends as 5, whereas the summed change would give 0.
    for (const Change& change : pendingChanges)
        Apply(change);
    pendingChanges.clear();
}

void PanelState::MoveItem(ItemState& item, Int16 dh, Int16 dv) {
    Record({&item, false, dh, dv});
}

void PanelState::ResizeItem(ItemState& item, Int16 dh, Int16 dv) {
    Record({&item, true, dh, dv});
}

void PanelState::Record(Change change) {
    if (moveResizeDepth == 0)
        Apply(change);
    else
        pendingChanges.push_back(change);
}

void PanelState::Apply(const Change& change) {
    Driver::Rect& rect = change.item->rect;
    if (change.resize) {
        // A size stops at 0, while a position may go negative, down to the lowest Int16.
        rect.width = ClampedSum(rect.width, change.dh, 0);
        rect.height = ClampedSum(rect.height, change.dv, 0);
    } else {
        rect.x = ClampedSum(rect.x, change.dh, std::numeric_limits<Int16>::min());
        rect.y = ClampedSum(rect.y, change.dv, std::numeric_limits<Int16>::min());
    }
}

ModalDialog::ModalResponse PanelState::RunModal() {
    Registry& registry = Registry::Get();
    if (!loaded)
        return ModalDialog::Cancel;
    // Catches a handler that invokes the very dialog it is serving; the outer run goes on
    // undisturbed.
    if (running) {
        registry.ReportFailure(Name() + " is already running: Invoke refused");
        return ModalDialog::Cancel;
    }
    const std::weak_ptr<char> alive = life;
    registry.PushModal(*this);
    // Set before NotifyOpened, because ProcessPendingClose does nothing unless the dialog is
    // running. A close posted from PanelOpened can thus take effect at once.
    running = true;
    result = ModalDialog::Cancel;
    frontStamp = registry.NextFrontStamp();
    TellWindow(&Driver::Listener::WindowOpened, Serial());
    NotifyOpened();

    // Counts steps in a row that left the registry's count of user actions unchanged; one action
    // sets it back to 0. Without this limit, steps that only look at the dialog could keep the
    // loop going for ever.
    UInt64 stepsWithoutAction = 0;
    while (!alive.expired() && running) {
        const UInt64 actionsBefore = registry.UserActions();
        const bool acted = registry.NextStep();
        // The step may have closed or destroyed the dialog, so this comes before anything else of
        // it is used.
        if (alive.expired() || !running)
            break;
        if (!acted) {
            Abandon("no user action left");
            break;
        }
        registry.ProcessPendingCloses();
        stepsWithoutAction = registry.UserActions() == actionsBefore ? stepsWithoutAction + 1 : 0;
        if (running && stepsWithoutAction >= MaxStepsWithoutAction)
            Abandon("no user action in " + std::to_string(MaxStepsWithoutAction) + " steps");
    }
    // A notification may have destroyed the dialog; then nothing of it may be touched any more.
    return alive.expired() ? ModalDialog::Cancel : result;
}

void PanelState::Abandon(const std::string& reason) {
    Registry::Get().ReportFailure(Name() + " still open: " + reason);
    const std::weak_ptr<char> alive = life;
    AskClose(false); // the observers hear of it, but cannot keep the dialog open
    // Close writes to the panel, which a handler may just have destroyed.
    if (!alive.expired())
        Close(ModalDialog::Cancel);
}

void PanelState::Close(ModalDialog::ModalResponse response) {
    // Clearing this is what ends RunModal's loop, which then returns `result`. It comes before the
    // listener is told, so IsOpen already gives false there.
    running = false;
    result = response;
    // A close still waiting must not carry over into the dialog's next run.
    pendingClose.reset();
    Registry::Get().PopModal(*this);
    TellWindow(&Driver::Listener::WindowClosed, Serial());
}

void PanelState::ProcessPendingClose() {
    // While handlers run the request stays in place, and FinishNotification brings it back here
    // once they are done.
    if (!pendingClose || !running || notifying > 0)
        return;
    const ModalDialog::ModalResponse response = *pendingClose;
    // Cleared before the observers are asked, so a refused request is not asked again, and a new
    // one posted by a handler is not wiped out.
    pendingClose.reset();
    const std::weak_ptr<char> alive = life;
    const bool accepted = AskClose(response == ModalDialog::Accept);
    // A handler may have destroyed or closed the dialog during the question, so both are tested
    // again.
    if (!alive.expired() && accepted && running)
        Close(response);
}

void PanelState::Show(Int16 argument) {
    if (!loaded)
        return;
    showArgument = argument;
    frontStamp = Registry::Get().NextFrontStamp();
    // The listener hears only of a change from hidden to shown.
    if (!visible) {
        visible = true;
        TellWindow(&Driver::Listener::WindowShown, Serial());
    }
    // Hide leaves `opened` set, so Show, Hide, Show sends PanelOpened once. Notifying comes last
    // because a handler may destroy the panel.
    if (!opened) {
        opened = true;
        NotifyOpened();
    }
}

void PanelState::Hide() {
    if (!visible)
        return;
    visible = false;
    TellWindow(&Driver::Listener::WindowHidden, Serial());
}

bool PanelState::IsOpen() const {
    return Kind() == Driver::WindowKind::Palette ? visible : running;
}

void PanelState::UserResize(Int16 dh, Int16 dv) {
    size.width = ClampedSum(size.width, dh, 0);
    size.height = ClampedSum(size.height, dv, 0);
    // Observers get the change as asked for, even where the size was clamped.
    NotifyResized(dh, dv);
}

void PanelState::UserClose() {
    const std::weak_ptr<char> alive = life;
    const bool accepted = AskClose(false);
    if (alive.expired() || !accepted)
        return;
    // The user's close only hides a palette, which can be shown again; a modal dialog ends with
    // Cancel.
    if (Kind() == Driver::WindowKind::Palette)
        Hide();
    else if (running)
        Close(ModalDialog::Cancel);
}

// Walks a copy of the observers, because a handler may attach or detach others. One attached
// meanwhile first hears the next notification. The id is read beforehand, as the panel may be gone
// when a later failure is reported.
template <class Each>
void PanelState::NotifyPanelObservers(const char* notification, Each&& each) {
    const std::weak_ptr<char> alive = life;
    const Int16 id = Id();
    const std::vector<PanelObserver*> snapshot = observers;
    ++notifying;
    for (PanelObserver* observer : snapshot) {
        // Leaves without lowering `notifying`, since the counter went with the panel.
        if (alive.expired())
            return;
        if (std::find(observers.begin(), observers.end(), observer) == observers.end())
            continue; // detached by an earlier observer
        RunNotification(notification, id, [&] { each(*observer); });
    }
    if (alive.expired())
        return;
    --notifying;
    FinishNotification();
}

template <class Observer, class Each>
void PanelState::NotifyItemObservers(ItemState& item, const char* notification, Each&& each) {
    const std::weak_ptr<char> alive = life;
    const Int16 id = Id();
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): observers may detach others meanwhile
    const std::vector<ItemObserver*> snapshot = item.Observers();
    ++notifying;
    for (ItemObserver* observer : snapshot) {
        if (alive.expired())
            return;
        auto* typed = dynamic_cast<Observer*>(observer);
        // Only observers attached through this very interface hear it, and only while still attached.
        if (typed == nullptr || static_cast<ItemObserver*>(typed) != observer || !item.IsObservedBy(observer))
            continue;
        RunNotification(notification, id, [&] { each(*typed); });
    }
    if (alive.expired())
        return;
    --notifying;
    FinishNotification();
}

// Lets closes posted by the handlers take effect. Inside a nested notification `notifying` is
// still above 0, so they wait for the outermost one. The panel may be destroyed in here, so both
// callers do nothing after it.
void PanelState::FinishNotification() {
    Registry::Get().ProcessPendingCloses();
}

void PanelState::NotifyOpened() {
    const PanelOpenEvent event(&owner);
    NotifyPanelObservers("PanelOpened", [&](PanelObserver& o) { o.PanelOpened(event); });
}

void PanelState::NotifyResized(Int16 dh, Int16 dv) {
    const PanelResizeEvent event(&owner, dh, dv);
    NotifyPanelObservers("PanelResized", [&](PanelObserver& o) { o.PanelResized(event); });
}

// Returns true when no observer refused, which includes having no observers, and false when the
// panel was destroyed meanwhile. The first refusal ends the round, so later observers are not
// asked.
bool PanelState::AskClose(bool accepted) {
    const std::weak_ptr<char> alive = life;
    const Int16 id = Id();
    const PanelCloseRequestEvent event(&owner, accepted);
    const std::vector<PanelObserver*> snapshot = observers;
    ++notifying;
    bool allAccept = true;
    for (PanelObserver* observer : snapshot) {
        if (alive.expired())
            return false;
        if (std::find(observers.begin(), observers.end(), observer) == observers.end())
            continue;
        bool accept = true;
        const bool returned = RunNotification("PanelCloseRequested", id,
                                              [&] { observer->PanelCloseRequested(event, &accept); });
        if (!returned || !accept) {
            allAccept = false; // a handler that threw has not done its work: keep the window
            break;
        }
    }
    if (alive.expired())
        return false;
    // No FinishNotification here, unlike the other notifications: a close posted by one of these
    // handlers waits for a later pass.
    --notifying;
    return allAccept;
}

void PanelState::UserClick(ItemState& button) {
    // The event names an object bound to the button: the window's own if it has one, else a stand-in.
    std::optional<Button> standIn;
    ItemBase* source = FindBound<Button>(button.Number());
    if (source == nullptr)
        source = FindBound<ItemBase>(button.Number());
    if (source == nullptr)
        source = &standIn.emplace(owner, button.Number());
    const ButtonClickEvent event(source);
    NotifyItemObservers<ButtonItemObserver>(button, "ButtonClicked",
                                            [&](ButtonItemObserver& o) { o.ButtonClicked(event); });
}

void PanelState::UserDoubleClick(ItemState& list, Int16 row) {
    // Selected before the handlers run, so that GetSelectedItem gives them the clicked row. The
    // row is not checked here; the caller must pass one that exists.
    list.list.selected = row;
    std::optional<SingleSelListBox> standIn;
    ListBox* source = FindBound<ListBox>(list.Number());
    if (source == nullptr)
        source = &standIn.emplace(owner, list.Number());
    const ListBoxDoubleClickEvent event(source, row);
    NotifyItemObservers<ListBoxObserver>(list, "ListBoxDoubleClicked",
                                         [&](ListBoxObserver& o) { o.ListBoxDoubleClicked(event); });
}

} // namespace DG::detail
