/*
 * Checks an identity cipher that writes each text byte as three decimal digits of that byte XOR
 * the matching key byte, and reads such digit groups back; the key starts over when it runs out.
 * The tests pin exact output on hand-worked cases and round trips of all 256 byte values. They
 * also cover the empty text returned for malformed digit strings or an empty key, and how a digit
 * group above 255 is read.
 */
#include "multicrypt.h"

#include <gtest/gtest.h>

TEST(IdentityCipher, EncryptsHandWorkedVectors)
{
    struct Case {
        const char *text, *key, *expected;
    } cases[] = {
        {"", "k%wu+zd~e", ""},
        {"A", "k%wu+zd~e", "042"},           // 65 ^ 107
        {"AB", "k%wu+zd~e", "042103"},       // 66 ^ 37
        {"aaa", "ab", "000003000"},          // the key starts over
        {"\xFF", "\x01", "254"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EncryptIdentity(c.text, c.key), c.expected) << c.text;
}

TEST(IdentityCipher, EveryByteRoundTripsAndIsDeterministic)
{
    std::string text;
    for (int b = 0; b <= 255; ++b)
        text += static_cast<char>(b);
    // The third key holds a zero byte, so it is built with an explicit length of 3; read as a char
    // pointer it would end before that byte.
    for (const std::string key : {std::string(IdentityKey()), std::string("a"),
                                  std::string("\xFF\x00\x7F", 3)}) {
        const std::string enc = EncryptIdentity(text, key);
        ASSERT_EQ(enc.size(), 3 * text.size());
        EXPECT_EQ(enc.find_first_not_of("0123456789"), std::string::npos);
        EXPECT_EQ(EncryptIdentity(text, key), enc);
        EXPECT_EQ(DecryptIdentity(enc, key), text);
    }
}

TEST(IdentityCipher, BadInputDecryptsToEmptyText)
{
    for (const std::string bad : {"", "9F0AC61B3D", "12A456", "1234", "00 001", "-01002",
                                  "+01002"})
        EXPECT_EQ(DecryptIdentity(bad, IdentityKey()), "") << bad;
}

TEST(IdentityCipher, EmptyKeyGivesEmptyText)
{
    EXPECT_EQ(EncryptIdentity("abc", ""), "");
    EXPECT_EQ(DecryptIdentity("042103", ""), "");
}

TEST(IdentityCipher, GroupsAbove255KeepTheirLow8Bits)
{
    // Only the low 8 bits of a group count: 256 reads as 0 and 353 as 97, so such groups decode
    // even though no encoding ever writes them.
    EXPECT_EQ(DecryptIdentity("256", "a"), "a");                     // 0 ^ 'a'
    EXPECT_EQ(DecryptIdentity("353", "a"), std::string(1, '\0'));    // 97 ^ 97
    EXPECT_EQ(DecryptIdentity("999", "\x01"), "\xE6");               // 231 ^ 1
}

// Whatever key the build was given, an author code comes back from its identity text.
TEST(IdentityCipher, TheBuildsKeyGivesTheAuthorCodeBack)
{
    ASSERT_NE(std::string(IdentityKey()), "");
    const std::string code = "nauczyciel \xB9";
    const std::string text = EncryptIdentity(code, IdentityKey());
    EXPECT_EQ(text.size(), 3 * code.size());
    EXPECT_EQ(DecryptIdentity(text, IdentityKey()), code);
}
