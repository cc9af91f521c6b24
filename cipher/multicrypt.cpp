/*
 * Repeating-key XOR of bytes, each result written as three decimal digits. Decryption reads the
 * digits back in groups of three and XORs each group with the same key position.
 */
#include "multicrypt.h"

std::string EncryptIdentity(const std::string &text, const std::string &key)
{
    if (key.empty())
        return std::string();
    std::string out;
    out.reserve(3 * text.size());
    size_t k = 0;
    for (char ch : text) {
        const int v = static_cast<unsigned char>(ch) ^ static_cast<unsigned char>(key[k]);
        // Worked: byte 65 XOR key byte 66 gives 3, written "003"; a result of 255 is written
        // "255".
        out += static_cast<char>('0' + v / 100);
        out += static_cast<char>('0' + v / 10 % 10);
        out += static_cast<char>('0' + v % 10);
        k = k + 1 == key.size() ? 0 : k + 1;
    }
    return out;
}

std::string DecryptIdentity(const std::string &text, const std::string &key)
{
    if (text.empty() || text.size() % 3 != 0 || key.empty())
        return std::string();
    std::string out;
    out.reserve(text.size() / 3);
    size_t k = 0;
    for (size_t g = 0; g < text.size(); g += 3) {
        int v = 0;
        for (size_t i = g; i < g + 3; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return std::string();
            v = v * 10 + (text[i] - '0');
        }
        // A group above 255 keeps only its low byte, and any non-digit empties the whole result.
        out += static_cast<char>((v & 0xFF) ^ static_cast<unsigned char>(key[k]));
        k = k + 1 == key.size() ? 0 : k + 1;
    }
    return out;
}

const char *IdentityKey()
{
    return ORLIK_IDENTITY_KEY;
}
