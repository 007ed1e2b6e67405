// Hash functions of the host's hash table.
//
// GS::Hasher<K> returns a 64-bit hash whose every bit depends on every bit of the key: the table takes its
// probe position from the high bits and a 7-bit tag from the low ones, so a weak hash (identity on integers)
// would pile consecutive keys into a few groups. Integral and enumeration keys get a multiplicative mix; a
// class key is hashed by its own `UInt64 GetHashCode() const`. Specialise GS::Hasher for other key types.
#pragma once

#include <GSRoot/Definitions.hpp>

#include <type_traits>

namespace GS {

// Folds the 128-bit product with a large odd constant: one multiply, and both halves of the result are mixed.
constexpr UInt64 MixHash(UInt64 value) noexcept {
    constexpr UInt64 multiplier = 0x9E3779B97F4A7C15ull;
    const unsigned __int128 product = static_cast<unsigned __int128>(value) * multiplier;
    return static_cast<UInt64>(product) ^ static_cast<UInt64>(product >> 64);
}

template <class K, class Enable = void>
struct Hasher;

template <class K>
struct Hasher<K, std::enable_if_t<std::is_integral_v<K> || std::is_enum_v<K>>> {
    constexpr UInt64 operator()(K key) const noexcept { return MixHash(static_cast<UInt64>(key)); }
};

template <class K>
struct Hasher<K, std::enable_if_t<std::is_class_v<K>>> {
    UInt64 operator()(const K& key) const noexcept { return MixHash(key.GetHashCode()); }
};

} // namespace GS
