#pragma once
// What the programs make of a stored phrase or sound name: the one rule that decides
// "encoded", shared by the viewer, the editor and the lesson tool.
#include <string>

// The viewer's rule: a stored text that decodes with key (hexadecimal pairs, see
// PhraseCipher "D") is shown decoded; any other text is shown as it is stored.
// decoded, when given, tells which.
std::string ShownPhrase(const std::string &stored, const std::string &key, bool *decoded = nullptr);

// Whether the stored text decodes with key, i.e. the viewer shows it decoded.
bool DecodesWithKey(const std::string &stored, const std::string &key);
