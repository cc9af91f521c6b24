#pragma once
// Encoding of a phrase together with its sound name, and the trial decoding that tells
// an encoded phrase from a plain one. Lesson bytes in and out.
#include <string>

namespace editor {

// The mark a record keeps beside each phrase: encoded or plain.
inline constexpr const char *kMarkEncoded = "Zak";
inline constexpr const char *kMarkPlain = "Nie";
// The sound name encoded for a phrase that has none.
inline constexpr const char *kNoSound = "brak";

struct PhraseTexts {
    std::string phrase, sound, mark;
};

// Encodes both texts with the key; an empty sound name becomes kNoSound first.
// Raises EConvertError (the cipher's) for an empty key.
PhraseTexts EncodePhrase(const std::string &phrase, const std::string &sound, const std::string &key);
// Decodes the phrase (raises EConvertError when it is not encoded text) and the sound
// name; a sound name chosen after encoding is still plain and stays as it is.
PhraseTexts DecodePhrase(const std::string &phrase, const std::string &sound, const std::string &key);
// Whether the phrase reads as encoded text: its trial decoding succeeds.
bool IsEncodedPhrase(const std::string &phrase, const std::string &key);

} // namespace editor
