#pragma once
// The lesson identity row (autor.kod1, kod2, lekcja) and the author-code lock, in one
// place: kRandomLetterCount random letters followed by the author code, through the
// identity cipher; kod2 is kod1 reversed. Everything here works on lesson bytes.
#include <cstddef>
#include <string>

namespace editor::identity {

// How many random letters stand before the author code in the decrypted kod1: they make
// two identity rows of the same code differ.
inline constexpr std::size_t kRandomLetterCount = 22;

// The alphabet of the random prefix: A to Z and a to z, each equally likely.
inline constexpr const char *kRandomAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

struct IdentityRow {
    std::string kod1;     // identity text of the letters and the author code
    std::string kod2;     // kod1 reversed character by character
    std::string lekcja;   // the lesson name, plain
};

// kRandomLetterCount letters drawn from kRandomAlphabet.
std::string RandomLetters();

// A new identity row for an author code and a lesson name.
IdentityRow MakeIdentityRow(const std::string &authorCode, const std::string &lessonName);

// The author code kept in kod1: what follows the random letters of the decrypted text;
// empty when kod1 does not decrypt (such as the seed identity of a new lesson).
std::string AuthorCodeOf(const std::string &kod1);

// The lock's test: the typed code equals the stored one byte for byte, case included.
bool AuthorCodeUnlocks(const std::string &kod1, const std::string &typedCode);

} // namespace editor::identity
