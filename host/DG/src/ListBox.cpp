/*
 * Carries out a module's list box calls on the ItemState behind the object. Each operation first
 * goes through CountedList, which counts it and gives null when there is no list to work on;
 * operations that change the list then log their arguments, and only after that are the arguments
 * checked. A row or field out of range is thus counted and logged but changes nothing. Rows and
 * fields arrive counted from 1 and are turned into indexes from 0 at the point of access.
 */
#include "PanelState.hpp"
#include "Registry.hpp"

#include <GSRoot/MemoryManager.hpp>

#include <algorithm>
#include <limits>

namespace DG {

namespace {

// Counts the call and returns the list behind `list`, or null when it is bound to no list.
detail::ItemState* CountedList(const ListBox& list, const char* operation) {
    detail::ItemState* state = detail::ItemAccess::State(list);
    if (state == nullptr || !state->IsList())
        return nullptr;
    // Count keeps the pointer itself, so `operation` must live as long as the item; the callers
    // here pass string literals.
    state->Count(operation);
    return state;
}

// Logs a change the module made, when the host has the log on; `describe` makes its text only then.
template <class Describe>
void Log(detail::ItemState* state, Describe&& describe) {
    // A null state is accepted, which lets callers log before their own null test. The text is
    // made at once, so a lambda may capture the arguments by reference.
    if (state != nullptr && detail::Registry::Get().ListCallLogging())
        state->LogCall(describe());
}

std::string Args(std::initializer_list<std::string> args) {
    std::string text;
    // Two arguments "2" and "5" become "(2, 5)", and no arguments become "()". Empty text marks
    // the first argument, which therefore gets no comma.
    for (const std::string& arg : args)
        text += (text.empty() ? "" : ", ") + arg;
    return "(" + text + ")";
}

std::string Quoted(const GS::UniString& text) {
    return "\"" + text.ToUtf8() + "\"";
}

std::string Flag(bool on) {
    return on ? "true" : "false";
}

bool IsRow(const detail::ListState& list, Int16 row) {
    // With 3 rows, 1 to 3 pass while 0, -1 and 4 do not. The lower bound is tested first because
    // the cast would turn a negative number into a huge one.
    return row >= 1 && std::size_t(row) <= list.rows.size();
}

bool IsField(const detail::ListState& list, Int16 field) {
    return field >= 1 && std::size_t(field) <= list.fields.size();
}

} // namespace

ListBox::ListBox(const Panel& panel, Int16 item) : Item(panel, item) {}

ListBox::~ListBox() = default;

void ListBox::SetTabFieldCount(Int16 count) {
    detail::ItemState* state = CountedList(*this, "SetTabFieldCount");
    Log(state, [&] { return std::string("SetTabFieldCount") + Args({std::to_string(count)}); });
    // A row has at least one field, so a count below 1 is ignored.
    if (state == nullptr || count < 1)
        return;
    detail::ListState& list = state->list;
    const auto fields = std::size_t(count);
    // Every allocation first, so that running out of memory leaves the list as it was.
    std::vector<detail::HeaderField> header = list.header;
    std::vector<Driver::TabField> layout = list.fields;
    std::vector<detail::Row> rows = list.rows;
    // Growing adds default fields at the end and shrinking drops the last ones. Going from 3
    // fields to 2 loses each row's third text, and going back to 3 does not restore it.
    header.resize(fields);
    layout.resize(fields);
    for (detail::Row& row : rows)
        row.resize(fields);
    // Moving the vectors allocates nothing, so all three change together. Header, layout and rows
    // must keep the same field count, because one IsField test guards the access to each of them.
    list.header = std::move(header);
    list.fields = std::move(layout);
    list.rows = std::move(rows);
}

void ListBox::SetHeaderItemText(Int16 headerItem, const GS::UniString& text) {
    detail::ItemState* state = CountedList(*this, "SetHeaderItemText");
    Log(state, [&] {
        return std::string("SetHeaderItemText") + Args({std::to_string(headerItem), Quoted(text)});
    });
    if (state != nullptr && IsField(state->list, headerItem))
        state->list.header[std::size_t(headerItem) - 1].text = text;
}

void ListBox::SetHeaderItemSize(Int16 headerItem, Int16 size) {
    detail::ItemState* state = CountedList(*this, "SetHeaderItemSize");
    Log(state, [&] {
        return std::string("SetHeaderItemSize") + Args({std::to_string(headerItem), std::to_string(size)});
    });
    if (state != nullptr && IsField(state->list, headerItem))
        state->list.header[std::size_t(headerItem) - 1].size = size;
}

Int16 ListBox::GetItemWidth() const {
    detail::ItemState* state = CountedList(*this, "GetItemWidth");
    return state != nullptr ? state->rect.width : Int16(0);
}

void ListBox::SetTabFieldProperties(Int16 tabIndex, Int16 begPos, Int16 endPos, Justification justification,
                                    Truncation truncation, bool hasSeparator, bool status) {
    detail::ItemState* state = CountedList(*this, "SetTabFieldProperties");
    Log(state, [&] {
        return std::string("SetTabFieldProperties") +
               Args({std::to_string(tabIndex), std::to_string(begPos), std::to_string(endPos),
                     std::to_string(int(justification)), std::to_string(int(truncation)), Flag(hasSeparator),
                     Flag(status)});
    });
    if (state != nullptr && IsField(state->list, tabIndex))
        state->list.fields[std::size_t(tabIndex) - 1] = {begPos,     endPos,       justification,
                                                         truncation, hasSeparator, status};
}

void ListBox::AppendItem() {
    detail::ItemState* state = CountedList(*this, "AppendItem");
    Log(state, [&] { return std::string("AppendItem()"); });
    // A full list ignores the call. The casts of the row count to Int16 in the other methods rely
    // on this limit.
    if (state == nullptr || state->list.rows.size() >= std::size_t(MaxItemCount))
        return;
    // Asked only when a row would really be added, so calls on a full or unbound list do not use
    // up the host's count of appends. Throwing before the row is added leaves the list unchanged.
    if (detail::Registry::Get().AppendItemFails())
        throw GS::OutOfMemoryException();
    // The new row gets one text for each field of the list, which SetTabItemText relies on when it
    // indexes a row.
    state->list.rows.emplace_back(state->list.fields.size());
}

void ListBox::SetTabItemText(Int16 listItem, Int16 tabIndex, const GS::UniString& text) {
    detail::ItemState* state = CountedList(*this, "SetTabItemText");
    Log(state, [&] {
        return std::string("SetTabItemText") +
               Args({std::to_string(listItem), std::to_string(tabIndex), Quoted(text)});
    });
    if (state == nullptr)
        return;
    detail::ListState& list = state->list;
    // -1 stands for the last row, so a module can append a row and fill it without knowing its
    // number. In an empty list it becomes 0, which IsRow rejects.
    const Int16 row = listItem == -1 ? Int16(list.rows.size()) : listItem;
    if (IsRow(list, row) && IsField(list, tabIndex))
        list.rows[std::size_t(row) - 1][std::size_t(tabIndex) - 1] = text;
}

void ListBox::DeleteItem(Int16 listItem) {
    detail::ItemState* state = CountedList(*this, "DeleteItem");
    Log(state, [&] { return std::string("DeleteItem") + Args({std::to_string(listItem)}); });
    if (state == nullptr)
        return;
    detail::ListState& list = state->list;
    // 0 means every row, and selection and scroll position go back to their starting values.
    if (listItem == 0) {
        list.rows.clear();
        list.selected = 0;
        list.scrollTop = 1;
        return;
    }
    if (!IsRow(list, listItem))
        return;
    list.rows.erase(list.rows.begin() + (listItem - 1));
    // The selection stays with its row. With row 4 selected, deleting row 2 makes it 3, deleting
    // row 4 makes it 0, and deleting row 5 leaves it at 4.
    if (list.selected == listItem)
        list.selected = 0;
    else if (list.selected > listItem)
        --list.selected;
    // Keeps the first visible row within the list: at 5 of 5 rows, deleting one moves it to 4. The
    // inner max keeps the upper bound at 1 for an emptied list, since std::clamp needs bounds in
    // order.
    list.scrollTop = std::clamp<Int16>(list.scrollTop, 1, std::max<Int16>(1, Int16(list.rows.size())));
}

void ListBox::SelectItem(Int16 listItem) {
    detail::ItemState* state = CountedList(*this, "SelectItem");
    Log(state, [&] { return std::string("SelectItem") + Args({std::to_string(listItem)}); });
    // 0 clears the selection; a row that does not exist leaves the old one in place.
    if (state != nullptr && (listItem == 0 || IsRow(state->list, listItem)))
        state->list.selected = listItem;
}

Int16 ListBox::GetSelectedItem(Int16 startItem) const {
    detail::ItemState* state = CountedList(*this, "GetSelectedItem");
    if (state == nullptr)
        return 0;
    const Int16 selected = state->list.selected;
    // `startItem` is the lowest row that counts. With row 3 selected, a start of 1 or 3 gives 3,
    // while 4 gives 0, the same answer as for no selection.
    return selected != 0 && selected >= startItem ? selected : Int16(0);
}

Int16 ListBox::GetItemCount() const {
    detail::ItemState* state = CountedList(*this, "GetItemCount");
    return state != nullptr ? Int16(state->list.rows.size()) : Int16(0);
}

SingleSelListBox::SingleSelListBox(const Panel& panel, Int16 item) : ListBox(panel, item) {}

SingleSelListBox::~SingleSelListBox() = default;

} // namespace DG
