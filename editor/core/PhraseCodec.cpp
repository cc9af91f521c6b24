#include "PhraseCodec.h"

#include "PhraseCipher.h"

#include <exception>

namespace editor {

PhraseTexts DecodePhrase(const std::string &phrase, const std::string &sound, const std::string &key)
{
    PhraseTexts r{PhraseCipher("D", phrase, key), sound, kMarkPlain};
    try {
        r.sound = PhraseCipher("D", sound, key);
    } catch (const std::exception &) {
    }
    return r;
}

bool IsEncodedPhrase(const std::string &phrase, const std::string &key)
{
    return DecodesWithKey(phrase, key);
}

} // namespace editor
