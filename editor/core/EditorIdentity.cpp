/*
 * Builds and reads lesson identity rows. A new row encrypts random letters followed by the author
 * code with the identity key, and kod2 is kod1 reversed. Reading decrypts kod1 and drops the
 * letters, and the lock compares the result with the typed code.
 */
#include "EditorIdentity.h"

#include "multicrypt.h"

#include <cstring>
#include <random>

namespace editor::identity {

std::string RandomLetters()
{
    // One generator per thread, seeded once from the system's random device, so calls on different
    // threads share no state.
    static thread_local std::mt19937 gen{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, std::strlen(kRandomAlphabet) - 1);
    std::string r;
    r.reserve(kRandomLetterCount);
    while (r.size() < kRandomLetterCount)
        r.push_back(kRandomAlphabet[pick(gen)]);
    return r;
}

IdentityRow MakeIdentityRow(const std::string &authorCode, const std::string &lessonName)
{
    IdentityRow row;
    row.kod1 = EncryptIdentity(RandomLetters() + authorCode, IdentityKey());
    row.kod2.assign(row.kod1.rbegin(), row.kod1.rend());
    row.lekcja = lessonName;
    return row;
}

std::string AuthorCodeOf(const std::string &kod1)
{
    const std::string d = DecryptIdentity(kod1, IdentityKey());
    // A decrypted text of 22 bytes or fewer holds nothing after the letters and yields empty.
    return d.size() > kRandomLetterCount ? d.substr(kRandomLetterCount) : std::string();
}

bool AuthorCodeUnlocks(const std::string &kod1, const std::string &typedCode)
{
    return typedCode == AuthorCodeOf(kod1);
}

} // namespace editor::identity
