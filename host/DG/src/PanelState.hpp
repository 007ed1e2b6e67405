// The state of a panel: its size, items, observers, the objects bound to its items, and where it is in its
// life as a modal dialog or palette.
#pragma once

#include "DialogLoader.hpp"
#include "ItemState.hpp"
#include "WindowState.hpp"

#include <DG/Dialog.hpp>
#include <DG/Item.hpp>
#include <DG/ListBox.hpp>
#include <DG/Observers.hpp>
#include <DG/Panel.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace DG::detail {

class PanelState : public WindowState {
public:
    PanelState(Panel& owner, Driver::WindowKind kind, GSResModule resModule, Int16 resId);
    ~PanelState() override;

    Panel& Owner() const { return owner; }
    bool IsLoaded() const { return loaded; }

    ItemState* FindItem(Int16 number) const;
    const std::vector<std::unique_ptr<ItemState>>& Items() const { return items; }

    // Item objects bound to this panel, told when the panel goes.
    void Bind(ItemBase& item);
    void Unbind(ItemBase& item) noexcept;
    // The first bound object of type T for item `number`, or null.
    template <class T>
    T* FindBound(Int16 number) const;

    void Attach(PanelObserver& observer);
    void Detach(PanelObserver& observer) noexcept;
    void Forget(PanelObserver& observer) noexcept;
    // How many panels `observer` is attached to.
    static std::size_t PanelsObservedBy(const PanelObserver& observer) {
        return observer.observedPanels.size();
    }

    void SetAllItemsEnabled(bool enabled);

    void BeginMoveResize() { ++moveResizeDepth; }
    void EndMoveResize();
    void MoveItem(ItemState& item, Int16 dh, Int16 dv);
    void ResizeItem(ItemState& item, Int16 dh, Int16 dv);

    // Modal dialogs.
    ModalDialog::ModalResponse RunModal();
    void PostClose(ModalDialog::ModalResponse response) { pendingClose = response; }
    bool IsRunning() const { return running; }

    // Palettes.
    void Show(Int16 argument);
    std::optional<Int16> ShowArgument() const { return showArgument; }
    void Hide();
    bool IsVisible() const { return visible; }
    void SetEventProcessing(bool on) { eventProcessing = on; }
    bool IsEventProcessing() const { return eventProcessing; }

    // What the user does (the driver has checked that the user may).
    void UserResize(Int16 dh, Int16 dv);
    void UserClose();
    void UserClick(ItemState& button);
    void UserDoubleClick(ItemState& list, Int16 row);

    Driver::Size size;
    Int16 focus = 0; // the item that has the keyboard focus (an edit at first, Tab moves it); 0 none yet
    bool growsHorizontally = false;
    bool growsVertically = false;

    bool IsOpen() const override;
    Driver::Size GetSize() const override { return size; }
    Driver::WindowModel Model() const override;
    void ProcessPendingClose() override;

private:
    struct Change {
        ItemState* item;
        bool resize; // else a move
        Int16 dh;
        Int16 dv;
    };

    PanelState(Panel& owner, Driver::WindowKind kind, LoadedDialog loaded);

    void Apply(const Change& change);
    void Record(Change change);

    // Notifications, each behind the notification guard; afterwards pending close requests are handled.
    void NotifyOpened();
    void NotifyResized(Int16 dh, Int16 dv);
    // Asks the observers whether the panel may close; false when one refuses or throws.
    bool AskClose(bool accepted);
    template <class Each>
    void NotifyPanelObservers(const char* notification, Each&& each);
    template <class Observer, class Each>
    void NotifyItemObservers(ItemState& item, const char* notification, Each&& each);
    void FinishNotification();

    void Close(ModalDialog::ModalResponse response);
    void Abandon(const std::string& reason);

    Panel& owner;
    bool loaded;
    std::vector<std::unique_ptr<ItemState>> items;
    std::vector<PanelObserver*> observers;
    std::vector<ItemBase*> bound;
    std::shared_ptr<char> life = std::make_shared<char>(); // notifications watch it to see the panel go
    int notifying = 0;                                     // notifications of this panel running now

    int moveResizeDepth = 0;
    std::vector<Change> pendingChanges;

    bool running = false;
    ModalDialog::ModalResponse result = ModalDialog::Cancel;
    std::optional<ModalDialog::ModalResponse> pendingClose;

    bool visible = false;
    bool opened = false;
    std::optional<Int16> showArgument; // what the latest Show was given
    bool eventProcessing = false;
};

// The panel's state, for the toolkit's own classes.
struct Access {
    static PanelState& State(const Panel& panel) { return *panel.state; }
};

// The item state behind an item object, for the toolkit's own classes.
struct ItemAccess {
    static ItemState* State(const ItemBase& item) { return item.GetState(); }
};

template <class T>
T* PanelState::FindBound(Int16 number) const {
    for (ItemBase* item : bound) {
        if (item->GetId() == number) {
            if (T* typed = dynamic_cast<T*>(item))
                return typed;
        }
    }
    return nullptr;
}

} // namespace DG::detail
