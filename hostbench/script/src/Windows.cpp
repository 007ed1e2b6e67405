#include "Windows.hpp"

#include "Script/Lexer.hpp"

namespace Script {

DG::Driver::WindowRef TargetWindow(const Command& command) {
    const Arg* in = command.Option("in");
    if (in == nullptr)
        return DG::Driver::WindowRef::Front();
    return in->IsNumber() ? DG::Driver::WindowRef::ById(static_cast<Int16>(in->number))
                          : DG::Driver::WindowRef::ByTitle(in->text);
}

std::string WindowName(const DG::Driver::WindowRef& window) {
    if (!window.Exists())
        return "no window";
    return std::string(DG::Driver::KindName(window.Kind())) + " " + std::to_string(window.Id()) + " " +
           Quote(window.Title());
}

DG::Driver::ItemRef FindItem(const DG::Driver::WindowRef& window, const Arg& item) {
    return item.IsNumber() ? window.Item(static_cast<Int16>(item.number)) : window.ItemByText(item.text);
}

Int16 FindRow(const DG::Driver::WindowRef& window, const Arg& row) {
    if (row.IsNumber())
        return static_cast<Int16>(row.number);
    const std::vector<std::string> rows = window.List().Rows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i] == row.text)
            return static_cast<Int16>(i + 1);
    throw DG::Driver::Refused("no row " + Quote(row.text) + " in the list of " + WindowName(window));
}

} // namespace Script
