#include "PaletteControl.hpp"

#include "AddOnMain.hpp"
#include "Boundaries.hpp"
#include "LayerManagerPalette.hpp"
#include "ResourceIds.hpp"

namespace {

// Whether the palette was shown when the host last hid it for a while: message 3 brings it back then.
bool showOnRestore = false;

enum class PaletteMessage : API_PaletteMessageID {
    HideAndUncheck = 1,
    HideForNow = 2,
    Restore = 3,
    DisableItems = 4,
    EnableItems = 5,
    ShowAndCheck = 6,
    ReportVisibility = 7,
};

void ShowIfHidden(LayerManagerPalette& palette) {
    if (!palette.IsVisible())
        palette.Show(PaletteShowReference);
}

void HideRememberingVisibility(LayerManagerPalette& palette) {
    showOnRestore = palette.IsVisible();
    if (showOnRestore)
        palette.Hide();
}

void ReactToMessage(LayerManagerPalette& palette, API_PaletteMessageID message, UInt8* result) {
    switch (static_cast<PaletteMessage>(message)) {
    case PaletteMessage::HideAndUncheck:
        HostSetMenuItemFlags(PaletteMenuItem, PaletteMenuHidden);
        HideRememberingVisibility(palette);
        break;
    case PaletteMessage::HideForNow:
        HideRememberingVisibility(palette);
        break;
    case PaletteMessage::Restore:
        if (showOnRestore)
            ShowIfHidden(palette);
        break;
    case PaletteMessage::DisableItems:
        palette.DisableItems();
        break;
    case PaletteMessage::EnableItems:
        palette.EnableItems();
        break;
    case PaletteMessage::ShowAndCheck:
        HostSetMenuItemFlags(PaletteMenuItem, PaletteMenuShown);
        showOnRestore = true;
        ShowIfHidden(palette);
        break;
    case PaletteMessage::ReportVisibility:
        if (result != nullptr)
            *result = palette.IsVisible() ? 1 : 0;
        break;
    default:
        break;
    }
}

} // namespace

GSErrCode PaletteControlCallback(Int32 referenceID, API_PaletteMessageID message, UInt8* result) {
    if (referenceID != PaletteReferenceId)
        return NoError;
    // A palette that cannot be built is not visible either: the host gets its answer in any case.
    if (message == static_cast<API_PaletteMessageID>(PaletteMessage::ReportVisibility) && result != nullptr)
        *result = 0;
    // Any message creates the palette object, whatever its code.
    RunHostReaction([message, result] { ReactToMessage(GetLayerManagerPalette(), message, result); });
    return NoError;
}
