#pragma once
#include <stdexcept>
#include <string>

// Raised by mode "D" for text that is not hexadecimal pairs, and by both modes for
// an empty key. The caller's target stays unchanged.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// mode "E" encodes text with key, "D" decodes it; any other mode gives "".
// Text and key are lesson bytes (Windows-1250).
std::string PhraseCipher(const std::string &mode, const std::string &text, const std::string &key);

// The build's default lesson key (the editor's key field and the viewer's password).
const char *DefaultLessonKey();
