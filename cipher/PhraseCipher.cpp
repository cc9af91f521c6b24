#include "PhraseCipher.h"
#include "PhraseCipherDetail.h"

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

// The pair (or single character) as a number; an empty or non-hex piece is an error.
int readHex(const std::string &piece)
{
    int v = 0;
    for (char c : piece) {
        const int d = hexDigit(c);
        if (d < 0) {
            v = -1;
            break;
        }
        v = v * 16 + d;
    }
    if (piece.empty() || v < 0) {
        std::string shown;
        for (char c : piece)   // the message stays printable whatever the bytes were
            shown += (c >= 0x20 && c < 0x7F) ? c : '?';
        throw EConvertError("Tekst nie jest zakodowany: \xE2\x80\x9E" + shown +
                            "\xE2\x80\x9D nie jest liczb\xC4\x85 szesnastkow\xC4\x85.");
    }
    return v;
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

std::string decode(const std::string &text, const std::string &key)
{
    requireKey(key);
    KeyCursor k(key);
    int prev = readHex(text.substr(0, 2));
    std::string out;
    size_t pos = 3;   // 1-based, as the format counts
    do {
        const int c = readHex(pos <= text.size() ? text.substr(pos - 1, 2) : std::string());
        const int d = c ^ k.next();
        int plain = prev < d ? d - prev : d - prev + 255;
        // A plain 255 after a cipher value 255 comes out as 0; plain text never holds 0.
        if (plain == 0)
            plain = 255;
        out += static_cast<char>(plain);
        prev = c;
        pos += 2;
    } while (pos < text.size());
    return out;
}

} // namespace

namespace cipher_detail {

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
