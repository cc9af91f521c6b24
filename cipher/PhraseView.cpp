#include "PhraseView.h"

#include "PhraseCipher.h"

std::string ShownPhrase(const std::string &stored, const std::string &key, bool *decoded)
{
    try {
        std::string d = PhraseCipher("D", stored, key);
        if (decoded)
            *decoded = true;
        return d;
    } catch (const EConvertError &) {
        if (decoded)
            *decoded = false;
        return stored;
    }
}

bool DecodesWithKey(const std::string &stored, const std::string &key)
{
    bool decoded = false;
    ShownPhrase(stored, key, &decoded);
    return decoded;
}
