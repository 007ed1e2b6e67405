/*
 * Gives observers their empty default handlers and ties their lifetime to the panels and items
 * they watch. Each link is held at both ends, in the observer's own list and in the observed
 * state, so an observer that is destroyed first has itself forgotten there. A compound observer
 * connects itself to a panel's items through the interface that fits each item's kind.
 */
#include "PanelState.hpp"

namespace DG {

PanelObserver::PanelObserver() = default;

PanelObserver::~PanelObserver() {
    // Forget leaves observedPanels alone, which matters because this loop is walking it. Without
    // the call the panel would keep a pointer to a destroyed observer.
    for (detail::PanelState* panel : observedPanels)
        panel->Forget(*this);
}

void PanelObserver::PanelCloseRequested(const PanelCloseRequestEvent& /*ev*/, bool* /*accepted*/) {}

void PanelObserver::PanelOpened(const PanelOpenEvent& /*ev*/) {}

void PanelObserver::PanelResized(const PanelResizeEvent& /*ev*/) {}

ItemObserver::ItemObserver() = default;

ItemObserver::~ItemObserver() {
    for (detail::ItemState* item : observedItems)
        item->Forget(*this);
}

void ButtonItemObserver::ButtonClicked(const ButtonClickEvent& /*ev*/) {}

void ListBoxObserver::ListBoxDoubleClicked(const ListBoxDoubleClickEvent& /*ev*/) {}

CompoundItemObserver::CompoundItemObserver() = default;

CompoundItemObserver::~CompoundItemObserver() = default;

namespace {

// The item-observer interface of `compound` that items of `kind` speak, or null.
ItemObserver* InterfaceFor(CompoundItemObserver& compound, Driver::ItemKind kind) {
    switch (kind) {
    case Driver::ItemKind::Button:
        // The cast gives null when the compound's class does not also derive from this interface,
        // and the callers then skip the item.
        return dynamic_cast<ButtonItemObserver*>(&compound);
    case Driver::ItemKind::List:
        return dynamic_cast<ListBoxObserver*>(&compound);
    case Driver::ItemKind::Text:
    case Driver::ItemKind::Edit:
        break;
    }
    return nullptr;
}

} // namespace

void CompoundItemObserver::AttachToAllItems(const Panel& panel) {
    // Covers the items the panel has now, whether or not they are enabled.
    for (const std::unique_ptr<detail::ItemState>& item : detail::Access::State(panel).Items()) {
        if (ItemObserver* observer = InterfaceFor(*this, item->Kind()))
            item->Attach(*observer);
    }
}

void CompoundItemObserver::DetachFromAllItems(const Panel& panel) {
    for (const std::unique_ptr<detail::ItemState>& item : detail::Access::State(panel).Items()) {
        // The same cast as when attaching yields the same pointer, which is what Detach needs to
        // find the entry.
        if (ItemObserver* observer = InterfaceFor(*this, item->Kind()))
            item->Detach(*observer);
    }
}

std::size_t Driver::ObservedPanelCount(const PanelObserver& observer) {
    return detail::PanelState::PanelsObservedBy(observer);
}

std::size_t Driver::ObservedItemCount(const ItemObserver& observer) {
    return detail::ItemState::ItemsObservedBy(observer);
}

} // namespace DG
