/*
 * Turns a dialog resource into a parsed template for a window, or into a sentence saying why that
 * is impossible. LoadDialog looks the resource up, parses it, checks its size and then its kind,
 * and the first step that fails decides the reason. A result holds either a template and an empty
 * failure or no template and a reason, so testing the template is enough.
 */
#include "DialogLoader.hpp"

#include <RS/RS.hpp>

namespace DG::detail {

namespace {

RS::DialogKind ResourceKindOf(Driver::WindowKind kind) {
    // Every kind but Palette counts as Modal here, Alert included.
    return kind == Driver::WindowKind::Palette ? RS::DialogKind::Palette : RS::DialogKind::Modal;
}

const char* Describe(RS::DialogKind kind) {
    return kind == RS::DialogKind::Palette ? "a palette" : "a modal dialog";
}

} // namespace

LoadedDialog LoadDialog(GSResModule module, Int16 resId, Driver::WindowKind kind) {
    const std::string what = "dialog resource " + std::to_string(resId);
    const void* data = nullptr;
    std::size_t size = 0;
    if (!RSGetResource(module, RS::DialogType, resId, ResourceLanguage, &data, &size))
        return {resId, std::nullopt, what + " not found in resource module " + std::to_string(module)};
    std::optional<RS::DialogTemplate> dialog = RS::ParseDialogResource(data, size);
    if (!dialog)
        return {resId, std::nullopt, what + " is malformed"};
    // A side equal to the limit still passes. A dialog that is both too large and of the wrong
    // kind is reported for its size.
    if (dialog->width > Driver::MaxWindowSide || dialog->height > Driver::MaxWindowSide)
        return {resId, std::nullopt,
                what + " is " + std::to_string(dialog->width) + " x " + std::to_string(dialog->height) +
                    " dialog units, larger than the toolkit lays out (" +
                    std::to_string(Driver::MaxWindowSide) + " a side at most)"};
    const RS::DialogKind wanted = ResourceKindOf(kind);
    if (dialog->kind != wanted)
        return {resId, std::nullopt, what + " is " + Describe(dialog->kind) + ", not " + Describe(wanted)};
    return {resId, std::move(dialog), {}};
}

Driver::ItemKind ToItemKind(RS::ItemKind kind) {
    switch (kind) {
    case RS::ItemKind::PushButton:
        return Driver::ItemKind::Button;
    case RS::ItemKind::SingleSelListBox:
        return Driver::ItemKind::List;
    case RS::ItemKind::LeftText:
        return Driver::ItemKind::Text;
    case RS::ItemKind::TextEdit:
        return Driver::ItemKind::Edit;
    }
    // Only a value outside the enumerators gets here, and it is treated as a text.
    return Driver::ItemKind::Text;
}

} // namespace DG::detail
