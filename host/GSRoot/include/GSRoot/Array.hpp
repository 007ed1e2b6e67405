// The host's dynamic array: a value type whose elements live in one block from GS::MemoryManager.
//
// Threads: an Array is a value; one object is used from one thread at a time (const members from several).
//
// Failures: when memory runs out, Push and Reserve throw GS::OutOfMemoryException and the array is as it was.
// An index that does not name an element throws std::out_of_range and changes nothing. An exception from
// T's own constructors passes through with the same guarantee (strong where T's move cannot throw or T is
// copied instead).
//
// Invalidation: growing (Push) moves the elements; pointers, references and iterators into the array are
// then invalid. Delete invalidates those at and after the deleted position.
#pragma once

#include <GSRoot/Definitions.hpp>
#include <GSRoot/MemoryManager.hpp>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace GS {

template <class T>
class Array {
public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    Array() noexcept = default;
    Array(const Array& other);
    Array(Array&& other) noexcept;
    Array& operator=(const Array& other);
    Array& operator=(Array&& other) noexcept;
    ~Array() { Clear(); }

    void Push(const T& value) { EmplaceBack(value); }
    void Push(T&& value) { EmplaceBack(std::move(value)); }

    T& operator[](UInt32 index);
    const T& operator[](UInt32 index) const;

    UInt32 GetSize() const noexcept { return size; }
    UInt32 GetCapacity() const noexcept { return capacity; }
    bool IsEmpty() const noexcept { return size == 0; }

    // Makes room for `minCapacity` elements without adding any; never shrinks.
    void Reserve(UInt32 minCapacity);

    // Destroys every element and releases the storage: size and capacity are 0 afterwards.
    void Clear() noexcept;

    // Removes the element at `index`; those after it move one place forward.
    void Delete(UInt32 index);

    // Orders the elements with `less` (a strict weak order, as std::sort takes). Not stable.
    template <class Less>
    void Sort(Less less) {
        std::sort(begin(), end(), less);
    }

    iterator begin() noexcept { return elements; }
    iterator end() noexcept { return elements + size; }
    const_iterator begin() const noexcept { return elements; }
    const_iterator end() const noexcept { return elements + size; }

    // Element-wise: the same size and equal elements at every position.
    bool operator==(const Array& other) const {
        return size == other.size && std::equal(begin(), end(), other.begin());
    }
    bool operator!=(const Array& other) const { return !(*this == other); }

private:
    template <class... ConstructorArgs>
    void EmplaceBack(ConstructorArgs&&... constructorArgs);

    static T* AllocateElements(UInt32 count);
    // Moves (or, where moving could throw, copies) the elements into `target`, which holds room for them.
    void RelocateInto(T* target);
    void CheckIndex(UInt32 index) const;
    UInt32 GrownCapacity() const;

    T* elements = nullptr;
    UInt32 size = 0;
    UInt32 capacity = 0;
};

template <class T>
Array<T>::Array(const Array& other) {
    if (other.size == 0) {
        return;
    }
    T* copy = AllocateElements(other.size);
    try {
        std::uninitialized_copy(other.begin(), other.end(), copy);
    } catch (...) {
        MemoryManager::Free(copy);
        throw;
    }
    elements = copy;
    size = other.size;
    capacity = other.size;
}

template <class T>
Array<T>::Array(Array&& other) noexcept
    : elements(std::exchange(other.elements, nullptr)), size(std::exchange(other.size, 0)),
      capacity(std::exchange(other.capacity, 0)) {}

template <class T>
Array<T>& Array<T>::operator=(const Array& other) {
    if (this != &other) {
        Array copy(other);
        *this = std::move(copy);
    }
    return *this;
}

template <class T>
Array<T>& Array<T>::operator=(Array&& other) noexcept {
    if (this != &other) {
        Clear();
        elements = std::exchange(other.elements, nullptr);
        size = std::exchange(other.size, 0);
        capacity = std::exchange(other.capacity, 0);
    }
    return *this;
}

template <class T>
T& Array<T>::operator[](UInt32 index) {
    CheckIndex(index);
    return elements[index];
}

template <class T>
const T& Array<T>::operator[](UInt32 index) const {
    CheckIndex(index);
    return elements[index];
}

template <class T>
void Array<T>::Reserve(UInt32 minCapacity) {
    if (minCapacity <= capacity) {
        return;
    }
    T* grown = AllocateElements(minCapacity);
    try {
        RelocateInto(grown);
    } catch (...) {
        MemoryManager::Free(grown);
        throw;
    }
    std::destroy(begin(), end());
    MemoryManager::Free(elements);
    elements = grown;
    capacity = minCapacity;
}

template <class T>
void Array<T>::Clear() noexcept {
    std::destroy(begin(), end());
    MemoryManager::Free(elements);
    elements = nullptr;
    size = 0;
    capacity = 0;
}

template <class T>
void Array<T>::Delete(UInt32 index) {
    CheckIndex(index);
    std::move(begin() + index + 1, end(), begin() + index);
    std::destroy_at(elements + size - 1);
    --size;
}

template <class T>
template <class... ConstructorArgs>
void Array<T>::EmplaceBack(ConstructorArgs&&... constructorArgs) {
    if (size < capacity) {
        ::new (static_cast<void*>(elements + size)) T(std::forward<ConstructorArgs>(constructorArgs)...);
        ++size;
        return;
    }
    // The new element is built before the old ones move: the argument may be one of them.
    const UInt32 grownCapacity = GrownCapacity();
    T* grown = AllocateElements(grownCapacity);
    try {
        ::new (static_cast<void*>(grown + size)) T(std::forward<ConstructorArgs>(constructorArgs)...);
    } catch (...) {
        MemoryManager::Free(grown);
        throw;
    }
    try {
        RelocateInto(grown);
    } catch (...) {
        std::destroy_at(grown + size);
        MemoryManager::Free(grown);
        throw;
    }
    std::destroy(begin(), end());
    MemoryManager::Free(elements);
    elements = grown;
    capacity = grownCapacity;
    ++size;
}

template <class T>
T* Array<T>::AllocateElements(UInt32 count) {
    // NOLINTNEXTLINE(bugprone-sizeof-expression): an array of pointers holds pointers, sizeof(T) is meant
    const std::size_t bytes = sizeof(T) * static_cast<std::size_t>(count);
    if constexpr (alignof(T) > alignof(std::max_align_t)) {
        return static_cast<T*>(MemoryManager::AllocateAligned(bytes, alignof(T)));
    } else {
        return static_cast<T*>(MemoryManager::Allocate(bytes));
    }
}

template <class T>
void Array<T>::RelocateInto(T* target) {
    if constexpr (std::is_nothrow_move_constructible_v<T> || !std::is_copy_constructible_v<T>) {
        std::uninitialized_move(begin(), end(), target);
    } else {
        std::uninitialized_copy(begin(), end(), target);
    }
}

template <class T>
void Array<T>::CheckIndex(UInt32 index) const {
    if (index >= size) {
        throw std::out_of_range("GS::Array: index out of range");
    }
}

template <class T>
UInt32 Array<T>::GrownCapacity() const {
    constexpr UInt32 maxCapacity = 0xFFFFFFFFu;
    if (capacity == maxCapacity) {
        throw OutOfMemoryException();
    }
    if (capacity < 4) {
        return 4;
    }
    return capacity > maxCapacity / 2 ? maxCapacity : capacity * 2;
}

} // namespace GS
