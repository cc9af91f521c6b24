#include "PhraseCodec.h"

#include "PhraseCipher.h"
#include "PhraseView.h"

namespace editor {

PhraseTexts DecodePhrase(const std::string &phrase, const std::string &sound, const std::string &key)
{
    // The sound name is shown as the viewer looks it up: decoded when it decodes.
    return PhraseTexts{PhraseCipher("D", phrase, key), ShownPhrase(sound, key), kMarkPlain};
}

bool IsEncodedPhrase(const std::string &phrase, const std::string &key)
{
    return DecodesWithKey(phrase, key);
}

} // namespace editor
