#pragma once
// Encoding of a phrase together with its sound name, and the trial decoding that tells
// an encoded phrase from a plain one. Lesson bytes in and out. The encoding rule and
// the marks live in the cipher's PhraseView, shared with the viewer and the tool.
#include "PhraseView.h"

#include <string>

namespace editor {

using ::kMarkEncoded;
using ::kMarkPlain;
using ::kNoSound;
using ::PhraseTexts;

// Encodes both texts with the key; an empty sound name becomes kNoSound first.
// Raises EConvertError (the cipher's) for an empty key.
using ::EncodePhrase;
// Decodes the phrase (raises EConvertError when it is not encoded text) and the sound
// name; a sound name chosen after encoding is still plain and stays as it is.
PhraseTexts DecodePhrase(const std::string &phrase, const std::string &sound, const std::string &key);
// Whether the phrase reads as encoded text: its trial decoding succeeds.
bool IsEncodedPhrase(const std::string &phrase, const std::string &key);

} // namespace editor
