#include "PaletteControl.hpp"

#include "AddOnMain.hpp"
#include "Boundaries.hpp"
#include "LayerManagerPalette.hpp"

namespace {

// Whether the palette was shown when the host last hid it (Dismiss, Suspend): Resume brings it back then.
bool showOnRestore = false;

void HideRememberingVisibility(LayerManagerPalette& palette) {
    showOnRestore = palette.IsVisible();
    if (showOnRestore)
        palette.Hide();
}

void ReactToMessage(LayerManagerPalette& palette, API_PaletteMessageID message, UInt8* result) {
    switch (message) {
    case API_PaletteMessage_Dismiss:
        showOnRestore = palette.IsVisible();
        palette.HideUnchecked();
        break;
    case API_PaletteMessage_Suspend:
        HideRememberingVisibility(palette);
        break;
    case API_PaletteMessage_Resume:
        if (showOnRestore)
            palette.ShowIfHidden();
        break;
    case API_PaletteMessage_Busy:
        palette.DisableItems();
        break;
    case API_PaletteMessage_Idle:
        palette.EnableItems();
        break;
    case API_PaletteMessage_Present:
        showOnRestore = true;
        palette.ShowChecked();
        break;
    case API_PaletteMessage_QueryVisibility:
        if (result != nullptr)
            *result = palette.IsVisible() ? 1 : 0;
        break;
    default:
        break;
    }
}

} // namespace

GSErrCode PaletteControlCallback(Int32 referenceID, API_PaletteMessageID message, UInt8* result) noexcept {
    if (referenceID != PaletteReferenceId)
        return NoError;
    // A palette that cannot be built is not visible either: the host gets its answer in any case.
    if (message == API_PaletteMessage_QueryVisibility && result != nullptr)
        *result = 0;
    // Any message creates the palette object, whatever its code.
    RunHostReaction([message, result] { ReactToMessage(GetLayerManagerPalette(), message, result); });
    return NoError;
}
