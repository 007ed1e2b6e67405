#include "Platform.hpp"

#include <GSRoot/CollationOrder.hpp>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace GS {

namespace {

constexpr UInt32 LatinCount = 256;
constexpr UInt8 NotLatin = 0xFF; // a count that marks a character the table cannot order

// The collation's primary weights of each Latin-1 character, each as its rank among all primary weights of
// Latin-1 (1 = the lowest), which fits a byte. A string's ranks one after another compare, byte by byte, as
// the collation compares the string's primary weights: its first level, which decides between two strings
// wherever their primary weights differ. Characters whose weights depend on their neighbours (contractions)
// are left out, so that every string the table takes is ordered character by character.
class LatinPrimaries {
public:
    // Null when the system does not tell the weights or they do not fit the table.
    static const LatinPrimaries* Get() noexcept;

    // Writes the ranks of the string's primary weights from `key` on (room for three a code unit) and
    // returns how many it wrote; -1 when a character is not in the table.
    Int64 WriteKey(const UniString& text, UInt8* key) const;

private:
    struct Weights {
        UInt8 count = NotLatin;
        UInt8 ranks[3] = {0, 0, 0};
    };

    static bool Build(const Platform::LatinWeights& weights, LatinPrimaries& table);

    Weights characters[LatinCount];
};

bool LatinPrimaries::Build(const Platform::LatinWeights& weights, LatinPrimaries& table) {
    std::vector<UInt32> all;
    for (UInt32 character = 0; character < LatinCount; ++character) {
        if (weights.ordered[character]) {
            all.insert(all.end(), weights.primaries[character].begin(), weights.primaries[character].end());
        }
    }
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    if (all.size() >= NotLatin) {
        return false;
    }
    for (UInt32 character = 0; character < LatinCount; ++character) {
        const std::vector<UInt32>& primaries = weights.primaries[character];
        if (!weights.ordered[character] || primaries.size() > 3) {
            continue;
        }
        Weights& entry = table.characters[character];
        entry.count = static_cast<UInt8>(primaries.size());
        for (std::size_t i = 0; i < primaries.size(); ++i) {
            const auto rank = std::lower_bound(all.begin(), all.end(), primaries[i]) - all.begin() + 1;
            entry.ranks[i] = static_cast<UInt8>(rank);
        }
    }
    return true;
}

const LatinPrimaries* LatinPrimaries::Get() noexcept {
    static const LatinPrimaries* const table = []() noexcept -> const LatinPrimaries* {
        try {
            const auto weights = std::make_unique<Platform::LatinWeights>();
            if (!Platform::LatinPrimaryWeights(*weights)) {
                return nullptr;
            }
            auto built = std::make_unique<LatinPrimaries>();
            return Build(*weights, *built) ? built.release() : nullptr;
        } catch (...) {
            return nullptr;
        }
    }();
    return table;
}

Int64 LatinPrimaries::WriteKey(const UniString& text, UInt8* key) const {
    UInt8* out = key;
    const char16_t* const units = text.ToUStr();
    for (UInt32 i = 0; i < text.GetLength(); ++i) {
        const char16_t unit = units[i];
        if (unit >= LatinCount || characters[unit].count == NotLatin) {
            return -1;
        }
        const Weights& entry = characters[unit];
        out[0] = entry.ranks[0];
        out[1] = entry.ranks[1];
        out[2] = entry.ranks[2];
        out += entry.count;
    }
    return out - key;
}

// Bytes from GS::MemoryManager, released with the object; grows, keeping what it holds.
class ByteBlock {
public:
    ByteBlock() = default;
    ByteBlock(const ByteBlock&) = delete;
    ByteBlock& operator=(const ByteBlock&) = delete;
    ~ByteBlock() { MemoryManager::Free(bytes); }

    UInt8* Data() const noexcept { return bytes; }
    UInt64 Size() const noexcept { return size; }
    // Room for `more` bytes after the first Size(); returns where they go.
    UInt8* Room(UInt64 more) {
        if (size + more > capacity) {
            const UInt64 grown = std::max(size + more, capacity * 2);
            auto* larger = static_cast<UInt8*>(MemoryManager::Allocate(grown));
            if (size > 0) {
                std::memcpy(larger, bytes, size);
            }
            MemoryManager::Free(bytes);
            bytes = larger;
            capacity = grown;
        }
        return bytes + size;
    }
    void Grow(UInt64 used) noexcept { size += used; }
    void Clear() noexcept { size = 0; }

private:
    UInt8* bytes = nullptr;
    UInt64 size = 0;
    UInt64 capacity = 0;
};

// The collation's sort key, then the code units, two bytes each, high byte first: bytes that compare as
// operator< compares (a sort key ends in its only zero byte, so the code units decide only between strings
// the collation cannot tell apart).
void AppendFullKey(const UniString& text, ByteBlock& keys) {
    const auto length = static_cast<int32_t>(text.GetLength());
    constexpr Int32 guess = 64;
    Int32 size = Platform::GermanSortKey(text.ToUStr(), text.GetLength(), keys.Room(guess), guess);
    if (size > guess) {
        size = Platform::GermanSortKey(text.ToUStr(), text.GetLength(), keys.Room(static_cast<UInt64>(size)),
                                       size);
    }
    keys.Grow(static_cast<UInt64>(std::max(size, 0)));
    UInt8* out = keys.Room(2 * static_cast<UInt64>(length));
    const char16_t* const units = text.ToUStr();
    for (int32_t i = 0; i < length; ++i) {
        *out++ = static_cast<UInt8>(units[i] >> 8);
        *out++ = static_cast<UInt8>(units[i] & 0xFF);
    }
    keys.Grow(2 * static_cast<UInt64>(length));
}

// One string's key: where it lies among all keys, and its first 24 bytes, high byte first (zeros after its
// end), so that most keys compare without looking further.
struct KeyRecord {
    static constexpr UInt32 WordCount = 3;
    static constexpr UInt32 HeldBytes = 8 * WordCount;

    UInt64 words[WordCount];
    UInt64 offset;
    UInt32 length;
    UInt32 position;
};

UInt64 BigEndianWord(const UInt8* bytes, UInt32 available) {
    if (available >= 8) {
        UInt64 word = 0;
        std::memcpy(&word, bytes, 8);
        return __builtin_bswap64(word);
    }
    UInt64 word = 0;
    for (UInt32 i = 0; i < 8; ++i) {
        word = (word << 8) | (i < available ? bytes[i] : 0);
    }
    return word;
}

void HoldFirstBytes(KeyRecord& record, const UInt8* key) {
    for (UInt32 i = 0; i < KeyRecord::WordCount; ++i) {
        const UInt32 from = std::min(record.length, 8 * i);
        record.words[i] = BigEndianWord(key + from, record.length - from);
    }
}

// Keys compare byte by byte, a key that is a prefix of another first. Equal: 0.
int KeyOrder(const KeyRecord& a, const KeyRecord& b, const UInt8* keys) {
    for (UInt32 i = 0; i < KeyRecord::WordCount; ++i) {
        if (a.words[i] != b.words[i]) {
            return a.words[i] < b.words[i] ? -1 : 1;
        }
    }
    const UInt32 common = std::min(a.length, b.length);
    if (common > KeyRecord::HeldBytes) {
        const int order = std::memcmp(keys + a.offset + KeyRecord::HeldBytes,
                                      keys + b.offset + KeyRecord::HeldBytes, common - KeyRecord::HeldBytes);
        if (order != 0) {
            return order;
        }
    }
    return a.length == b.length ? 0 : a.length < b.length ? -1 : 1;
}

// The keys of all strings: primary ranks where every string is Latin-1 text, else full sort keys.
bool MakeKeys(const UniString* const* strings, UInt32 count, ByteBlock& keys, Array<KeyRecord>& records) {
    const LatinPrimaries* latin = LatinPrimaries::Get();
    bool primaryKeys = latin != nullptr;
    UInt64 units = 0;
    for (UInt32 position = 0; position < count; ++position) {
        units += strings[position]->GetLength();
    }
    records.Reserve(count);
    if (primaryKeys) {
        // A Latin-1 character has at most three primary weights.
        UInt8* const start = keys.Room(3 * units);
        UInt8* out = start;
        for (UInt32 position = 0; position < count && primaryKeys; ++position) {
            const Int64 written = latin->WriteKey(*strings[position], out);
            primaryKeys = written >= 0;
            records.Push(
                KeyRecord{{}, static_cast<UInt64>(out - start), static_cast<UInt32>(written), position});
            out += primaryKeys ? written : 0;
        }
        keys.Grow(static_cast<UInt64>(out - start));
    }
    if (!primaryKeys) {
        keys.Clear();
        records.Clear();
        records.Reserve(count);
        for (UInt32 position = 0; position < count; ++position) {
            const UInt64 offset = keys.Size();
            AppendFullKey(*strings[position], keys);
            records.Push(KeyRecord{{}, offset, static_cast<UInt32>(keys.Size() - offset), position});
        }
    }
    const UInt8* const bytes = keys.Data();
    for (KeyRecord& record : records) {
        HoldFirstBytes(record, bytes + record.offset);
    }
    return primaryKeys;
}

} // namespace

void CollationOrder(const UniString* const* strings, UInt32 count, UInt32* order) {
    ByteBlock keys;
    Array<KeyRecord> records;
    const bool primaryKeys = MakeKeys(strings, count, keys, records);
    const UInt8* const keyBytes = keys.Data();
    std::sort(records.begin(), records.end(),
              [keyBytes](const KeyRecord& a, const KeyRecord& b) { return KeyOrder(a, b, keyBytes) < 0; });
    // Strings with the same primary weights throughout differ, if at all, in accents or case: operator<
    // decides between them.
    if (primaryKeys) {
        KeyRecord* run = records.begin();
        while (run != records.end()) {
            KeyRecord* runEnd = run + 1;
            while (runEnd != records.end() && KeyOrder(*run, *runEnd, keyBytes) == 0) {
                ++runEnd;
            }
            if (runEnd - run > 1) {
                std::sort(run, runEnd, [strings](const KeyRecord& a, const KeyRecord& b) {
                    return *strings[a.position] < *strings[b.position];
                });
            }
            run = runEnd;
        }
    }
    for (UInt32 i = 0; i < count; ++i) {
        order[i] = records[i].position;
    }
}

} // namespace GS
