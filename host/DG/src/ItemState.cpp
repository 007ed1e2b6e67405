/*
 * Keeps what one item remembers beyond its plain fields: its observers, its call counts and its
 * log of list calls. Observer links are held on both sides, so Attach, Detach and the destructor
 * update both lists together.
 */
#include "ItemState.hpp"

#include "Registry.hpp"

#include <algorithm>
#include <utility>

namespace DG::detail {

ItemState::ItemState(PanelState& panel, Int16 number, Driver::ItemKind kind, Driver::Rect rect,
                     GS::UniString text)
    : rect(rect), text(std::move(text)), panel(panel), number(number), kind(kind) {}

void ItemState::TakeTypedText(const GS::UniString& typed) {
    if (maxLength <= 0 || typed.GetLength() <= static_cast<UInt32>(maxLength)) {
        text = typed;
        return;
    }
    auto kept = static_cast<UInt32>(maxLength);
    // With a maximum of 3, typing "ab" and a surrogate pair gives four units; the third is the
    // lead, so kept drops to 2 and "ab" remains.
    if ((typed[kept - 1] & 0xFC00) == 0xD800) // a lead surrogate whose partner is cut off
        --kept;
    text = GS::UniString(typed.ToUStr(), kept);
}

// Without this the observers would keep pointers to a destroyed item.
ItemState::~ItemState() {
    for (ItemObserver* observer : observers)
        std::erase(observer->observedItems, this);
}

void ItemState::Attach(ItemObserver& observer) {
    if (IsObservedBy(&observer))
        return;
    // Both lists get their room first, so neither push_back can throw and leave a link on one side
    // only.
    observers.reserve(observers.size() + 1);
    observer.observedItems.reserve(observer.observedItems.size() + 1);
    observers.push_back(&observer);
    observer.observedItems.push_back(this);
}

void ItemState::Detach(ItemObserver& observer) noexcept {
    Forget(observer);
    std::erase(observer.observedItems, this);
}

void ItemState::Forget(ItemObserver& observer) noexcept {
    std::erase(observers, &observer);
}

bool ItemState::IsObservedBy(const ItemObserver* observer) const {
    return std::find(observers.begin(), observers.end(), observer) != observers.end();
}

void ItemState::Count(const char* operation) {
    // The operations of the latest calls stay in front: a fill of many rows alternates two of them.
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].operation == operation) {
            ++calls[i].count;
            // Moving up by two lets a pair of alternating operations settle in the first two
            // places: counting D in A, B, C, D gives A, D, C, B.
            if (i > 1)
                std::swap(calls[i], calls[i - 2]);
            return;
        }
    }
    calls.push_back(CallCounter{operation, 1});
}

void ItemState::LogCall(std::string call) {
    log.push_back(LoggedCall{Registry::Get().NextLoggedCallNumber(), std::move(call)});
    // Each call adds one entry, so dropping one is enough to keep the limit.
    if (log.size() > MaxLoggedCalls)
        log.pop_front();
}

std::vector<std::string> ItemState::LoggedCalls(UInt64 since) const {
    std::vector<std::string> calls;
    for (const LoggedCall& logged : log)
        if (logged.number >= since)
            calls.push_back(logged.call);
    return calls;
}

int ItemState::CallCount(const std::string& operation) const {
    int count = 0;
    for (const CallCounter& counter : calls) {
        if (operation == counter.operation)
            count += counter.count;
    }
    return count;
}

} // namespace DG::detail
