// What the toolkit tells observers. Events are values the toolkit makes for the duration of one
// notification; the pointers they hold are valid during that notification only.
#pragma once

#include <GSRoot/Definitions.hpp>

namespace DG {

class Panel;
class ItemBase;
class ListBox;

class PanelEvent {
public:
    explicit PanelEvent(Panel* source) : source(source) {}
    Panel* GetSource() const { return source; }

private:
    Panel* source;
};

// The panel opened: a modal dialog's Invoke began, or a palette was shown for the first time.
class PanelOpenEvent : public PanelEvent {
public:
    using PanelEvent::PanelEvent;
};

// Someone asks the panel to close.
class PanelCloseRequestEvent : public PanelEvent {
public:
    PanelCloseRequestEvent(Panel* source, bool accepted) : PanelEvent(source), accepted(accepted) {}
    // True when the request was posted with the response Accept (a dialog's OK); false for a cancel, the
    // window's close box, or a dialog the toolkit closes because the user has no action left.
    bool IsAccepted() const { return accepted; }

private:
    bool accepted;
};

// The user resized the window by the given changes (both may be 0).
class PanelResizeEvent : public PanelEvent {
public:
    PanelResizeEvent(Panel* source, Int16 horizontalChange, Int16 verticalChange)
        : PanelEvent(source), horizontalChange(horizontalChange), verticalChange(verticalChange) {}
    Int16 GetHorizontalChange() const { return horizontalChange; }
    Int16 GetVerticalChange() const { return verticalChange; }

private:
    Int16 horizontalChange;
    Int16 verticalChange;
};

class ButtonClickEvent {
public:
    explicit ButtonClickEvent(ItemBase* source) : source(source) {}
    // An object bound to the clicked button; GetId() gives its number.
    ItemBase* GetSource() const { return source; }

private:
    ItemBase* source;
};

class ListBoxEventProperty {
public:
    explicit ListBoxEventProperty(Int16 listItem) : listItem(listItem) {}
    // The row the event concerns, from 1.
    Int16 GetListItem() const { return listItem; }

private:
    Int16 listItem;
};

class ListBoxDoubleClickEvent : public ListBoxEventProperty {
public:
    ListBoxDoubleClickEvent(ListBox* source, Int16 listItem)
        : ListBoxEventProperty(listItem), source(source) {}
    ListBox* GetSource() const { return source; }

private:
    ListBox* source;
};

} // namespace DG
