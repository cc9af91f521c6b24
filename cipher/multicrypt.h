#pragma once
#include <string>

// Repeating-key XOR written as three decimal digits per byte. Never throws:
// every failure yields "".
std::string EncryptIdentity(const std::string &text, const std::string &key);
std::string DecryptIdentity(const std::string &text, const std::string &key);

// The build's identity key (the setting IdentityKey).
const char *IdentityKey();
