// The host's string: UTF-16 text whose storage comes from GS::MemoryManager.
//
// Copies share their text: a copy allocates nothing, and a string that changes while it shares its text
// takes a block of its own first. So the host hands its names out, and lists and tables take them in,
// without copying a text; the last string that lets go of a block releases it, whichever module made it.
//
// Threads: a UniString is a value; distinct objects may be used from distinct threads, copies of one text
// included (the count of a block's holders is atomic), one object only from one thread at a time (const
// members from several at once). The comparison's collator is shared and safe.
//
// Failures: an operation that needs memory and gets none throws GS::OutOfMemoryException and leaves the
// string as it was; so does one whose result would be longer than 2^31 - 2 code units, the most a string
// holds. Text conversions never lose text: an invalid UTF-8 sequence or an unpaired surrogate becomes
// U+FFFD, the replacement character, and every size is computed in std::size_t.
#pragma once

#include <GSRoot/Definitions.hpp>

#include <cstddef>
#include <string>
#include <type_traits>

namespace GS {

class UniString {
public:
    // The empty string; allocates nothing.
    UniString() noexcept;
    // From NUL-terminated UTF-8 text; null gives the empty string.
    UniString(const char* utf8);
    // From NUL-terminated UTF-16 text; null gives the empty string.
    UniString(const char16_t* utf16);
    // From `length` UTF-16 code units, NULs included; null gives the empty string.
    UniString(const char16_t* utf16, UInt32 length);

    // Shares the other's text: allocates nothing, and either string's next change copies the text first.
    UniString(const UniString& other) noexcept;
    UniString(UniString&& other) noexcept;
    UniString& operator=(const UniString& other);
    UniString& operator=(UniString&& other) noexcept;
    ~UniString();

    // From `size` bytes of UTF-8 text, NULs included.
    static UniString FromUtf8(const char* data, std::size_t size);

    // The text as UTF-8 (the host side's convenience for logs, files and terminals).
    std::string ToUtf8() const;

    // The text as NUL-terminated UTF-8 into the caller's buffer of `bufferSize` bytes; allocates nothing, so
    // a module can use it where its own allocator must not meet the standard library's. Lone surrogates
    // become U+FFFD. Returns false, leaving an empty text (when bufferSize >= 1), when it does not fit.
    bool CopyUtf8(char* buffer, std::size_t bufferSize) const noexcept;

    // The NUL-terminated code units; never null. Valid until the string is next changed or destroyed.
    const char16_t* ToUStr() const noexcept { return units != nullptr ? units : u""; }

    // The length in UTF-16 code units, without the terminating NUL.
    UInt32 GetLength() const noexcept { return length; }
    bool IsEmpty() const noexcept { return length == 0; }

    // The code unit at `index`; `index` must be less than GetLength().
    char16_t operator[](UInt32 index) const noexcept { return units[index]; }

    UniString& Append(const UniString& tail);
    UniString& operator+=(const UniString& tail) { return Append(tail); }

    // Code-unit equality: the same units in the same order.
    bool operator==(const UniString& other) const noexcept;
    bool operator!=(const UniString& other) const noexcept { return !(*this == other); }
    // Equality with UTF-8 text; null counts as the empty string.
    bool operator==(const char* utf8) const;
    bool operator!=(const char* utf8) const { return !(*this == utf8); }

    // The order a German user expects of names: base letters first, then accents, then case ("Apfel" <
    // "Äpfel" < "Bad", "a" < "A"). Two different strings never compare equal: where the collation cannot
    // tell them apart, their code units decide, so sorting is deterministic.
    bool operator<(const UniString& other) const;

    // Equality under full Unicode case folding ("STRASSE" equals "straße"), for names the host keeps unique
    // without regard to case.
    bool IsEqualIgnoringCase(const UniString& other) const;

    // A hash of the code units, for GS::Hasher.
    UInt64 GetHashCode() const noexcept;

    // Formats `format` with printf-like conversions:
    //   %s      a `const char*` (UTF-8), a `const char16_t*` (UTF-16) or a GS::UniString
    //   %d, %i  any integer, its value in decimal ("-5")
    //   %u      any integer in decimal; a negative one as its own type's bits read unsigned, as printf does
    //   %%      a percent sign
    // Length modifiers (h, hh, l, ll, j, z, t) between '%' and the conversion are accepted and ignored. A
    // conversion whose argument is missing or of another kind (a null pointer included) produces nothing and
    // uses up its argument; an unknown conversion is copied as typed and uses none. Surplus arguments are
    // ignored.
    template <class... Args>
    static UniString Printf(const UniString& format, const Args&... args);

    // One formatting argument with its type erased; Printf builds them.
    struct FormatArgument {
        enum class Kind { Signed, Unsigned, Utf8, Utf16, String, Other };
        Kind kind = Kind::Other;
        Int64 signedValue = 0;
        UInt64 unsignedValue = 0;
        UInt32 width = 0; // bytes of the integer's own type
        const char* utf8 = nullptr;
        const char16_t* utf16 = nullptr;
        const UniString* string = nullptr;
    };

    static UniString Format(const UniString& format, const FormatArgument* arguments, std::size_t count);

private:
    template <class T>
    static FormatArgument MakeFormatArgument(const T& value) noexcept;

    void AssignUnits(const char16_t* source, UInt32 count);
    void AssignUtf8(const char* source, std::size_t size);
    // Makes room for `count` code units and the NUL; keeps the text; may allocate more, for appends to come.
    void Reserve(UInt32 count);
    void Release() noexcept;
    bool HoldsAlone() const noexcept;

    char16_t* units = nullptr; // NUL-terminated; null while nothing is allocated (the empty string)
    UInt32 length = 0;         // code units, without the NUL
    UInt32 capacity = 0;       // code units the block holds, without the NUL
};

bool operator==(const char* utf8, const UniString& string);
bool operator!=(const char* utf8, const UniString& string);
UniString operator+(const UniString& head, const UniString& tail);

template <class T>
UniString::FormatArgument UniString::MakeFormatArgument(const T& value) noexcept {
    using Decayed = std::decay_t<T>;
    FormatArgument argument;
    if constexpr (std::is_same_v<Decayed, UniString>) {
        argument.kind = FormatArgument::Kind::String;
        argument.string = &value;
    } else if constexpr (std::is_same_v<Decayed, const char*> || std::is_same_v<Decayed, char*>) {
        const char* const text = value; // an array argument decays here
        argument.kind = text != nullptr ? FormatArgument::Kind::Utf8 : FormatArgument::Kind::Other;
        argument.utf8 = text;
    } else if constexpr (std::is_same_v<Decayed, const char16_t*> || std::is_same_v<Decayed, char16_t*>) {
        const char16_t* const text = value;
        argument.kind = text != nullptr ? FormatArgument::Kind::Utf16 : FormatArgument::Kind::Other;
        argument.utf16 = text;
    } else if constexpr (std::is_integral_v<Decayed>) {
        argument.width = sizeof(Decayed);
        if constexpr (std::is_signed_v<Decayed>) {
            argument.kind = FormatArgument::Kind::Signed;
            // NOLINTNEXTLINE(bugprone-signed-char-misuse): a signed char is formatted as the number it holds
            argument.signedValue = static_cast<Int64>(value);
        } else {
            argument.kind = FormatArgument::Kind::Unsigned;
            argument.unsignedValue = static_cast<UInt64>(value);
        }
    }
    return argument;
}

template <class... Args>
UniString UniString::Printf(const UniString& format, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return Format(format, nullptr, 0);
    } else {
        const FormatArgument arguments[] = {MakeFormatArgument(args)...};
        return Format(format, arguments, sizeof...(Args));
    }
}

} // namespace GS
