// Phrase cipher: decoding any text with any key either gives a text or raises
// EConvertError; encoding then decoding gives the text back.
#include "FuzzCommon.h"
#include "PhraseCipher.h"

#include <algorithm>
#include <cstdlib>

void orlikFuzzInit(int *, char ***) {}

std::vector<std::string> orlikFuzzSeeds()
{
    return {std::string("\x06tulipa", 7) + "3A1F0B7C",
            std::string("\x06tulipa", 7) + PhraseCipher("E", "Fraza tekstu nr. 1", "tulipa"),
            std::string("\x01x", 2) + "ff00aa", std::string("\x00", 1) + "00",
            std::string("\x03" "abc", 4) + "Fraza tekstu nr. 1", std::string("\x02zz", 3) + "0",
            std::string("\x02zz", 3) + "012"};
}

// Input: key length byte, key, text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::string key, text;
    fuzz::splitKeyAndText(data, size, key, text);

    try {
        const std::string plain = PhraseCipher("D", text, key);
        // One plain byte per pair after the first (a last odd character is ignored,
        // except the third of a three-character text).
        if (plain.size() != std::max<std::size_t>(1, (text.size() - 2) / 2))
            std::abort();
    } catch (const EConvertError &) {
    }
    for (const char *mode : {"e", "d", "", "ED", "X"})
        if (!PhraseCipher(mode, text, key).empty())
            std::abort();

    // Lesson texts never hold a zero byte.
    std::string clean;
    for (char c : text)
        if (c != 0)
            clean += c;
    try {
        const std::string enc = PhraseCipher("E", clean, key);
        if (enc.size() != 2 + 2 * clean.size())
            std::abort();
        for (char c : enc)
            if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
                std::abort();
        if (!clean.empty()) {
            const std::string back = PhraseCipher("D", enc, key);
            if (back.size() != clean.size())
                std::abort();
            for (std::size_t i = 0; i < clean.size(); ++i)
                if (back[i] != clean[i] && !(static_cast<unsigned char>(clean[i]) == 255 && back[i] == 0))
                    std::abort();
        }
    } catch (const EConvertError &) {
        if (!key.empty())
            std::abort();   // only an empty key may refuse an encoding
    }
    return 0;
}
