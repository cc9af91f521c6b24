/*
 * Applies the lesson cipher to phrases. ShownPhrase and DecodesWithKey try a decode that does not
 * raise, and ShownPhrase falls back to the stored text. HasEncoderForm checks only the shape the
 * encoder writes. EncodePhrase encodes a phrase together with its sound name.
 */
#include "PhraseView.h"

#include "PhraseCipher.h"
#include "PhraseCipherDetail.h"

std::string ShownPhrase(const std::string &stored, const std::string &key, bool *decoded)
{
    std::string shown;
    const bool ok = cipher_detail::TryDecode(stored, key, shown);
    if (decoded)
        *decoded = ok;
    return ok ? shown : stored;
}

bool DecodesWithKey(const std::string &stored, const std::string &key)
{
    std::string shown;
    return cipher_detail::TryDecode(stored, key, shown);
}

bool HasEncoderForm(const std::string &text, bool anyCase)
{
    // At least four digits are needed: the first value's pair and one encoded byte. "A1B2" passes;
    // "A1" and "A1B" do not.
    if (text.size() < 4 || text.size() % 2 != 0)
        return false;
    for (char c : text) {
        const bool digit = c >= '0' && c <= '9', upper = c >= 'A' && c <= 'F', lower = c >= 'a' && c <= 'f';
        if (!digit && !upper && !(anyCase && lower))
            return false;
    }
    return true;
}

PhraseTexts EncodePhrase(const std::string &phrase, const std::string &sound, const std::string &key)
{
    return {PhraseCipher("E", phrase, key), PhraseCipher("E", sound.empty() ? kNoSound : sound, key),
            kMarkEncoded};
}
