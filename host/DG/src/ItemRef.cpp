/*
 * Lets the host act on a panel's items as a user would and read what they hold. An ItemRef keeps
 * only numbers and label texts and looks the live state up again in each call, so it may outlast
 * the item it names. User actions go through ReachForUser, which checks and counts them before
 * anything changes; readings go through Read, which does not ask whether the user could act.
 * Clicks and double-clicks are passed to the panel, while selecting, typing and scrolling write
 * the item's state directly.
 */
#include "Describe.hpp"
#include "ModelOf.hpp"
#include "Registry.hpp"
#include "UserAccess.hpp"

#include <DG/Driver.hpp>
#include <DG/WindowModel.hpp>

namespace DG::Driver {

namespace {

// Both references point into live state, so a Target serves the one action it was fetched for and
// must not be kept.
struct Target {
    detail::PanelState& panel;
    detail::ItemState& item;
};

// What the user does, as the refusals say it: "select" in a window, "select in" an item.
struct Action {
    const char* inWindow;
    const char* onItem;
};

// Finds the item and checks that the user may act on it as an item of `kind`.
Target ReachForUser(Int64 window, const std::string& windowLabel, Int16 number, const std::string& missing,
                    ItemKind kind, Action action) {
    // The order decides which refusal is reported: first the window, then acting in it, then the
    // item, then its kind and use. The count comes last, so an action refused by these checks is
    // not counted.
    detail::PanelState& panel = detail::ReachPanel(window, windowLabel);
    detail::CheckCanAct(panel, action.inWindow);
    detail::ItemState& item = detail::ReachItem(panel, number, missing);
    detail::CheckCanUse(item, kind, action.onItem);
    detail::Registry::Get().CountUserAction();
    return {panel, item};
}

} // namespace

ItemRef::ItemRef(Int64 window, std::string windowLabel, Int16 number, std::string missing)
    : window(window), windowLabel(std::move(windowLabel)), number(number), missing(std::move(missing)) {}

bool ItemRef::Exists() const {
    detail::WindowState* found = detail::Registry::Get().Find(window);
    // An alert's state is not a PanelState, so this test must come before the static_cast below.
    // An unknown window gives false here, where the other readings go through ReachPanel.
    if (found == nullptr || found->Kind() == WindowKind::Alert)
        return false;
    return static_cast<detail::PanelState*>(found)->FindItem(number) != nullptr;
}

namespace {

detail::ItemState& Read(Int64 window, const std::string& windowLabel, Int16 number,
                        const std::string& missing) {
    return detail::ReachItem(detail::ReachPanel(window, windowLabel), number, missing);
}

} // namespace

ItemKind ItemRef::Kind() const {
    return Read(window, windowLabel, number, missing).Kind();
}

void ItemRef::Click() const {
    const Target target =
        ReachForUser(window, windowLabel, number, missing, ItemKind::Button, {"click", "click"});
    // The click runs the module's notifications, which can end the panel. Nothing may touch the
    // target after this call.
    target.panel.UserClick(target.item);
}

void ItemRef::Select(Int16 row) const {
    const Target target =
        ReachForUser(window, windowLabel, number, missing, ItemKind::List, {"select", "select in"});
    detail::CheckRow(target.item, row, "select");
    // Written straight into the list's state, so no observer is told of it.
    target.item.list.selected = row;
}

void ItemRef::DoubleClick(Int16 row) const {
    const Target target = ReachForUser(window, windowLabel, number, missing, ItemKind::List,
                                       {"double-click", "double-click in"});
    detail::CheckRow(target.item, row, "double-click");
    target.panel.UserDoubleClick(target.item, row);
}

void ItemRef::TypeText(const std::string& utf8) const {
    const Target target =
        ReachForUser(window, windowLabel, number, missing, ItemKind::Edit, {"type", "type into"});
    target.item.TakeTypedText(GS::UniString::FromUtf8(utf8.data(), utf8.size()));
    // The focus moves only once the text has been taken, so an exception while converting or
    // storing it leaves the focus where it was.
    target.panel.focus = target.item.Number();
}

void ItemRef::ScrollTo(Int16 row) const {
    const Target target =
        ReachForUser(window, windowLabel, number, missing, ItemKind::List, {"scroll", "scroll"});
    detail::CheckRow(target.item, row, "scroll to");
    // The row becomes the first visible one as it stands, without regard to how many rows fit
    // below it.
    target.item.list.scrollTop = row;
}

std::string ItemRef::Text() const {
    const detail::ItemState& item = Read(window, windowLabel, number, missing);
    // A list gives an empty string here instead of a refusal.
    return item.ShowsText() ? item.text.ToUtf8() : std::string();
}

// The return type is the namespace's Rect; within the class the same name means this method.
Rect ItemRef::Rect() const {
    return Read(window, windowLabel, number, missing).rect;
}

bool ItemRef::IsEnabled() const {
    return Read(window, windowLabel, number, missing).enabled;
}

namespace {

// Refuses an item that is no list, with `reading` naming what was wanted. The result refers to the
// item's own list, so it holds only as long as the item does.
const detail::ListState& ReadList(const detail::ItemState& item, const std::string& reading) {
    detail::CheckIsList(item, reading);
    return item.list;
}

std::size_t FieldIndex(const detail::ItemState& item, Int16 field, const std::string& reading) {
    // Turns a field number counted from 1 into an index from 0. With 3 fields, 3 gives 2, while 0
    // and 4 are refused; without the first test, 0 would pass and wrap round to a huge index.
    if (field < 1 || std::size_t(field) > item.list.fields.size())
        throw Refused("cannot read the " + reading + " of tab field " + std::to_string(field) + " of " +
                      detail::ItemName(item) + ": it has " + std::to_string(item.list.fields.size()) +
                      " tab fields");
    return std::size_t(field) - 1;
}

} // namespace

std::vector<std::string> ItemRef::Rows() const {
    std::vector<std::string> rows;
    // Gives the first field of each row, which every Row has whatever its size; RowFields gives
    // them all.
    for (const detail::Row& row : ReadList(Read(window, windowLabel, number, missing), "rows").rows)
        rows.push_back(row.front().ToUtf8());
    return rows;
}

std::vector<std::vector<std::string>> ItemRef::RowFields() const {
    std::vector<std::vector<std::string>> rows;
    for (const detail::Row& row : ReadList(Read(window, windowLabel, number, missing), "rows").rows) {
        std::vector<std::string>& fields = rows.emplace_back();
        for (const GS::UniString& field : row)
            fields.push_back(field.ToUtf8());
    }
    return rows;
}

Int16 ItemRef::Selected() const {
    return ReadList(Read(window, windowLabel, number, missing), "selection").selected;
}

Int16 ItemRef::TabFieldCount() const {
    return Int16(ReadList(Read(window, windowLabel, number, missing), "tab fields").fields.size());
}

std::string ItemRef::HeaderText(Int16 headerItem) const {
    const detail::ItemState& item = Read(window, windowLabel, number, missing);
    // Called for its check alone. It must come before FieldIndex, so that an item of another kind
    // is refused as no list and not for its field number.
    ReadList(item, "header");
    // FieldIndex checks against the layout fields, yet the result indexes the header. That works
    // because both start with one entry and SetTabFieldCount resizes them together.
    return item.list.header[FieldIndex(item, headerItem, "header text")].text.ToUtf8();
}

Int16 ItemRef::HeaderSize(Int16 headerItem) const {
    const detail::ItemState& item = Read(window, windowLabel, number, missing);
    ReadList(item, "header");
    return item.list.header[FieldIndex(item, headerItem, "header size")].size;
}

TabField ItemRef::TabFieldProperties(Int16 tabIndex) const {
    const detail::ItemState& item = Read(window, windowLabel, number, missing);
    ReadList(item, "tab fields");
    return item.list.fields[FieldIndex(item, tabIndex, "layout")];
}

Int16 ItemRef::ScrollTop() const {
    return ReadList(Read(window, windowLabel, number, missing), "scroll position").scrollTop;
}

int ItemRef::CallCount(const char* operation) const {
    // A null operation is looked up as an empty name, since a std::string must not be made from a
    // null pointer.
    return Read(window, windowLabel, number, missing).CallCount(operation != nullptr ? operation : "");
}

void ItemRef::ResetCallCounts() const {
    // Const covers only this reference; the counters cleared belong to the item.
    Read(window, windowLabel, number, missing).ResetCallCounts();
}

ItemModel ItemRef::Model() const {
    return detail::ItemModelOf(Read(window, windowLabel, number, missing));
}

std::vector<std::string> ItemRef::ListCalls(UInt64 since) const {
    const detail::ItemState& item = Read(window, windowLabel, number, missing);
    detail::CheckIsList(item, "call log");
    // Call numbers come from the registry and not from the list, so one list's numbers can have
    // gaps. The item keeps its latest MaxLoggedCalls calls, so a very old `since` may not bring
    // back everything.
    return item.LoggedCalls(since);
}

void FailNthAppendItem(UInt64 nth) {
    // The registry keeps the count and is not told which list is appending, so appends to all
    // lists share it.
    detail::Registry::Get().FailNthAppendItem(nth);
}

void SetListCallLogging(bool on) {
    // ListBox asks for this setting at each change, so a switch takes effect from the next call.
    detail::Registry::Get().SetListCallLogging(on);
}

UInt64 ListCallMark() {
    return detail::Registry::Get().LoggedCallMark();
}

std::string ItemRef::Describe() const {
    // The qualification is needed: a plain Describe would find this method, which takes no
    // argument.
    return Driver::Describe(Model());
}

} // namespace DG::Driver
