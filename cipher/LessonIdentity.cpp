/*
 * Builds and reads a lesson's identity row. A fresh run of random letters goes before the author
 * code, and the whole is encrypted with EncryptIdentity into kod1; kod2 is kod1 reversed.
 * AuthorCodeOf decrypts kod1 and drops the letter prefix. The overloads without a key use the
 * build's IdentityKey.
 */
#include "LessonIdentity.h"

#include "multicrypt.h"

#include <cstring>
#include <random>
#include <stdexcept>

namespace identity {

std::string RandomLetters()
{
    static thread_local std::mt19937 gen{std::random_device{}()};
    const std::size_t alphabet = std::strlen(kRandomAlphabet);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet - 1);
    std::string r;
    r.reserve(kRandomLetterCount);
    while (r.size() < kRandomLetterCount)
        r.push_back(kRandomAlphabet[pick(gen)]);
    return r;
}

std::string ReverseText(const std::string &text)
{
    return std::string(text.rbegin(), text.rend());
}

IdentityRow MakeIdentityRow(const std::string &authorCode, const std::string &lessonName)
{
    return MakeIdentityRow(authorCode, lessonName, RandomLetters(), IdentityKey());
}

IdentityRow MakeIdentityRow(const std::string &authorCode, const std::string &lessonName,
                            const std::string &letters, const std::string &key)
{
    if (letters.size() != kRandomLetterCount)
        throw std::invalid_argument("identity prefix must be 22 letters");
    IdentityRow row;
    // The random prefix makes kod1 differ between rows that share an author code. Each byte
    // becomes three digits, so kod1 holds 3 × (prefix + code length) digits.
    row.kod1 = EncryptIdentity(letters + authorCode, key);
    row.kod2 = ReverseText(row.kod1);
    row.lekcja = lessonName;
    return row;
}

std::string AuthorCodeOf(const std::string &kod1)
{
    return AuthorCodeOf(kod1, IdentityKey());
}

std::string AuthorCodeOf(const std::string &kod1, const std::string &key)
{
    const std::string d = DecryptIdentity(kod1, key);
    // A decoding no longer than the prefix, including the empty result of a failed decryption,
    // gives an empty code.
    return d.size() > kRandomLetterCount ? d.substr(kRandomLetterCount) : std::string();
}

bool AuthorCodeUnlocks(const std::string &kod1, const std::string &typedCode)
{
    return typedCode == AuthorCodeOf(kod1);
}

} // namespace identity
