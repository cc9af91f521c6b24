#pragma once
// Encoding with a given first value, so that encoded texts can be checked by hand.
#include <string>

namespace cipher_detail {

// Mode "E" of PhraseCipher with seed as the first value instead of a random one.
std::string PhraseCipherWithSeed(const std::string &text, const std::string &key,
                                 unsigned char seed);

} // namespace cipher_detail
