// The state of one item of a panel, which the panel owns and item objects name.
#pragma once

#include <DG/Driver.hpp>
#include <DG/Observers.hpp>

#include <GSRoot/UniString.hpp>

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace DG::detail {

class PanelState;

struct HeaderField {
    GS::UniString text;
    Int16 size = 0;
};

// One row's tab fields, at least one. The first lives in the row itself, so that a row of the usual single
// field needs no block of its own: a list of many rows is filled and emptied with one block a row less.
class Row {
public:
    explicit Row(std::size_t fieldCount = 1) { resize(fieldCount); }

    std::size_t size() const noexcept { return 1 + further.size(); }
    bool empty() const noexcept { return false; }
    GS::UniString& operator[](std::size_t field) { return field == 0 ? first : further[field - 1]; }
    const GS::UniString& operator[](std::size_t field) const {
        return field == 0 ? first : further[field - 1];
    }
    const GS::UniString& front() const noexcept { return first; }
    // Keeps the fields it has, up to `fieldCount` (at least one).
    void resize(std::size_t fieldCount) { further.resize(fieldCount > 1 ? fieldCount - 1 : 0); }

    class const_iterator {
    public:
        const_iterator(const Row& row, std::size_t field) : row(&row), field(field) {}
        const GS::UniString& operator*() const { return (*row)[field]; }
        const_iterator& operator++() {
            ++field;
            return *this;
        }
        bool operator==(const const_iterator& other) const {
            return field == other.field && row == other.row;
        }

    private:
        const Row* row;
        std::size_t field;
    };
    const_iterator begin() const { return const_iterator(*this, 0); }
    const_iterator end() const { return const_iterator(*this, size()); }

private:
    GS::UniString first;
    std::vector<GS::UniString> further;
};

// A list's rows and layout. Rows and fields count from 1 at the interface, from 0 here.
struct ListState {
    std::vector<HeaderField> header{1};
    std::vector<Driver::TabField> fields{1};
    std::vector<Row> rows;
    Int16 selected = 0;  // 0: none
    Int16 scrollTop = 1; // first visible row
    // The resource's two values for the list, which the toolkit reads as the heights of header and rows.
    Int16 headerHeight = 21;
    Int16 rowHeight = 21;
};

class ItemState {
public:
    ItemState(PanelState& panel, Int16 number, Driver::ItemKind kind, Driver::Rect rect, GS::UniString text);
    ~ItemState();

    ItemState(const ItemState&) = delete;
    ItemState& operator=(const ItemState&) = delete;

    PanelState& Panel() const { return panel; }
    Int16 Number() const { return number; }
    Driver::ItemKind Kind() const { return kind; }
    bool IsList() const { return kind == Driver::ItemKind::List; }
    bool ShowsText() const { return kind != Driver::ItemKind::List; }

    void Attach(ItemObserver& observer);
    void Detach(ItemObserver& observer) noexcept;
    // Detaches an observer that is being destroyed; its own list is left to it.
    void Forget(ItemObserver& observer) noexcept;
    // How many items `observer` is attached to.
    static std::size_t ItemsObservedBy(const ItemObserver& observer) { return observer.observedItems.size(); }
    // The observers attached right now, in the order they attached.
    const std::vector<ItemObserver*>& Observers() const { return observers; }
    bool IsObservedBy(const ItemObserver* observer) const;

    // Counts a call of `operation` by the module.
    void Count(const char* operation);
    // Logs a call by which the module changed the list, as "SelectItem(2)", numbered by the registry.
    void LogCall(std::string call);
    // The logged calls numbered `since` or later, oldest first.
    std::vector<std::string> LoggedCalls(UInt64 since) const;
    int CallCount(const std::string& operation) const;
    void ResetCallCounts() noexcept { calls.clear(); }

    // What the user typed into a text edit, cut to its maximum length as the toolkit stops taking keys
    // there; a surrogate pair is kept whole or not at all.
    void TakeTypedText(const GS::UniString& typed);

    Driver::Rect rect;
    GS::UniString text;
    bool enabled = true;
    ListState list;      // used by lists only
    Int32 maxLength = 0; // a text edit's, in UTF-16 code units, from its resource; 0: none

private:
    PanelState& panel;
    Int16 number;
    Driver::ItemKind kind;
    std::vector<ItemObserver*> observers;
    // By the pointer each call site passes (its own string literal), so that counting, which every call of
    // the module does, compares no text; CallCount adds up the pointers of equal text.
    struct CallCounter {
        const char* operation;
        int count;
    };
    std::vector<CallCounter> calls;
    struct LoggedCall {
        UInt64 number;
        std::string call;
    };
    std::deque<LoggedCall> log; // the latest MaxLoggedCalls
};

// How many calls a list keeps in its log.
constexpr std::size_t MaxLoggedCalls = 10000;

} // namespace DG::detail
