// Identity cipher: decrypting anything never throws; encrypting then decrypting gives
// the text back.
#include "FuzzCommon.h"
#include "multicrypt.h"

#include <cstdlib>

// This target needs no set-up.
void orlikFuzzInit(int *, char ***) {}

std::vector<std::string> orlikFuzzSeeds()
{
    // Each seed follows the splitKeyAndText layout: a length byte, then the key, then the text.
    return {std::string("\x09k%wu+zd~e", 10) + EncryptIdentity("ABCDEFGHIJKLMNOPQRSTUVkaligrafowy", "k%wu+zd~e"),
            std::string("\x09k%wu+zd~e", 10) + "9F0AC61B3D",
            std::string("\x01x", 2) + "256999000", std::string("\x00", 1) + "123",
            std::string("\x02" "ab", 3) + "12a456", std::string("\x02" "ab", 3) + "-01+02 03"};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // splitKeyAndText needs at least one byte.
    if (size == 0)
        return 0;
    std::string key, text;
    fuzz::splitKeyAndText(data, size, key, text);
    try {
        const std::string plain = DecryptIdentity(text, key);
        // A non-empty result must hold one byte for every three text characters, so 9 characters
        // must give 3 bytes. An empty result is accepted for any text.
        if (!plain.empty() && plain.size() * 3 != text.size())
            std::abort();
        const std::string enc = EncryptIdentity(text, key);
        // Length and round trip are checked only with a non-empty key.
        if (!key.empty() && enc.size() != 3 * text.size())
            std::abort();
        if (!key.empty() && DecryptIdentity(enc, key) != text)
            std::abort();
    } catch (...) {
        std::abort();   // documented never to throw
    }
    return 0;
}
