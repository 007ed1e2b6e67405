/*
 * Turns one line into word, text and number tokens in a single pass from left to right. Tokenize
 * first checks the whole line for valid UTF-8 and then hands it to a LineScanner, whose position
 * `at` is shared by its scanning methods: each starts at the first byte of its piece and leaves
 * `at` just behind it. A quote leads to ScanText, anything else but a # to ScanBare, which turns a
 * word that starts like a number into one or refuses it. Errors leave as LexError with a column
 * counted from 1.
 */
#include "Script/Lexer.hpp"

#include <Bench/Quoted.hpp>

#include <charconv>
#include <limits>

namespace Script {

namespace {

// Spelled out instead of calling std::isspace, so that the answer depends on no locale and the
// bytes of a multi-byte character never count as space.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Length of the UTF-8 sequence starting at bytes[at], or 0 when it is not a valid one.
std::size_t Utf8SequenceLength(std::string_view bytes, std::size_t at) {
    // Without the cast a byte such as 0xC3 would be negative where char is signed, and would pass
    // the next test as ASCII.
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    char32_t codePoint = 0;
    // The high bits of the lead byte give the length, the low bits start the code point. For C3 A9
    // the lead gives length 2 and 3; the next byte adds 0x29, and (3 << 6) | 0x29 is 0xE9.
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end is refused here, before the loop reads past the bytes.
    if (at + length > bytes.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(bytes[at + i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Indexed by length. C0 80 decodes to 0, which is below 0x80, so this overlong form is
    // refused.
    constexpr char32_t smallestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < smallestOfLength[length] || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

// Column of the first byte that breaks UTF-8, or 0 when all is well.
std::size_t FirstInvalidUtf8Column(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = Utf8SequenceLength(bytes, at);
        if (length == 0)
            return at + 1;
        at += length;
    }
    return 0;
}

class LineScanner {
public:
    explicit LineScanner(std::string_view line) : line(line) {}

    std::vector<Token> Scan() {
        std::vector<Token> tokens;
        while (SkipSpace()) {
            if (line[at] == '#')
                break;
            tokens.push_back(line[at] == '"' ? ScanText() : ScanBare());
        }
        return tokens;
    }

private:
    bool SkipSpace() {
        while (at < line.size() && IsSpace(line[at]))
            ++at;
        return at < line.size();
    }

    Token ScanText() {
        Token token{Token::Kind::Text, {}, 0, at + 1};
        ++at;
        while (true) {
            if (at >= line.size())
                throw LexError(token.column, "unterminated text: a closing \" is missing");
            // `at` moves on before the byte is looked at, so ScanEscape starts at the byte after
            // the backslash.
            const char c = line[at++];
            if (c == '"')
                break;
            if (c == '\\')
                token.text += ScanEscape();
            else
                token.text += c;
        }
        if (at < line.size() && !IsSpace(line[at]) && line[at] != '#')
            throw LexError(at + 1, "a space must follow the closing \" of a text");
        return token;
    }

    // The escapes of Bench::Quoted, so that a script reads back every text the bench writes.
    char ScanEscape() {
        if (at >= line.size())
            throw LexError(at, "unterminated text: a closing \" is missing");
        const std::optional<Bench::Escape> escape = Bench::ReadEscape(line, at);
        // `at` is the index after the backslash and so equals the backslash's column counted from
        // 1: in "a\q" the backslash has index 2, `at` is 3, and column 3 is reported.
        if (!escape)
            throw LexError(at, "unknown escape \\" + EscapeSpelling() +
                                   " in a text (known: \\\" \\\\ \\n \\r \\t, and \\x00 to \\x1F and \\x7F)");
        at += escape->length;
        return escape->character;
    }

    // What follows the backslash as far as it belongs to an escape: "q", or "x" and up to two ASCII digits.
    std::string EscapeSpelling() const {
        std::string spelling(1, line[at]);
        for (std::size_t i = at + 1; line[at] == 'x' && i < at + 3 && i < line.size(); ++i) {
            if (static_cast<unsigned char>(line[i]) >= 0x80)
                break;
            spelling += line[i];
        }
        return spelling;
    }

    Token ScanBare() {
        const std::size_t start = at;
        while (at < line.size() && !IsSpace(line[at]) && line[at] != '#') {
            if (line[at] == '"')
                throw LexError(at + 1, "a quote inside a word: put a space before the text");
            ++at;
        }
        Token token{Token::Kind::Word, std::string(line.substr(start, at - start)), 0, start + 1};
        if (LooksNumeric(token.text))
            MakeNumber(token);
        return token;
    }

    // One digit after an optional sign is enough. So 12abc goes to MakeNumber and is refused there
    // instead of passing as a word, while - and -a stay words.
    static bool LooksNumeric(const std::string& word) {
        if (word.empty())
            return false;
        const std::size_t first = (word[0] == '-' || word[0] == '+') ? 1 : 0;
        return first < word.size() && IsDigit(word[first]);
    }

    static void MakeNumber(Token& token) {
        const std::string& word = token.text;
        const bool negative = word[0] == '-';
        std::size_t digits = (word[0] == '-' || word[0] == '+') ? 1 : 0;
        int base = 10;
        // A lone 0 stays decimal. 0x gets base 16 with no digits left, which the begin == end test
        // below refuses.
        if (word.size() > digits + 1 && word[digits] == '0' &&
            (word[digits + 1] == 'x' || word[digits + 1] == 'X')) {
            base = 16;
            digits += 2;
        }
        std::uint64_t magnitude = 0;
        const char* begin = word.data() + digits;
        const char* end = word.data() + word.size();
        // On overflow `stop` still ends up behind the last digit, so too many digits followed by a
        // letter count as malformed, and digits alone as too large.
        const auto [stop, error] = std::from_chars(begin, end, magnitude, base);
        if (begin == end || stop != end || error == std::errc::invalid_argument)
            throw LexError(token.column, "malformed number " + Abbreviated(word));
        // The negative range reaches one further: 9223372036854775808 is refused,
        // -9223372036854775808 is taken.
        const std::uint64_t limit =
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
        if (error == std::errc::result_out_of_range || magnitude > limit)
            throw LexError(token.column, "number " + Abbreviated(word) + " is too large");
        token.kind = Token::Kind::Number;
        // The subtraction wraps in unsigned arithmetic, so that even the smallest 64-bit value is
        // reached without signed overflow.
        token.number =
            negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    }

    std::string_view line;
    std::size_t at = 0;
};

} // namespace

std::vector<Token> Tokenize(std::string_view line) {
    // Comments are checked too, since this happens before any splitting.
    if (const std::size_t column = FirstInvalidUtf8Column(line); column != 0)
        throw LexError(column, "the line is not valid UTF-8");
    return LineScanner(line).Scan();
}

bool IsValidUtf8(std::string_view bytes) {
    return FirstInvalidUtf8Column(bytes) == 0;
}

std::string Quote(std::string_view text) {
    return Bench::Quoted(text);
}

std::string Token::Describe() const {
    switch (kind) {
    case Kind::Text:
        // Shortened before quoting, so that the closing quote is not cut off.
        return Quote(Abbreviated(text));
    case Kind::Number:
    case Kind::Word:
        break;
    }
    return Abbreviated(text);
}

} // namespace Script
