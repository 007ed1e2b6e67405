// What a window looks like right now, as plain data: the one model of a window that the host's views draw
// (the text view below, the picture view of <DG/Picture.hpp>, a web page).
//
// Host side only; a module never includes this header.
//
// Threads: WindowRef::Model() reads the toolkit's live state on the host's user-interface thread. The model
// is a value: it owns all it holds, shares nothing with the toolkit, and any thread may read, copy or draw
// it.
//
// Stability: the members below are part of the toolkit's interface to the host. New members may be added at
// the end of a struct with a default that keeps the old meaning; none is renamed, removed or reordered.
// Texts are UTF-8. Positions and sizes are in dialog units, the origin at the top left of the window's
// client area (below the title bar), y growing downwards.
#pragma once

#include <DG/Driver.hpp>

#include <GSRoot/Definitions.hpp>

#include <string>
#include <vector>

namespace DG::Driver {

// How the host frames the window: a palette's slim tool frame, a modal dialog's frame, an alert box's.
enum class FrameKind { Palette, ModalDialog, Alert };

// The icon an alert shows. The toolkit takes it from the alert resource's 16-bit type field: 1 information,
// 2 warning; every other value, 0xFFFF among them (what the module's own alerts hold), is an error.
enum class AlertType { Error, Warning, Information };

// "palette", "modal dialog", "alert"; "error", "warning", "information".
const char* KindName(FrameKind kind);
const char* KindName(AlertType type);

// The font an item's text is drawn in; `size` is the em size in dialog units.
struct Font {
    std::string family = "DejaVu Sans";
    Int16 size = 11;
    bool bold = false;
    bool operator==(const Font&) const = default;
};

struct HeaderField {
    std::string text;
    Int16 size = 0; // width in dialog units
    bool operator==(const HeaderField&) const = default;
};

struct ListModel {
    std::vector<HeaderField> header;            // one per tab field
    std::vector<TabField> tabFields;            // one per tab field
    std::vector<std::vector<std::string>> rows; // every row's fields, one per tab field
    Int16 selected = 0;                         // the selected row, from 1; 0 none
    Int16 scrollTop = 1;                        // the first visible row; 1 for an empty list
    Int16 headerHeight = 21;                    // from the list's resource
    Int16 rowHeight = 21;                       // from the list's resource
    bool operator==(const ListModel&) const = default;
};

struct ItemModel {
    Int16 number = 0; // the item's number in the resource
    ItemKind kind = ItemKind::Text;
    Rect rect;
    std::string text; // a button's label, a static text, an edit's contents; "" for a list
    Font font;
    bool enabled = true;
    bool focused = false; // an edit that has the keyboard focus of its window
    ListModel list;       // lists only
    bool operator==(const ItemModel&) const = default;
};

struct AlertButton {
    int number = 1; // 1 to 3, as Acknowledge names it
    std::string text;
    bool operator==(const AlertButton&) const = default;
};

struct AlertModel {
    AlertType type = AlertType::Error;
    std::string mainText; // the parameters filled in, as the user sees them
    std::string detailText;
    std::vector<AlertButton> buttons; // only those the alert has, by number
    Font mainFont{"DejaVu Sans", 11, true};
    Font detailFont{"DejaVu Sans", 11, false};
    bool operator==(const AlertModel&) const = default;
};

struct WindowModel {
    WindowKind kind = WindowKind::Modal;
    Int16 id = 0; // the dialog resource's id, or the alert's
    std::string title;
    // The client area's size. An alert's layout is the picture's to choose: its size here is 0 x 0.
    Driver::Size size;
    FrameKind frame = FrameKind::ModalDialog;
    bool visible = false;        // a palette shown, a modal dialog running, an alert up
    bool eventProcessing = true; // palettes may turn it off; always true for the others
    bool front = false;          // the window the user acts in (WindowRef::Front)
    bool growsHorizontally = false;
    bool growsVertically = false;
    std::vector<ItemModel> items; // in resource order; none for an alert
    AlertModel alert;             // alerts only
    bool operator==(const WindowModel&) const = default;
};

// The text view of a window (WindowRef::Describe) and of one of its items (ItemRef::Describe); see
// docs/toolkit.md for the layout. Every line ends in a line break.
std::string Describe(const WindowModel& window);
std::string Describe(const ItemModel& item);

} // namespace DG::Driver
