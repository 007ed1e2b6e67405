/*
 * Implements the item objects that a module uses as handles to a panel's items. A handle keeps the
 * panel, its state and an item number, and looks the item up again at each call, so the data
 * itself lives in the ItemState. When the lookup finds nothing, changes are dropped and queries
 * give a default such as 0, false or an empty text.
 */
#include "PanelState.hpp"

namespace DG {

ItemBase::ItemBase(const Panel& panel, Int16 item)
    : panel(const_cast<Panel*>(&panel)), host(&detail::Access::State(panel)), number(item) {
    // Makes this object known to the panel's state; the destructor undoes it, so the two calls
    // must stay paired.
    host->Bind(*this);
}

ItemBase::~ItemBase() {
    // The host pointer may be null by now, and then there is nothing to unbind from.
    if (host != nullptr)
        host->Unbind(*this);
}

Int16 ItemBase::GetId() const {
    return GetState() != nullptr ? number : Int16(0);
}

Panel* ItemBase::GetPanel() const {
    return panel;
}

// The result is not cached, so a handle does not hold on to an ItemState between calls.
detail::ItemState* ItemBase::GetState() const {
    return host != nullptr ? host->FindItem(number) : nullptr;
}

Item::Item(const Panel& panel, Int16 item) : ItemBase(panel, item) {}

Item::~Item() = default;

void Item::Move(Int16 dh, Int16 dv) {
    if (detail::ItemState* state = GetState()) {
        // The call is counted before the move, whatever the move then does; a call without an item
        // behind it is not counted.
        state->Count("Move");
        state->Panel().MoveItem(*state, dh, dv);
    }
}

void Item::Resize(Int16 dh, Int16 dv) {
    if (detail::ItemState* state = GetState()) {
        state->Count("Resize");
        state->Panel().ResizeItem(*state, dh, dv);
    }
}

void Item::Enable() {
    if (detail::ItemState* state = GetState()) {
        state->Count("Enable");
        state->enabled = true;
    }
}

void Item::Disable() {
    if (detail::ItemState* state = GetState()) {
        state->Count("Disable");
        state->enabled = false;
    }
}

bool Item::IsEnabled() const {
    detail::ItemState* state = GetState();
    if (state == nullptr)
        return false;
    state->Count("IsEnabled");
    return state->enabled;
}

void Item::Attach(ItemObserver& observer) {
    if (detail::ItemState* state = GetState())
        state->Attach(observer);
}

void Item::Detach(ItemObserver& observer) {
    if (detail::ItemState* state = GetState())
        state->Detach(observer);
}

ItemTextProperty::ItemTextProperty() = default;

ItemTextProperty::~ItemTextProperty() = default;

namespace {

// The text item behind a text property: the property is always mixed into an item class.
detail::ItemState* TextStateOf(const ItemTextProperty& property) {
    // The property and Item are separate bases of one object, so only a dynamic_cast can cross
    // from one to the other; it gives null when the object is no Item.
    const auto* item = dynamic_cast<const Item*>(&property);
    if (item == nullptr)
        return nullptr;
    detail::ItemState* state = detail::ItemAccess::State(*item);
    // A list is refused here, which makes GetText return an empty text and SetText do nothing for
    // it.
    return state != nullptr && state->ShowsText() ? state : nullptr;
}

} // namespace

GS::UniString ItemTextProperty::GetText() const {
    detail::ItemState* state = TextStateOf(*this);
    if (state == nullptr)
        return GS::UniString();
    state->Count("GetText");
    return state->text;
}

void ItemTextProperty::SetText(const GS::UniString& text) {
    if (detail::ItemState* state = TextStateOf(*this)) {
        state->Count("SetText");
        state->text = text;
    }
}

Button::Button(const Panel& panel, Int16 item) : Item(panel, item) {}
Button::~Button() = default;

LeftText::LeftText(const Panel& panel, Int16 item) : Item(panel, item) {}
LeftText::~LeftText() = default;

TextEdit::TextEdit(const Panel& panel, Int16 item) : Item(panel, item) {}
TextEdit::~TextEdit() = default;

} // namespace DG
