#include "GermanCollator.hpp"

#include <GSRoot/CollationOrder.hpp>

#include <unicode/coleitr.h>
#include <unicode/tblcoll.h>
#include <unicode/ucol.h>
#include <unicode/unistr.h>
#include <unicode/uset.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace GS {

namespace {

constexpr UInt32 LatinCount = 256;
constexpr UInt8 NotLatin = 0xFF; // a count that marks a character the table cannot order

// The collator's primary weights of each Latin-1 character, each as its rank among all primary weights of
// Latin-1 (1 = the lowest), which fits a byte. A string's ranks one after another compare, byte by byte, as
// the collator compares the string's primary weights: the collator's first level, which decides between
// two strings wherever their primary weights differ. Characters that start or end a contraction with other
// Latin-1 characters ("L" with "·" in the root collation) are left out, so that every string the table
// takes is ordered character by character.
class LatinPrimaries {
public:
    // Null when there is no collator or its weights do not fit the table.
    static const LatinPrimaries* Get() noexcept;

    // Writes the ranks of the string's primary weights from `key` on (room for three a code unit) and
    // returns how many it wrote; -1 when a character is not in the table.
    Int64 WriteKey(const UniString& text, UInt8* key) const;

private:
    struct Weights {
        UInt8 count = NotLatin;
        UInt8 ranks[3] = {0, 0, 0};
    };

    static bool Build(const icu::RuleBasedCollator& collator, LatinPrimaries& table);

    Weights characters[LatinCount];
};

// The 32-bit primary weights of one character, in order; false when it has more than three.
bool PrimariesOf(const icu::RuleBasedCollator& collator, char16_t character, std::vector<UInt32>& primaries) {
    primaries.clear();
    const icu::UnicodeString text(static_cast<UChar>(character));
    const std::unique_ptr<icu::CollationElementIterator> elements(
        collator.createCollationElementIterator(text));
    if (elements == nullptr) {
        return false;
    }
    UErrorCode status = U_ZERO_ERROR;
    for (Int32 order = elements->next(status);
         U_SUCCESS(status) && order != icu::CollationElementIterator::NULLORDER;
         order = elements->next(status)) {
        const auto element = static_cast<UInt32>(order);
        const UInt32 primaryHalf = element & 0xFFFF0000u;
        // A continuation carries the low half of the previous element's primary weight.
        if ((element & 0xC0u) == 0xC0u && !primaries.empty()) {
            primaries.back() |= element >> 16;
        } else if (primaryHalf != 0) {
            primaries.push_back(primaryHalf);
        }
    }
    return U_SUCCESS(status) && primaries.size() <= 3;
}

// The last character of every contraction made of Latin-1 characters alone: without it, none can form.
std::vector<bool> ContractionEnds(const icu::RuleBasedCollator& collator) {
    std::vector<bool> ends(LatinCount, false);
    UErrorCode status = U_ZERO_ERROR;
    USet* contractions = uset_openEmpty();
    ucol_getContractionsAndExpansions(collator.toUCollator(), contractions, nullptr, true, &status);
    const Int32 items = U_SUCCESS(status) ? uset_getItemCount(contractions) : 0;
    for (Int32 item = 0; item < items; ++item) {
        UChar32 start = 0;
        UChar32 end = 0;
        UChar text[64];
        UErrorCode itemStatus = U_ZERO_ERROR;
        const Int32 length = uset_getItem(contractions, item, &start, &end, text, 64, &itemStatus);
        if (length <= 0 || U_FAILURE(itemStatus) ||
            !std::all_of(text, text + length, [](UChar unit) { return unit < LatinCount; })) {
            continue;
        }
        ends[text[length - 1]] = true;
    }
    uset_close(contractions);
    if (U_FAILURE(status)) {
        std::fill(ends.begin(), ends.end(), true);
    }
    return ends;
}

bool LatinPrimaries::Build(const icu::RuleBasedCollator& collator, LatinPrimaries& table) {
    const std::vector<bool> contractionEnds = ContractionEnds(collator);
    std::vector<std::vector<UInt32>> weights(LatinCount);
    std::vector<UInt32> all;
    for (UInt32 character = 0; character < LatinCount; ++character) {
        if (contractionEnds[character] ||
            !PrimariesOf(collator, static_cast<char16_t>(character), weights[character])) {
            weights[character].assign(4, 0); // more than three: not in the table
            continue;
        }
        all.insert(all.end(), weights[character].begin(), weights[character].end());
    }
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    if (all.size() >= NotLatin) {
        return false;
    }
    for (UInt32 character = 0; character < LatinCount; ++character) {
        const std::vector<UInt32>& primaries = weights[character];
        if (primaries.size() > 3) {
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
        const auto* collator = dynamic_cast<const icu::RuleBasedCollator*>(GermanCollator());
        if (collator == nullptr) {
            return nullptr;
        }
        try {
            auto built = std::make_unique<LatinPrimaries>();
            return Build(*collator, *built) ? built.release() : nullptr;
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

// The collator's sort key, then the code units, two bytes each, high byte first: bytes that compare as
// operator< compares (a sort key ends in its only zero byte, so the code units decide only between strings
// the collation cannot tell apart).
void AppendFullKey(const UniString& text, ByteBlock& keys) {
    const icu::Collator* collator = GermanCollator();
    const auto length = static_cast<int32_t>(text.GetLength());
    if (collator != nullptr) {
        constexpr int32_t guess = 64;
        int32_t size = collator->getSortKey(text.ToUStr(), length, keys.Room(guess), guess);
        if (size > guess) {
            size = collator->getSortKey(text.ToUStr(), length, keys.Room(static_cast<UInt64>(size)), size);
        }
        keys.Grow(static_cast<UInt64>(std::max(size, 0)));
    }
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
