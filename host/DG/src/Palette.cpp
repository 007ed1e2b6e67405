/*
 * Passes a palette's calls on to its PanelState, which keeps whether it is visible and whether it
 * processes events; the guid stays in the Palette itself.
 */
#include "PanelState.hpp"

#include <DG/Palette.hpp>

namespace DG {

ModelessBase::ModelessBase(GSResModule resModule, Int16 resId, GSResModule dialogResModule)
    : Dialog(resModule, resId, dialogResModule, Kind::Palette) {}

ModelessBase::~ModelessBase() = default;

// Calling this on a palette already shown still stores the new `refId` and gives it a new front
// stamp, but the listener is not told again.
void ModelessBase::Show(Int16 refId) {
    detail::Access::State(*this).Show(refId);
}

void ModelessBase::Hide() {
    detail::Access::State(*this).Hide();
}

bool ModelessBase::IsVisible() const {
    return detail::Access::State(*this).IsVisible();
}

void ModelessBase::BeginEventProcessing() {
    detail::Access::State(*this).SetEventProcessing(true);
}

void ModelessBase::EndEventProcessing() {
    detail::Access::State(*this).SetEventProcessing(false);
}

Palette::Palette(GSResModule resModule, Int16 resId, GSResModule dialogResModule, const GS::Guid& guid)
    : ModelessBase(resModule, resId, dialogResModule), guid(guid) {}

Palette::~Palette() = default;

const GS::Guid& Palette::GetGuid() const {
    return guid;
}

} // namespace DG
