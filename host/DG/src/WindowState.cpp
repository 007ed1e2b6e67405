/*
 * Handles a window's membership in the registry. Join and Leave may be repeated without harm,
 * because a serial of 0 records that the window is not listed, and the destructor leaves so the
 * registry keeps no dangling pointer.
 */
#include "WindowState.hpp"

#include "Registry.hpp"

namespace DG::detail {

WindowState::WindowState(Driver::WindowKind kind, Int16 id, std::string title)
    : kind(kind), id(id), title(std::move(title)) {}

WindowState::~WindowState() {
    Leave();
}

void WindowState::Join() {
    if (serial == 0)
        serial = Registry::Get().Add(*this);
}

void WindowState::Leave() noexcept {
    if (serial != 0)
        Registry::Get().Remove(*this);
    serial = 0;
}

std::string WindowState::Name() const {
    const char* const kindName = kind == Driver::WindowKind::Modal ? "modal dialog" : Driver::KindName(kind);
    return std::string(kindName) + " " + std::to_string(id) + " \"" + title + "\"";
}

} // namespace DG::detail
