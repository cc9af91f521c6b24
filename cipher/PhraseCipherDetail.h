#pragma once
// Encoding with a given first value, so that encoded texts can be checked by hand, and
// decoding that answers instead of raising.
#include <string>

namespace cipher_detail {

// Mode "E" of PhraseCipher with seed as the first value instead of a random one.
std::string PhraseCipherWithSeed(const std::string &text, const std::string &key,
                                 unsigned char seed);

// Mode "D" of PhraseCipher without the exception: false, out unspecified, where mode "D"
// raises EConvertError.
bool TryDecode(const std::string &text, const std::string &key, std::string &out);

} // namespace cipher_detail
