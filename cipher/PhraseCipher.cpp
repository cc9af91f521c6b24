#include "PhraseCipher.h"
#include "PhraseCipherDetail.h"

#include <algorithm>
#include <random>

namespace {

const char kHex[] = "0123456789ABCDEF";

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The pair (or single character) as a number; -1 for an empty or non-hex piece.
int hexValue(const char *piece, std::size_t length)
{
    int v = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const int d = hexDigit(piece[i]);
        if (d < 0)
            return -1;
        v = v * 16 + d;
    }
    return length == 0 ? -1 : v;
}

[[noreturn]] void notEncoded(const std::string &piece)
{
    std::string shown;
    for (char c : piece)   // the message stays printable whatever the bytes were
        shown += (c >= 0x20 && c < 0x7F) ? c : '?';
    throw EConvertError("Tekst nie jest zakodowany: \xE2\x80\x9E" + shown +
                        "\xE2\x80\x9D nie jest liczb\xC4\x85 szesnastkow\xC4\x85.");
}

void requireKey(const std::string &key)
{
    if (key.empty())
        throw EConvertError("Klucz nie mo\xC5\xBC"
                            "e by\xC4\x87 pusty.");
}

// Cycles through the key from its first byte.
class KeyCursor {
public:
    explicit KeyCursor(const std::string &key) : FKey(key) {}
    unsigned char next()
    {
        FK = FK < FKey.size() ? FK + 1 : 1;
        return static_cast<unsigned char>(FKey[FK - 1]);
    }

private:
    const std::string &FKey;
    size_t FK = 0;
};

// The decoding of text with a non-empty key; false, with the offending piece in bad,
// when a piece the decoder reads is not hexadecimal. Most stored texts are plain, so
// telling them apart must not cost an exception each.
bool decodeInto(const std::string &text, const std::string &key, std::string &out, std::string *bad)
{
    KeyCursor k(key);
    // The piece at 1-based position pos, as the format counts: two characters, fewer at
    // the end, none past it.
    const auto piece = [&](std::size_t pos, int &value) {
        const std::size_t at = pos - 1, length = pos <= text.size() ? std::min<std::size_t>(2, text.size() - at) : 0;
        value = hexValue(text.data() + (length ? at : 0), length);
        if (value < 0 && bad)
            *bad = length ? text.substr(at, length) : std::string();
        return value >= 0;
    };
    int prev = 0;
    if (!piece(1, prev))
        return false;
    out.clear();
    out.reserve(text.size() / 2);
    size_t pos = 3;
    do {
        int c = 0;
        if (!piece(pos, c))
            return false;
        const int d = c ^ k.next();
        int plain = prev < d ? d - prev : d - prev + 255;
        // A plain 255 after a cipher value 255 comes out as 0; plain text never holds 0.
        if (plain == 0)
            plain = 255;
        out += static_cast<char>(plain);
        prev = c;
        pos += 2;
    } while (pos < text.size());
    return true;
}

std::string decode(const std::string &text, const std::string &key)
{
    requireKey(key);
    std::string out, bad;
    if (!decodeInto(text, key, out, &bad))
        notEncoded(bad);
    return out;
}

} // namespace

namespace cipher_detail {

bool TryDecode(const std::string &text, const std::string &key, std::string &out)
{
    return !key.empty() && decodeInto(text, key, out, nullptr);
}

std::string PhraseCipherWithSeed(const std::string &text, const std::string &key,
                                 unsigned char seed)
{
    requireKey(key);
    KeyCursor k(key);
    std::string out;
    out.reserve(2 + 2 * text.size());
    int prev = seed;
    out += kHex[prev >> 4];
    out += kHex[prev & 15];
    for (char ch : text) {
        const int p = static_cast<unsigned char>(ch);
        const int c = ((prev + p) % 255) ^ k.next();
        out += kHex[c >> 4];
        out += kHex[c & 15];
        prev = c;
    }
    return out;
}

} // namespace cipher_detail

std::string PhraseCipher(const std::string &mode, const std::string &text, const std::string &key)
{
    if (mode == "E") {
        static std::mt19937 gen{std::random_device{}()};
        std::uniform_int_distribution<int> first(0, 255);
        return cipher_detail::PhraseCipherWithSeed(text, key,
                                                   static_cast<unsigned char>(first(gen)));
    }
    if (mode == "D")
        return decode(text, key);
    return std::string();
}

const char *DefaultLessonKey()
{
    return ORLIK_DEFAULT_LESSON_KEY;
}
