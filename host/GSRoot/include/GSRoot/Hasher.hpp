// Hash functions of the host's hash table.
//
// GS::Hasher<K> returns a 64-bit hash: GS::HashTable takes a 7-bit tag from its low bits and the probe
// position (the group of sixteen slots to look in first) from the rest.
//
// Integer and enumeration keys keep their neighbourhood. Fourteen consecutive keys share a group (7/8 of
// its sixteen slots, the table's highest load) and the next fourteen go to the next group, so a table of
// attribute indices, which a project hands out counting up, is filled, grown and read from front to back:
// at a million entries this is what keeps a table that no cache holds from costing a cache miss an entry.
// Within a group the tags are the top seven bits of the key times the golden ratio, which fourteen
// neighbours never share (their products lie at least 1/30 of the range apart).
// Beyond the first 2^24 keys, each further stretch of 2^24 starts at a position mixed from its number.
// The price of keeping neighbours near: keys spaced by a multiple of 14 times the table's group count
// (large powers of two times seven) crowd into few groups and each Add among them probes past the others;
// below 2^24 at most about 4,700 such keys fit, so a crowd stays small.
//
// A class key is hashed by its own `UInt64 GetHashCode() const`, mixed. Specialise GS::Hasher for other key
// types.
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

// The position of an integer key: key / 14 within each stretch of 2^24 keys, each stretch moved by a mix of
// its number (by nothing for the first, as MixHash(0) is 0); and below it the tag.
constexpr UInt64 NeighbourlyHash(UInt64 key) noexcept {
    constexpr UInt64 keysPerGroup = 14;
    constexpr unsigned stretchBits = 24;
    constexpr unsigned tagBits = 7;
    constexpr UInt64 goldenRatio = 0x9E3779B97F4A7C15ull;
    const UInt64 stretch = key >> stretchBits;
    const UInt64 position = key / keysPerGroup + (stretch == 0 ? 0 : MixHash(stretch));
    return (position << tagBits) | ((key * goldenRatio) >> (64 - tagBits));
}

template <class K>
struct Hasher<K, std::enable_if_t<std::is_integral_v<K> || std::is_enum_v<K>>> {
    constexpr UInt64 operator()(K key) const noexcept { return NeighbourlyHash(static_cast<UInt64>(key)); }
};

template <class K>
struct Hasher<K, std::enable_if_t<std::is_class_v<K>>> {
    UInt64 operator()(const K& key) const noexcept { return MixHash(key.GetHashCode()); }
};

} // namespace GS
