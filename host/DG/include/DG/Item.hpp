// Items of a panel: handles bound by the item's number in the dialog resource.
//
// Threads: the host's user-interface thread only (see <DG/Panel.hpp>).
//
// The panel owns each item's state; an item object only names it, so several objects may bind the same
// item and all see the same state. An object bound to a number the panel lacks, or to a panel
// whose resource failed to load, does nothing: its getters return 0, empty or false. An operation the item's
// kind lacks (a list operation on a button, a text on a list) does nothing either. An item object may outlive
// its panel; it then does nothing.
//
// Item observers attach to the item itself, not to the object: attaching through one object and detaching
// through another bound to the same item is fine. A destroyed observer leaves every item it observed; the
// items of a destroyed panel drop theirs.
//
// Failures: see <DG/Panel.hpp>.
#pragma once

#include <GSRoot/Definitions.hpp>
#include <GSRoot/UniString.hpp>

namespace DG {

class Panel;
class ItemObserver;

namespace detail {
class ItemState;
class PanelState;
struct ItemAccess;
} // namespace detail

class ItemBase {
public:
    virtual ~ItemBase();

    ItemBase(const ItemBase&) = delete;
    ItemBase& operator=(const ItemBase&) = delete;

    // The item's number in the resource; 0 when the object is bound to nothing.
    Int16 GetId() const;
    // The panel the object was bound to; null once that panel has been destroyed.
    Panel* GetPanel() const;

protected:
    ItemBase(const Panel& panel, Int16 item);

    // The bound item's state, or null when the object is bound to nothing.
    detail::ItemState* GetState() const;

private:
    friend class detail::PanelState;
    friend struct detail::ItemAccess;

    Panel* panel;             // null once the panel is gone
    detail::PanelState* host; // the panel's state; null once the panel is gone
    Int16 number;
};

class Item : public ItemBase {
public:
    ~Item() override;

    // Shift the item by (dh, dv), or change its width and height by them (never below 0). Inside a
    // Dialog's BeginMoveResizeItems / EndMoveResizeItems they take effect at the End.
    void Move(Int16 dh, Int16 dv);
    void Resize(Int16 dh, Int16 dv);

    void Enable();
    void Disable();
    bool IsEnabled() const;

    // Adds `observer` to the item (a second Attach does nothing). Not owned by the item. Which
    // notifications it receives depends on the observer's kind and the item's: a ButtonItemObserver hears a
    // button's clicks, a ListBoxObserver a list's double clicks.
    void Attach(ItemObserver& observer);
    void Detach(ItemObserver& observer);

protected:
    Item(const Panel& panel, Int16 item);
};

// The text of an item that shows one: a button's label, a static text, the contents of a text edit.
class ItemTextProperty {
public:
    virtual ~ItemTextProperty();

    // Empty for an item bound to nothing.
    GS::UniString GetText() const;
    void SetText(const GS::UniString& text);

protected:
    ItemTextProperty();
};

class Button : public Item, public ItemTextProperty {
public:
    Button(const Panel& panel, Int16 item);
    ~Button() override;
};

class LeftText : public Item, public ItemTextProperty {
public:
    LeftText(const Panel& panel, Int16 item);
    ~LeftText() override;
};

class TextEdit : public Item, public ItemTextProperty {
public:
    TextEdit(const Panel& panel, Int16 item);
    ~TextEdit() override;
};

} // namespace DG
