/*
 * Creates the PanelState behind a panel and passes the panel's calls on to it. The resource is
 * loaded while that state is constructed, so a Panel object exists even when loading failed, and
 * then gives 0 as its id and reference.
 */
#include "PanelState.hpp"

namespace DG {

namespace {

Driver::WindowKind WindowKindOf(bool palette) {
    return palette ? Driver::WindowKind::Palette : Driver::WindowKind::Modal;
}

} // namespace

// The state receives `*this` while the panel is still being constructed, so its constructor may
// keep the reference but not rely on derived classes.
Panel::Panel(GSResModule resModule, Int16 resId, GSResModule /*dialogResModule*/, Kind kind)
    : state(std::make_unique<detail::PanelState>(*this, WindowKindOf(kind == Kind::Palette), resModule,
                                                 resId)) {}

Panel::~Panel() = default;

Int16 Panel::GetId() const {
    return state->IsLoaded() ? state->Id() : Int16(0);
}

Int64 Panel::GetReference() const {
    return state->IsLoaded() ? state->Serial() : 0;
}

void Panel::Attach(PanelObserver& observer) {
    state->Attach(observer);
}

void Panel::Detach(PanelObserver& observer) {
    state->Detach(observer);
}

void Panel::DisableItems() {
    state->SetAllItemsEnabled(false);
}

// Sets every item, including those that were disabled before DisableItems was called.
void Panel::EnableItems() {
    state->SetAllItemsEnabled(true);
}

Dialog::Dialog(GSResModule resModule, Int16 resId, GSResModule dialogResModule, Kind kind)
    : Panel(resModule, resId, dialogResModule, kind) {}

Dialog::~Dialog() = default;

// Moves and resizes are held back from here until the outermost matching end.
void Dialog::BeginMoveResizeItems() {
    detail::Access::State(*this).BeginMoveResize();
}

void Dialog::EndMoveResizeItems() {
    detail::Access::State(*this).EndMoveResize();
}

} // namespace DG
