// The host's hash table: unique keys to values, open addressing in one block from GS::MemoryManager.
//
// Layout: a power-of-two number of slots, each with a control byte that is either "empty" or a 7-bit tag
// taken from the key's hash. Lookups compare sixteen control bytes at once and touch a slot only when its tag
// matches. At most 7/8 of the slots are used; one more entry quadruples the capacity of a table
// of fewer than 1024 slots and doubles that of a larger one. A table starts with no
// storage at all, or, given a size hint, with the smallest storage that holds that many entries; Clear
// returns it to no storage.
//
// Threads: a HashTable is a value; one object is used from one thread at a time (const members from several).
//
// Failures: when memory runs out, Add throws GS::OutOfMemoryException and the table is as it was. An
// exception from K's or V's constructors passes through with the same guarantee.
//
// Aliasing: the key and value given to Add may refer into this table itself (Add(k, *GetPtr(other))), as
// with the standard containers: the new entry is built before any old entry moves.
//
// Invalidation: Add may move every entry (when it grows); pointers from GetPtr and iterators are then
// invalid. Iteration visits every entry once, in no defined order.
#pragma once

#include <GSRoot/Definitions.hpp>
#include <GSRoot/Hasher.hpp>
#include <GSRoot/MemoryManager.hpp>

#include <bit>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace GS {

namespace HashTableDetail {

constexpr UInt32 GroupWidth = 16;
constexpr UInt8 EmptyControl = 0x80; // tags of used slots are 0..127: only "empty" has the high bit

inline UInt8 TagOf(UInt64 hash) noexcept {
    return static_cast<UInt8>(hash & 0x7F);
}
inline UInt64 PositionOf(UInt64 hash) noexcept {
    return hash >> 7;
}

// Sixteen control bytes as bit masks: bit i stands for byte i.
class ControlGroup {
public:
#if defined(__SSE2__)
    explicit ControlGroup(const UInt8* control) noexcept
        : bytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(control))) {}
    UInt32 MatchTag(UInt8 tag) const noexcept {
        return static_cast<UInt32>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(tag)))));
    }
    UInt32 MatchEmpty() const noexcept {
        return static_cast<UInt32>(_mm_movemask_epi8(bytes));
    }

private:
    __m128i bytes;
#else
    explicit ControlGroup(const UInt8* control) noexcept {
        std::memcpy(bytes, control, GroupWidth);
    }
    UInt32 MatchTag(UInt8 tag) const noexcept {
        UInt32 mask = 0;
        for (UInt32 i = 0; i < GroupWidth; ++i) {
            mask |= static_cast<UInt32>(bytes[i] == tag) << i;
        }
        return mask;
    }
    UInt32 MatchEmpty() const noexcept {
        UInt32 mask = 0;
        for (UInt32 i = 0; i < GroupWidth; ++i) {
            mask |= static_cast<UInt32>(bytes[i] >> 7) << i;
        }
        return mask;
    }

private:
    UInt8 bytes[GroupWidth];
#endif
public:
    UInt32 MatchFull() const noexcept {
        return ~MatchEmpty() & 0xFFFFu;
    }
};

// Visits the groups of a table of `groupCount` groups (a power of two) in triangular steps: every group once.
class ProbeSequence {
public:
    ProbeSequence(UInt64 hash, UInt32 groupCount) noexcept
        : mask(groupCount - 1), group(static_cast<UInt32>(PositionOf(hash)) & mask) {}
    UInt32 Group() const noexcept { return group; }
    UInt32 FirstSlot() const noexcept { return group * GroupWidth; }
    void Next() noexcept {
        ++step;
        group = (group + step) & mask;
    }

private:
    UInt32 mask;
    UInt32 group;
    UInt32 step = 0;
};

// Calls visit(slot) for every used slot, a group at a time.
template <class Visit>
void ForEachFullSlot(const UInt8* control, UInt32 capacity, Visit visit) {
    for (UInt32 groupStart = 0; groupStart < capacity; groupStart += GroupWidth) {
        for (UInt32 mask = ControlGroup(control + groupStart).MatchFull(); mask != 0; mask &= mask - 1) {
            visit(groupStart + static_cast<UInt32>(std::countr_zero(mask)));
        }
    }
}

} // namespace HashTableDetail

template <class K, class V, class Hasher = GS::Hasher<K>>
class HashTable {
public:
    // One entry; iteration yields these. The key cannot change while the entry is in the table.
    struct Entry {
        const K key;
        V value;
    };

    template <bool IsConst>
    class Iterator;
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    HashTable() noexcept = default;
    // Empty, with room for `sizeHint` entries: that many Adds neither allocate nor move an entry. 0 allocates
    // nothing. Throws GS::OutOfMemoryException when the storage cannot be had (more than 7/8 of 2^31 slots).
    explicit HashTable(UInt32 sizeHint);
    HashTable(const HashTable& other);
    HashTable(HashTable&& other) noexcept;
    HashTable& operator=(const HashTable& other);
    HashTable& operator=(HashTable&& other) noexcept;
    ~HashTable() { Clear(); }

    // Adds the entry when `key` is absent and returns true; when present, keeps the value already there and
    // returns false.
    bool Add(const K& key, const V& value) { return Insert(key, value); }
    bool Add(const K& key, V&& value) { return Insert(key, std::move(value)); }

    bool ContainsKey(const K& key) const { return FindSlot(key) != NotFound; }

    // The value stored under `key`, or null when the key is absent. Valid until the table next changes.
    const V* GetPtr(const K& key) const;
    V* GetPtr(const K& key);

    // Copies the value stored under `key` to *out and returns true; returns false and leaves *out alone when
    // the key is absent. A null `out` only tests for the key.
    bool Get(const K& key, V* out) const;

    UInt32 GetSize() const noexcept { return size; }
    bool IsEmpty() const noexcept { return size == 0; }
    // The number of slots (0 while the table has no storage).
    UInt32 GetCapacity() const noexcept { return capacity; }

    // Destroys every entry and releases the storage.
    void Clear() noexcept;

    iterator begin() noexcept { return iterator(control, slots, capacity, false); }
    iterator end() noexcept { return iterator(control, slots, capacity, true); }
    const_iterator begin() const noexcept { return const_iterator(control, slots, capacity, false); }
    const_iterator end() const noexcept { return const_iterator(control, slots, capacity, true); }

private:
    static constexpr UInt32 NotFound = 0xFFFFFFFFu;
    static constexpr UInt32 MinCapacity = HashTableDetail::GroupWidth;
    static constexpr UInt32 MaxCapacity = 0x80000000u;

    template <class ValueArg>
    bool Insert(const K& key, ValueArg&& value);

    UInt32 FindSlot(const K& key) const;
    // The probe that Add needs: the key's slot when present (found = true), otherwise the first empty slot on
    // the key's probe sequence (NotFound when the table has no storage).
    UInt32 FindOrPrepareInsert(const K& key, UInt64 hash, bool* found) const;

    static UInt32 GrowthLimit(UInt32 slotCount) noexcept { return slotCount - slotCount / 8; }
    // The fewest slots (a power of two) that hold `entryCount` entries; 0 when none can.
    static UInt32 CapacityFor(UInt32 entryCount) noexcept;
    // A small table quadruples, so that the first thousand entries cost few growths; a large one doubles,
    // so that its last growth holds little more than it needs.
    static constexpr UInt32 QuadruplingBelow = 1024;
    static UInt32 GrownCapacity(UInt32 slotCount) noexcept {
        return slotCount == 0 ? MinCapacity : slotCount < QuadruplingBelow ? slotCount * 4 : slotCount * 2;
    }
    // Doubles the capacity and adds the new entry, which is built first: `key` and `value` may refer into
    // the old storage.
    template <class ValueArg>
    void GrowAndInsert(const K& key, UInt64 hash, ValueArg&& value);

    struct Storage {
        UInt8* control;
        Entry* slots;
    };
    static std::size_t SlotsOffset(UInt32 slotCount) noexcept;
    static Storage AllocateStorage(UInt32 slotCount);
    static void FreeStorage(UInt8* control) noexcept { MemoryManager::Free(control); }
    // Copies every entry into the same slot of `target`, a fresh storage of the same capacity.
    // On an exception, what was built in `target` is destroyed and this table is unchanged.
    void CopyInto(const Storage& target) const;
    // Moves (Move) or copies every entry into `target`, a storage of `slotCount` slots that holds one entry
    // already, in the first slot of group `usedGroup`; each goes to the first room on its probe sequence.
    // On an exception this table is unchanged and the caller destroys what `target` holds.
    template <bool Move>
    void RehashInto(const Storage& target, UInt32 slotCount, UInt32 usedGroup) const;
    static void DestroyEntriesIn(const UInt8* control, Entry* slots, UInt32 slotCount) noexcept;

    UInt8* control = nullptr; // `capacity` control bytes; the start of the one block
    Entry* slots = nullptr;   // `capacity` slots after the control bytes, in the same block
    UInt32 capacity = 0;
    UInt32 size = 0;
    UInt32 growthLeft = 0; // entries that fit before the next growth
    [[no_unique_address]] Hasher hasher;
};

template <class K, class V, class Hasher>
template <bool IsConst>
class HashTable<K, V, Hasher>::Iterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Entry;
    using difference_type = std::ptrdiff_t;
    using pointer = std::conditional_t<IsConst, const Entry*, Entry*>;
    using reference = std::conditional_t<IsConst, const Entry&, Entry&>;

    Iterator() noexcept = default;
    // At the first entry of the table, or at its end.
    Iterator(const UInt8* control, Entry* slots, UInt32 capacity, bool atEnd) noexcept
        : control(control), slots(slots), capacity(capacity), index(capacity) {
        if (!atEnd) {
            SeekFrom(0);
        }
    }
    // A mutable iterator converts to a const one.
    operator Iterator<true>() const noexcept requires(!IsConst) {
        Iterator<true> converted(control, slots, capacity, true);
        converted.index = index;
        converted.laterInGroup = laterInGroup;
        return converted;
    }

    reference operator*() const noexcept { return slots[index]; }
    pointer operator->() const noexcept { return slots + index; }
    Iterator& operator++() noexcept {
        const UInt32 groupStart = index & ~(HashTableDetail::GroupWidth - 1);
        if (laterInGroup != 0) {
            index = groupStart + static_cast<UInt32>(std::countr_zero(laterInGroup));
            laterInGroup &= laterInGroup - 1;
        } else {
            SeekFrom(groupStart + HashTableDetail::GroupWidth);
        }
        return *this;
    }
    Iterator operator++(int) noexcept {
        Iterator previous = *this;
        ++*this;
        return previous;
    }
    bool operator==(const Iterator& other) const noexcept {
        return index == other.index && slots == other.slots;
    }

private:
    template <bool>
    friend class Iterator;

    // Moves to the first used slot in the groups from `groupStart` on, or to the end.
    void SeekFrom(UInt32 groupStart) noexcept {
        for (; groupStart < capacity; groupStart += HashTableDetail::GroupWidth) {
            const UInt32 full = HashTableDetail::ControlGroup(control + groupStart).MatchFull();
            if (full != 0) {
                index = groupStart + static_cast<UInt32>(std::countr_zero(full));
                laterInGroup = full & (full - 1);
                return;
            }
        }
        index = capacity;
        laterInGroup = 0;
    }

    const UInt8* control = nullptr;
    Entry* slots = nullptr;
    UInt32 capacity = 0;
    UInt32 index = 0;        // the slot of the current entry; capacity at the end
    UInt32 laterInGroup = 0; // the used slots after `index` in its group, as a mask
};

template <class K, class V, class Hasher>
HashTable<K, V, Hasher>::HashTable(UInt32 sizeHint) {
    if (sizeHint == 0) {
        return;
    }
    const UInt32 slotCount = CapacityFor(sizeHint);
    if (slotCount == 0) {
        throw OutOfMemoryException();
    }
    const Storage storage = AllocateStorage(slotCount);
    control = storage.control;
    slots = storage.slots;
    capacity = slotCount;
    growthLeft = GrowthLimit(slotCount);
}

template <class K, class V, class Hasher>
HashTable<K, V, Hasher>::HashTable(const HashTable& other) : hasher(other.hasher) {
    if (other.capacity == 0) {
        return;
    }
    const Storage copy = AllocateStorage(other.capacity);
    try {
        other.CopyInto(copy);
    } catch (...) {
        FreeStorage(copy.control);
        throw;
    }
    control = copy.control;
    slots = copy.slots;
    capacity = other.capacity;
    size = other.size;
    growthLeft = other.growthLeft;
}

template <class K, class V, class Hasher>
HashTable<K, V, Hasher>::HashTable(HashTable&& other) noexcept
    : control(std::exchange(other.control, nullptr)), slots(std::exchange(other.slots, nullptr)),
      capacity(std::exchange(other.capacity, 0)), size(std::exchange(other.size, 0)),
      growthLeft(std::exchange(other.growthLeft, 0)), hasher(other.hasher) {}

template <class K, class V, class Hasher>
HashTable<K, V, Hasher>& HashTable<K, V, Hasher>::operator=(const HashTable& other) {
    if (this != &other) {
        HashTable copy(other);
        *this = std::move(copy);
    }
    return *this;
}

template <class K, class V, class Hasher>
HashTable<K, V, Hasher>& HashTable<K, V, Hasher>::operator=(HashTable&& other) noexcept {
    if (this != &other) {
        Clear();
        control = std::exchange(other.control, nullptr);
        slots = std::exchange(other.slots, nullptr);
        capacity = std::exchange(other.capacity, 0);
        size = std::exchange(other.size, 0);
        growthLeft = std::exchange(other.growthLeft, 0);
        hasher = other.hasher;
    }
    return *this;
}

template <class K, class V, class Hasher>
const V* HashTable<K, V, Hasher>::GetPtr(const K& key) const {
    const UInt32 slot = FindSlot(key);
    return slot == NotFound ? nullptr : &slots[slot].value;
}

template <class K, class V, class Hasher>
V* HashTable<K, V, Hasher>::GetPtr(const K& key) {
    const UInt32 slot = FindSlot(key);
    return slot == NotFound ? nullptr : &slots[slot].value;
}

template <class K, class V, class Hasher>
bool HashTable<K, V, Hasher>::Get(const K& key, V* out) const {
    const V* value = GetPtr(key);
    if (value == nullptr) {
        return false;
    }
    if (out != nullptr) {
        *out = *value;
    }
    return true;
}

template <class K, class V, class Hasher>
void HashTable<K, V, Hasher>::Clear() noexcept {
    DestroyEntriesIn(control, slots, capacity);
    FreeStorage(control);
    control = nullptr;
    slots = nullptr;
    capacity = 0;
    size = 0;
    growthLeft = 0;
}

template <class K, class V, class Hasher>
template <class ValueArg>
bool HashTable<K, V, Hasher>::Insert(const K& key, ValueArg&& value) {
    const UInt64 hash = hasher(key);
    bool found = false;
    UInt32 slot = FindOrPrepareInsert(key, hash, &found);
    if (found) {
        return false;
    }
    if (growthLeft == 0) {
        GrowAndInsert(key, hash, std::forward<ValueArg>(value));
        return true;
    }
    ::new (static_cast<void*>(slots + slot)) Entry{key, std::forward<ValueArg>(value)};
    control[slot] = HashTableDetail::TagOf(hash);
    ++size;
    --growthLeft;
    return true;
}

template <class K, class V, class Hasher>
UInt32 HashTable<K, V, Hasher>::FindSlot(const K& key) const {
    bool found = false;
    const UInt32 slot = FindOrPrepareInsert(key, hasher(key), &found);
    return found ? slot : NotFound;
}

template <class K, class V, class Hasher>
UInt32 HashTable<K, V, Hasher>::FindOrPrepareInsert(const K& key, UInt64 hash, bool* found) const {
    using HashTableDetail::ControlGroup;
    *found = false;
    if (capacity == 0) {
        return NotFound;
    }
    const UInt8 tag = HashTableDetail::TagOf(hash);
    HashTableDetail::ProbeSequence probe(hash, capacity / HashTableDetail::GroupWidth);
    while (true) {
        const UInt32 first = probe.FirstSlot();
        const ControlGroup group(control + first);
        for (UInt32 mask = group.MatchTag(tag); mask != 0; mask &= mask - 1) {
            const UInt32 slot = first + static_cast<UInt32>(std::countr_zero(mask));
            if (slots[slot].key == key) {
                *found = true;
                return slot;
            }
        }
        // Nothing is ever removed, so no key lies beyond the first group with room.
        const UInt32 empty = group.MatchEmpty();
        if (empty != 0) {
            return first + static_cast<UInt32>(std::countr_zero(empty));
        }
        probe.Next();
    }
}

template <class K, class V, class Hasher>
template <class ValueArg>
void HashTable<K, V, Hasher>::GrowAndInsert(const K& key, UInt64 hash, ValueArg&& value) {
    if (capacity == MaxCapacity) {
        throw OutOfMemoryException();
    }
    const UInt32 grownCapacity = GrownCapacity(capacity);
    const Storage grown = AllocateStorage(grownCapacity);
    const HashTableDetail::ProbeSequence probe(hash, grownCapacity / HashTableDetail::GroupWidth);
    const UInt32 newSlot = probe.FirstSlot();
    try {
        ::new (static_cast<void*>(grown.slots + newSlot)) Entry{key, std::forward<ValueArg>(value)};
    } catch (...) {
        FreeStorage(grown.control);
        throw;
    }
    grown.control[newSlot] = HashTableDetail::TagOf(hash);
    constexpr bool canMove =
        std::is_nothrow_move_constructible_v<Entry> || !std::is_copy_constructible_v<Entry>;
    try {
        RehashInto<canMove>(grown, grownCapacity, probe.Group());
    } catch (...) {
        DestroyEntriesIn(grown.control, grown.slots, grownCapacity);
        FreeStorage(grown.control);
        throw;
    }
    DestroyEntriesIn(control, slots, capacity);
    FreeStorage(control);
    control = grown.control;
    slots = grown.slots;
    capacity = grownCapacity;
    ++size;
    growthLeft = GrowthLimit(grownCapacity) - size;
}

template <class K, class V, class Hasher>
UInt32 HashTable<K, V, Hasher>::CapacityFor(UInt32 entryCount) noexcept {
    for (UInt32 slotCount = MinCapacity;; slotCount *= 2) {
        if (GrowthLimit(slotCount) >= entryCount) {
            return slotCount;
        }
        if (slotCount == MaxCapacity) {
            return 0;
        }
    }
}

template <class K, class V, class Hasher>
std::size_t HashTable<K, V, Hasher>::SlotsOffset(UInt32 slotCount) noexcept {
    const std::size_t alignment = alignof(Entry);
    return (static_cast<std::size_t>(slotCount) + alignment - 1) / alignment * alignment;
}

template <class K, class V, class Hasher>
typename HashTable<K, V, Hasher>::Storage HashTable<K, V, Hasher>::AllocateStorage(UInt32 slotCount) {
    const std::size_t bytes = SlotsOffset(slotCount) + sizeof(Entry) * static_cast<std::size_t>(slotCount);
    void* block = nullptr;
    if constexpr (alignof(Entry) > alignof(std::max_align_t)) {
        block = MemoryManager::AllocateAligned(bytes, alignof(Entry));
    } else {
        block = MemoryManager::Allocate(bytes);
    }
    UInt8* newControl = static_cast<UInt8*>(block);
    std::memset(newControl, HashTableDetail::EmptyControl, slotCount);
    return Storage{newControl, reinterpret_cast<Entry*>(newControl + SlotsOffset(slotCount))};
}

template <class K, class V, class Hasher>
void HashTable<K, V, Hasher>::CopyInto(const Storage& target) const {
    const UInt8* const sourceControl = control;
    const Entry* const sourceSlots = slots;
    try {
        HashTableDetail::ForEachFullSlot(sourceControl, capacity, [&](UInt32 slot) {
            ::new (static_cast<void*>(target.slots + slot)) Entry(sourceSlots[slot]);
            target.control[slot] = sourceControl[slot];
        });
    } catch (...) {
        DestroyEntriesIn(target.control, target.slots, capacity);
        throw;
    }
}

template <class K, class V, class Hasher>
template <bool Move>
void HashTable<K, V, Hasher>::RehashInto(const Storage& target, UInt32 slotCount, UInt32 usedGroup) const {
    // Room is found by counting: a table that only ever gains entries fills each group from its first slot
    // on, so a group's count says where its room starts. Reading the control bytes instead would stall on
    // the byte that was just written, entry after entry.
    using HashTableDetail::GroupWidth;
    const UInt32 groupCount = slotCount / GroupWidth;
    auto* const filled = static_cast<UInt8*>(MemoryManager::Allocate(groupCount));
    std::memset(filled, 0, groupCount);
    filled[usedGroup] = 1;
    const UInt8* const sourceControl = control;
    Entry* const sourceSlots = slots;
    UInt8* const targetControl = target.control;
    Entry* const targetSlots = target.slots;
    const auto place = [&](UInt32 slot) {
        const UInt64 hash = hasher(sourceSlots[slot].key);
        HashTableDetail::ProbeSequence probe(hash, groupCount);
        while (filled[probe.Group()] == GroupWidth) {
            probe.Next();
        }
        const UInt32 targetSlot = probe.FirstSlot() + filled[probe.Group()]++;
        if constexpr (Move) {
            ::new (static_cast<void*>(targetSlots + targetSlot)) Entry(std::move(sourceSlots[slot]));
        } else {
            ::new (static_cast<void*>(targetSlots + targetSlot)) Entry(sourceSlots[slot]);
        }
        targetControl[targetSlot] = HashTableDetail::TagOf(hash);
    };
    // Where keys keep their neighbourhood (GS::Hasher for integers), a whole group usually goes to one group
    // of the target, still empty: it is copied as it stands.
    const auto homeOf = [&](const K& key) {
        return HashTableDetail::ProbeSequence(hasher(key), groupCount).Group();
    };
    const auto shareHome = [&](UInt32 groupStart, UInt32 count, UInt32 home) {
        for (UInt32 slot = groupStart + 1; slot < groupStart + count; ++slot) {
            if (homeOf(sourceSlots[slot].key) != home) {
                return false;
            }
        }
        return true;
    };
    const auto moveWhole = [&](UInt32 groupStart, UInt32 count) {
        if constexpr (Move && std::is_trivially_copyable_v<Entry>) {
            const UInt32 home = homeOf(sourceSlots[groupStart].key);
            if (filled[home] != 0 || !shareHome(groupStart, count, home)) {
                return false;
            }
            // The whole group, its room included: a copy of fixed size needs no call.
            std::memcpy(targetControl + home * GroupWidth, sourceControl + groupStart, GroupWidth);
            std::memcpy(static_cast<void*>(targetSlots + home * GroupWidth), sourceSlots + groupStart,
                        GroupWidth * sizeof(Entry));
            filled[home] = static_cast<UInt8>(count);
            return true;
        } else {
            static_cast<void>(groupStart);
            static_cast<void>(count);
            static_cast<void>(shareHome);
            return false;
        }
    };
    try {
        for (UInt32 groupStart = 0; groupStart < capacity; groupStart += GroupWidth) {
            const UInt32 full = HashTableDetail::ControlGroup(sourceControl + groupStart).MatchFull();
            // Filled from its first slot on: the mask is a run of ones from bit 0.
            if (full != 0 && (full & (full + 1)) == 0 &&
                moveWhole(groupStart, static_cast<UInt32>(std::countr_one(full)))) {
                continue;
            }
            for (UInt32 mask = full; mask != 0; mask &= mask - 1) {
                place(groupStart + static_cast<UInt32>(std::countr_zero(mask)));
            }
        }
    } catch (...) {
        MemoryManager::Free(filled);
        throw;
    }
    MemoryManager::Free(filled);
}

template <class K, class V, class Hasher>
void HashTable<K, V, Hasher>::DestroyEntriesIn(const UInt8* control, Entry* slots,
                                               UInt32 slotCount) noexcept {
    if constexpr (!std::is_trivially_destructible_v<Entry>) {
        HashTableDetail::ForEachFullSlot(control, slotCount,
                                         [slots](UInt32 slot) { std::destroy_at(slots + slot); });
    }
}

} // namespace GS
