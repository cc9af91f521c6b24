// The identity row and the author-code lock as the editor and the lesson tool share them.
#include "LessonIdentity.h"
#include "multicrypt.h"

#include <gtest/gtest.h>

using namespace identity;

// kod1 must hold three characters per input character: the 22 letters plus the 10 of "nauczyciel"
// give 3 × 32 = 96. Decrypting yields the letters followed by the author code, and kod2 is kod1
// reversed character for character.
TEST(LessonIdentity, RowIsTheLettersAndCodeEncryptedWithKod2Reversed)
{
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUv";
    const IdentityRow row = MakeIdentityRow("nauczyciel", "Angielski", letters, IdentityKey());
    EXPECT_EQ(row.kod1.size(), 3 * (22 + 10));
    EXPECT_EQ(DecryptIdentity(row.kod1, IdentityKey()), letters + "nauczyciel");
    EXPECT_EQ(row.kod2, std::string(row.kod1.rbegin(), row.kod1.rend()));
    EXPECT_EQ(row.lekcja, "Angielski");
}

// The lock opens only on an exact match, so case, a missing letter and a trailing space each keep
// it shut. A kod1 that MakeIdentityRow did not produce, or one made with an empty author code,
// opens only for empty text.
TEST(LessonIdentity, AuthorCodeReadBackAndLockDecisions)
{
    const std::string polish = "\xB3\xF3\xBF\x6B\x6F";   // "łóżko" in Windows-1250
    const std::string seed = "9F0AC61B3D";                // a new lesson's identity
    const std::string own = MakeIdentityRow("Kod", "x").kod1;
    const std::string pl = MakeIdentityRow(polish, "x").kod1;
    const std::string none = MakeIdentityRow("", "x").kod1;
    // Case holds kod1 by reference, so the strings above must live as long as the array.
    struct Case {
        const std::string &kod1;
        std::string typed;
        bool unlocks;
    } cases[] = {
        {own, "Kod", true},   {own, "kod", false},  {own, "Ko", false},  {own, "Kod ", false},
        {own, "", false},     {pl, polish, true},   {pl, "lozko", false}, {seed, "", true},
        {seed, "9F0AC61B3D", false}, {none, "", true}, {none, "x", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AuthorCodeUnlocks(c.kod1, c.typed), c.unlocks) << c.kod1 << " / " << c.typed;
    EXPECT_EQ(AuthorCodeOf(own), "Kod");
    EXPECT_EQ(AuthorCodeOf(seed), "");
    // A kod1 that decrypts to only the 22 letters has no author code, so AuthorCodeOf gives an
    // empty string.
    EXPECT_EQ(AuthorCodeOf(EncryptIdentity("only22lettersABCDEFGHI", IdentityKey())), "");
}

// Each RandomLetters call must give new ASCII letters, so two rows made from the same inputs
// differ. A prefix that is too short makes MakeIdentityRow throw invalid_argument.
TEST(LessonIdentity, RandomPrefixIsFreshLettersEveryTime)
{
    const std::string a = RandomLetters(), b = RandomLetters();
    ASSERT_EQ(a.size(), kRandomLetterCount);
    EXPECT_NE(a, b);
    for (char c : a + b)
        EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) << c;
    EXPECT_NE(MakeIdentityRow("k", "n").kod1, MakeIdentityRow("k", "n").kod1);
    EXPECT_THROW(MakeIdentityRow("k", "n", "short", IdentityKey()), std::invalid_argument);
}
