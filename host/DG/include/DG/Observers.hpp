// Observers: what a window's code implements to hear of its panel and items.
//
// Threads: notifications arrive on the host's user-interface thread, one at a time.
//
// Every notification does nothing unless overridden. An exception that leaves a notification is a fault of
// the observer: the toolkit catches it at the notification's edge, reports it to the host's listener and
// carries on (a close request whose observer threw counts as refused). It never reaches the host.
//
// An observer may attach to several panels and items. Its destructor detaches it from all of them, so an
// object that dies half-constructed leaves nothing pointing at it.
#pragma once

#include <DG/Events.hpp>

#include <vector>

namespace DG {

namespace detail {
class PanelState;
class ItemState;
} // namespace detail

class PanelObserver {
public:
    PanelObserver();
    virtual ~PanelObserver();

    PanelObserver(const PanelObserver&) = delete;
    PanelObserver& operator=(const PanelObserver&) = delete;

    // `*accepted` is true on entry; set it to false to refuse the close. The observers are asked in the
    // order they attached; the first refusal ends the asking.
    virtual void PanelCloseRequested(const PanelCloseRequestEvent& ev, bool* accepted);
    virtual void PanelOpened(const PanelOpenEvent& ev);
    virtual void PanelResized(const PanelResizeEvent& ev);

private:
    friend class detail::PanelState;

    std::vector<detail::PanelState*> observedPanels;
};

// The base of every item observer; it receives nothing by itself.
class ItemObserver {
public:
    ItemObserver();
    virtual ~ItemObserver();

    ItemObserver(const ItemObserver&) = delete;
    ItemObserver& operator=(const ItemObserver&) = delete;

private:
    friend class detail::ItemState;

    std::vector<detail::ItemState*> observedItems;
};

class ButtonItemObserver : public ItemObserver {
public:
    // The user clicked a push button this observer is attached to.
    virtual void ButtonClicked(const ButtonClickEvent& ev);
};

class ListBoxObserver : public ItemObserver {
public:
    // The user double-clicked a row of a list this observer is attached to; the row is selected first.
    virtual void ListBoxDoubleClicked(const ListBoxDoubleClickEvent& ev);
};

// One object observing every item of a panel. A class derives from CompoundItemObserver and from the item
// observers whose notifications it wants; AttachToAllItems then attaches it, through each of those
// interfaces, to every item of the panel that speaks it (push buttons: ButtonItemObserver, list boxes:
// ListBoxObserver). Call both from the derived class's constructor and destructor, where its interfaces can
// be found.
class CompoundItemObserver {
public:
    CompoundItemObserver();
    virtual ~CompoundItemObserver();

    CompoundItemObserver(const CompoundItemObserver&) = delete;
    CompoundItemObserver& operator=(const CompoundItemObserver&) = delete;

    void AttachToAllItems(const Panel& panel);
    void DetachFromAllItems(const Panel& panel);
};

} // namespace DG
