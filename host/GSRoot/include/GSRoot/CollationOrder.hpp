// Sorting many strings at once in the order of UniString::operator<.
//
// Sorting with operator< asks ICU's collator once for every comparison, some N log N times. CollationOrder
// asks it once for every string at most, and for most names not at all: text made of Latin-1 characters
// (names in German and the other languages of Western Europe) is ordered by the collator's primary weights,
// which are read from the collator once for all of Latin-1; only strings whose primary weights are the same
// throughout (names that differ in accents or case alone) are then compared with operator<. Other text is
// ordered by the collator's sort keys. Either way the order is exactly operator<'s: the collation, then the
// code units.
//
// Threads: any thread; the table of weights is built once, on first use, by whichever thread gets there
// first.
//
// Memory: every block comes from GS::MemoryManager and is released before the call returns.
#pragma once

#include <GSRoot/Array.hpp>
#include <GSRoot/Definitions.hpp>
#include <GSRoot/UniString.hpp>

#include <type_traits>
#include <utility>

namespace GS {

// Writes to order[0 .. count) the positions 0 .. count-1 of `strings`, so that no *strings[order[i + 1]] <
// *strings[order[i]]; strings that are equal come out in no defined order. `strings` and `order` must each
// hold `count` entries; no pointer in `strings` may be null. Throws GS::OutOfMemoryException when memory runs
// out; `order` is then unspecified.
void CollationOrder(const UniString* const* strings, UInt32 count, UInt32* order);

// Sorts `array` by the name nameOf(element) gives each element (a const UniString&), in the order of
// operator<, as array.Sort with operator< on the names would; elements whose names are equal come out in no
// defined order. T's move constructor must not throw. Throws GS::OutOfMemoryException when memory runs out;
// the array is then as it was.
template <class T, class NameOf>
void SortByCollation(Array<T>& array, NameOf nameOf) {
    static_assert(std::is_nothrow_move_constructible_v<T>, "SortByCollation moves the elements");
    const UInt32 count = array.GetSize();
    if (count < 2) {
        return;
    }
    Array<const UniString*> names;
    names.Reserve(count);
    for (const T& element : array) {
        names.Push(&nameOf(element));
    }
    Array<UInt32> order;
    order.Reserve(count);
    for (UInt32 position = 0; position < count; ++position) {
        order.Push(position);
    }
    CollationOrder(names.begin(), count, order.begin());
    Array<T> sorted;
    sorted.Reserve(count);
    for (const UInt32 position : order) {
        sorted.Push(std::move(array[position]));
    }
    array = std::move(sorted);
}

} // namespace GS
