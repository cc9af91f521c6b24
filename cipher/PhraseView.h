#pragma once
// What the programs make of a phrase and its sound name: the one rule that decides
// "encoded" and the one that encodes, shared by the viewer, the editor and the lesson
// tool. Lesson bytes in and out.
#include <string>

// The viewer's rule: a stored text that decodes with key (hexadecimal pairs, see
// PhraseCipher "D") is shown decoded; any other text is shown as it is stored.
// decoded, when given, tells which.
std::string ShownPhrase(const std::string &stored, const std::string &key, bool *decoded = nullptr);

// Whether the stored text decodes with key, i.e. the viewer shows it decoded.
bool DecodesWithKey(const std::string &stored, const std::string &key);

// The form the encoder writes: an even number (4 or more) of hexadecimal digits, in
// upper case as it writes them, or with anyCase in either (as a spreadsheet may have
// turned them). Text the viewer decodes without this form was typed by a person.
bool HasEncoderForm(const std::string &text, bool anyCase = false);

// The mark a record keeps beside each phrase: encoded or plain.
inline constexpr const char *kMarkEncoded = "Zak";
inline constexpr const char *kMarkPlain = "Nie";
// The sound name that stands for "no recording"; encoded for a phrase that has none.
inline constexpr const char *kNoSound = "brak";

struct PhraseTexts {
    std::string phrase, sound, mark;
};

// The encoding rule: the phrase and its sound name encoded with the key, an empty sound
// name as kNoSound, and the mark kMarkEncoded. Raises EConvertError (the cipher's) for
// an empty key.
PhraseTexts EncodePhrase(const std::string &phrase, const std::string &sound, const std::string &key);
