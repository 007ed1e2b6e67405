// Modeless windows: the palette, which stays on screen while the user works elsewhere.
//
// Threads: the host's user-interface thread only (see <DG/Panel.hpp>).
//
// A palette is created hidden. The user can act in it only while it is visible, no modal window is open,
// and its owner has turned event processing on (BeginEventProcessing). A user's close request (the window's
// close box) goes to its panel observers; if none refuses, the toolkit hides the palette if the observers
// have not already done so. The palette object itself lives on until its owner destroys it.
#pragma once

#include <DG/Dialog.hpp>

#include <GSRoot/Guid.hpp>

namespace DG {

class ModelessBase : public Dialog {
public:
    ~ModelessBase() override;

    // Brings the window up, in front of the other palettes. `refId` names the window to place it beside;
    // -32768 (the only value the toolkit knows) places it where it was. The first Show sends PanelOpened.
    // Showing a visible window only brings it to the front.
    void Show(Int16 refId = -32768);
    // Takes the window off screen; its items and observers stay as they are.
    void Hide();
    // False also when the resource failed to load.
    bool IsVisible() const;

    // While event processing is off (the initial state), the user cannot act in the window.
    void BeginEventProcessing();
    void EndEventProcessing();

protected:
    ModelessBase(GSResModule resModule, Int16 resId, GSResModule dialogResModule);
};

class Palette : public ModelessBase {
public:
    // Loads dialog `resId` (a palette resource) from `resModule`. `guid` is the palette's identity towards
    // the host, which remembers the palette's place under it.
    Palette(GSResModule resModule, Int16 resId, GSResModule dialogResModule, const GS::Guid& guid);
    ~Palette() override;

    const GS::Guid& GetGuid() const;

private:
    GS::Guid guid;
};

} // namespace DG
