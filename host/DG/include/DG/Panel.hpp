// A window of the toolkit: a modal dialog or a palette, built from a "GSDG" dialog resource of a module.
//
// Threads: the whole toolkit lives on the host's user-interface thread. Nothing in it is locked; calling it
// from any other thread is a fault of the caller.
//
// A panel owns the state of its items (rectangles, texts, enabled state, list rows). Item objects
// (<DG/Item.hpp>, <DG/ListBox.hpp>) are handles that bind to an item by its number in the resource.
//
// A panel whose resource is missing or malformed still exists, but GetId() is 0 and every call on it and on
// the items bound to it does nothing: getters return 0, empty or false. The owner tests GetId() after
// construction.
//
// Links to observers are two-way: a panel that is destroyed drops its observers, an observer that is
// destroyed leaves every panel it observed. A panel leaves the toolkit's window list in its destructor, so a
// window whose constructor fails half way leaves nothing registered.
//
// Failures: no call reports an error. Calls that store text or rows can throw GS::OutOfMemoryException
// (a std::bad_alloc) when memory runs out; the panel is then as it was before the call.
#pragma once

#include <GSRoot/Definitions.hpp>

#include <memory>

namespace DG {

class PanelObserver;

namespace detail {
class PanelState;
struct Access;
} // namespace detail

class Panel {
public:
    virtual ~Panel();

    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    // The dialog resource's id; 0 when the resource failed to load.
    Int16 GetId() const;
    // A number that names this window for as long as it exists, never reused within the process; 0 when
    // the resource failed to load.
    Int64 GetReference() const;

    // Adds `observer` to the panel's observers (a second Attach of the same observer does nothing). The
    // panel does not own it; the observer leaves by Detach or by its own destruction.
    void Attach(PanelObserver& observer);
    // Removes `observer`; one that is not attached is ignored.
    void Detach(PanelObserver& observer);

    // Disables or enables every item of the panel.
    void DisableItems();
    void EnableItems();

protected:
    enum class Kind { ModalDialog, Palette };

    // Loads dialog `resId` from `resModule`. The resource must describe a window of `kind`; a resource of the
    // other kind counts as malformed. `dialogResModule` names the module of the window's further resources
    // and is kept only.
    Panel(GSResModule resModule, Int16 resId, GSResModule dialogResModule, Kind kind);

private:
    friend struct detail::Access;

    std::unique_ptr<detail::PanelState> state; // never null; holds no items when the resource failed
};

} // namespace DG
