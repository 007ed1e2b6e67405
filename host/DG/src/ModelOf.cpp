/*
 * Copies the state of windows and their items into the models the driver gives out, with item text
 * turned into UTF-8. A panel's model is built item by item through ItemModelOf, which adds rows
 * and header for a list; an alert fills in its texts and buttons instead.
 */
#include "ModelOf.hpp"

#include "AlertState.hpp"
#include "PanelState.hpp"
#include "Registry.hpp"

namespace DG::detail {

namespace {

Driver::ListModel ListModelOf(const ListState& list) {
    Driver::ListModel model;
    for (const HeaderField& field : list.header)
        model.header.push_back({field.text.ToUtf8(), field.size});
    model.tabFields = list.fields;
    for (const Row& row : list.rows) {
        std::vector<std::string>& fields = model.rows.emplace_back();
        for (const GS::UniString& field : row)
            fields.push_back(field.ToUtf8());
    }
    model.selected = list.selected;
    model.scrollTop = list.scrollTop;
    model.headerHeight = list.headerHeight;
    model.rowHeight = list.rowHeight;
    return model;
}

// Compares addresses with the registry's one front window, so no two windows are in front at once.
bool IsFront(const WindowState& window) {
    return Registry::Get().Front() == &window;
}

} // namespace

Driver::ItemModel ItemModelOf(const ItemState& item) {
    Driver::ItemModel model;
    model.number = item.Number();
    model.kind = item.Kind();
    model.rect = item.rect;
    model.enabled = item.enabled;
    // A list is described by its rows, any other item by its text, so just one of the two is
    // filled in.
    if (item.IsList())
        model.list = ListModelOf(item.list);
    else
        model.text = item.text.ToUtf8();
    // Only edit fields are marked, by the stored `focus`; a list or button reached with Tab is
    // not.
    model.focused = item.Kind() == Driver::ItemKind::Edit && item.Panel().focus == item.Number();
    return model;
}

Driver::WindowModel PanelState::Model() const {
    Driver::WindowModel model;
    model.kind = Kind();
    model.id = Id();
    model.title = Title();
    model.size = size;
    model.frame =
        Kind() == Driver::WindowKind::Palette ? Driver::FrameKind::Palette : Driver::FrameKind::ModalDialog;
    model.visible = IsOpen();
    // The flag matters for palettes only; a modal dialog is reported as processing events whatever
    // it holds.
    model.eventProcessing = Kind() != Driver::WindowKind::Palette || eventProcessing;
    model.front = IsFront(*this);
    model.growsHorizontally = growsHorizontally;
    model.growsVertically = growsVertically;
    for (const std::unique_ptr<ItemState>& item : items)
        model.items.push_back(ItemModelOf(*item));
    return model;
}

Driver::WindowModel AlertState::Model() const {
    Driver::WindowModel model;
    model.kind = Driver::WindowKind::Alert;
    model.id = Id();
    model.title = Title();
    model.frame = Driver::FrameKind::Alert;
    model.visible = IsOpen();
    model.front = IsFront(*this);
    model.alert.type = type;
    model.alert.mainText = view.mainText;
    model.alert.detailText = view.detailText;
    for (int button = 1; button <= int(view.buttons.size()); ++button) {
        // A button that is absent leaves a gap in the numbers: if button 2 of three is absent, the
        // model lists 1 and 3.
        if (HasButton(button))
            model.alert.buttons.push_back({button, view.buttons[std::size_t(button) - 1]});
    }
    return model;
}

} // namespace DG::detail
