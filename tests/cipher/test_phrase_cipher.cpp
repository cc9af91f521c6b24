/*
 * Checks the lesson phrase cipher in both modes. Mode "E" writes a seed byte and then one cipher
 * byte per plain byte, each chained to the one before it, all as capital hex pairs. Mode "D"
 * undoes this. PhraseCipherWithSeed fixes the seed that "E" otherwise chooses itself, so exact
 * output can be compared. The tests cover hand-worked vectors, round trips under every seed, the
 * errors raised for undecodable text or an empty key, the empty result for any other mode, and the
 * build's default key.
 */
#include "PhraseCipher.h"
#include "PhraseCipherDetail.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

using cipher_detail::PhraseCipherWithSeed;

namespace {

// Byte 0 is left out. The mod-255 step folds 0 and 255 onto the same value, and the decoder reads
// that value as 255, so only bytes 1 to 255 can round-trip.
std::string allBytesFrom1()
{
    std::string s;
    for (int b = 1; b <= 255; ++b)
        s += static_cast<char>(b);
    return s;
}

// Decoding accepts lower-case hex, but encoding must emit only 0-9 and A-F.
bool isCapitalHex(const std::string &s)
{
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

} // namespace

// Vectors worked out by hand from the rule c = ((prev + p) mod 255) XOR key byte.
TEST(PhraseCipher, EncodesHandWorkedVectors)
{
    struct Case {
        const char *text, *key;
        unsigned char seed;
        const char *expected;
    } cases[] = {
        {"", "ab", 0x10, "10"},
        {"AB", "ab", 0x10, "103010"},       // 0x51^0x61=0x30, 0x72^0x62=0x10
        {"ABC", "ab", 0x10, "10301032"},    // key starts over: 0x53^0x61=0x32
        {"\x02", "a", 0xFF, "FF63"},        // 257 mod 255 = 2
        {" ", "a", 0xF0, "F070"},           // 272 mod 255 = 17 = 0x11, ^0x61
        {"\x5C", "a", 0x05, "0500"},        // leading zeros: 0x61^0x61
        {"\xFF", "a", 0xFF, "FF61"},        // 510 mod 255 = 0
        {"\x9E\xFF", "a", 0x00, "00FF61"},  // cipher byte 255, then a plain 255
    };
    for (const auto &c : cases)
        EXPECT_EQ(PhraseCipherWithSeed(c.text, c.key, c.seed), c.expected) << c.expected;
}

TEST(PhraseCipher, DecodesHandWorkedVectorsInEitherCase)
{
    struct Case {
        const char *encoded, *key, *plain;
    } cases[] = {
        {"103010", "ab", "AB"},
        {"10301032", "ab", "ABC"},
        {"FF63", "a", "\x02"},
        {"F070", "a", " "},
        {"0500", "a", "\x5C"},
        {"10A", "ab", "["},          // third character read alone: 0x0A^0x61=0x6B, -0x10
        {"10301", "ab", "A"},        // odd length: the last character is ignored
        {"1030107", "ab", "AB"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(PhraseCipher("D", c.encoded, c.key), c.plain) << c.encoded;
        std::string lower = c.encoded;
        // Decoding is case-blind, so each encoding is tried again in lower case and must give the
        // same plain text.
        for (auto &ch : lower)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(PhraseCipher("D", lower, c.key), c.plain) << lower;
    }
}

// A plain 255 encoded right after a cipher value 255 used to decode as 0.
TEST(PhraseCipher, Plain255AfterCipher255DecodesAs255)
{
    // Worked case: with seed 0xFF and key 'a', 0x61 XOR 0x61 is 0, and 0 minus 0xFF mod 255 is 0
    // again. The decoder must read that 0 as plain 255, the only allowed byte that folds to it.
    EXPECT_EQ(PhraseCipher("D", "FF61", "a"), "\xFF");
    EXPECT_EQ(PhraseCipher("D", "00FF61", "a"), "\x9E\xFF");
    EXPECT_EQ(PhraseCipher("D", "ff61", "a"), "\xFF");
}

TEST(PhraseCipher, EveryByteRoundTripsWithEverySeedAndSeveralKeys)
{
    const std::string text = allBytesFrom1();
    for (const std::string key : {"tulipa", "a", "\xFF", "\xFF\x01\x80", "\xB9\xE6\xEA\xB3\xF1",
                                  "k%wu+zd~e-a-longer-key-than-most-texts"}) {
        // Six keys under all 256 seeds exercise key wrap-around, a key longer than the text, and
        // high key bytes.
        for (int seed = 0; seed <= 255; ++seed) {
            const std::string enc = PhraseCipherWithSeed(text, key, static_cast<unsigned char>(seed));
            ASSERT_EQ(enc.size(), 2 + 2 * text.size());
            ASSERT_TRUE(isCapitalHex(enc));
            ASSERT_EQ(PhraseCipher("D", enc, key), text) << "seed " << seed;
        }
    }
}

TEST(PhraseCipher, RandomTextsRoundTripThroughModeE)
{
    // A fixed generator seed makes a failing text repeat on the next run. Lengths 0 to 80 include
    // the empty text, whose encoding is checked for shape only.
    std::mt19937 gen(12345);
    std::uniform_int_distribution<int> byte(1, 255), len(0, 80);
    for (const std::string key : {"tulipa", "x", "\x9C\x9F\xBF", "0123456789"}) {
        for (int n = 0; n < 200; ++n) {
            std::string text(static_cast<size_t>(len(gen)), ' ');
            for (auto &c : text)
                c = static_cast<char>(byte(gen));
            const std::string enc = PhraseCipher("E", text, key);
            ASSERT_EQ(enc.size(), 2 + 2 * text.size());
            ASSERT_TRUE(isCapitalHex(enc)) << enc;
            if (text.empty())
                continue;   // the encoding of an empty text does not decode
            ASSERT_EQ(PhraseCipher("D", enc, key), text);
        }
    }
}

TEST(PhraseCipher, FirstValueCoversTheWholeRange)
{
    std::set<std::string> firsts;
    // Mode "E" picks its own seed. If it draws evenly from 256 values, 8192 tries miss one with a
    // chance of about 256·e^-32, so every first pair must appear.
    for (int n = 0; n < 8192; ++n)
        firsts.insert(PhraseCipher("E", "x", "tulipa").substr(0, 2));
    EXPECT_EQ(firsts.size(), 256u);
}

TEST(PhraseCipher, WrongKeyGivesTextOfSameLengthWithoutZeroBytes)
{
    const std::string text = "Zażółć gęślą jaźń";
    const std::string enc = PhraseCipher("E", text, "tulipa");
    // The decoder never produces a zero byte, so even a wrong key yields text of the same length
    // with no embedded terminator.
    const std::string wrong = PhraseCipher("D", enc, "tulipb");
    EXPECT_EQ(wrong.size(), text.size());
    EXPECT_NE(wrong, text);
    EXPECT_EQ(wrong.find('\0'), std::string::npos);
}

TEST(PhraseCipher, UndecodableTextsRaiseConversionError)
{
    // An empty text and a bare seed ("10") cannot be decoded; neither can non-hex characters,
    // spaces, signs or high bytes anywhere after the seed.
    for (const std::string bad : {"", "1", "10", "Fraza tekstu nr. 1", "10G0", "103Z", "10 1",
                                  "1030\xB9\xB9", "-1-1", "10+1"})
        EXPECT_THROW(PhraseCipher("D", bad, "tulipa"), EConvertError) << bad;
}

TEST(PhraseCipher, ConversionErrorQuotesThePieceTheWayPolishDoes)
{
    try {
        PhraseCipher("D", "10G0", "tulipa");
        FAIL() << "no error";
    } catch (const EConvertError &e) {
        // The message quotes the offending two-character piece between typographic quotation
        // marks.
        EXPECT_EQ(std::string(e.what()),
                  "Tekst nie jest zakodowany: \xE2\x80\x9EG0\xE2\x80\x9D nie jest liczb\xC4\x85 "
                  "szesnastkow\xC4\x85.");
    }
}

TEST(PhraseCipher, EmptyKeyFailsInBothModes)
{
    EXPECT_THROW(PhraseCipher("E", "abc", ""), EConvertError);
    // The key is checked even when there is no text to encode.
    EXPECT_THROW(PhraseCipher("E", "", ""), EConvertError);
    EXPECT_THROW(PhraseCipher("D", "103010", ""), EConvertError);
}

TEST(PhraseCipher, OtherModesGiveEmptyText)
{
    for (const std::string mode : {"e", "d", "", "X", "EE", "E "}) {
        // Only the exact capital modes "E" and "D" act. Any other mode returns empty before the
        // key is looked at, which is why the empty-key call below does not raise.
        EXPECT_EQ(PhraseCipher(mode, "103010", "ab"), "") << mode;
        EXPECT_EQ(PhraseCipher(mode, "abc", ""), "") << mode;
    }
}

// Whatever key the build was given: a lesson encoded with the default key plays
// without a password, and no other key reads it.
TEST(PhraseCipher, TheBuildsDefaultKeyEncodesAndDecodes)
{
    const std::string key = DefaultLessonKey();
    // The default key comes from the build, so only its round trip is checked, plus that one
    // appended character makes decoding miss the original text.
    ASSERT_FALSE(key.empty());
    const std::string text = "To jest kot. \xB9\xE6";
    const std::string encoded = PhraseCipher("E", text, key);
    ASSERT_NE(encoded, text);
    EXPECT_EQ(PhraseCipher("D", encoded, key), text);
    EXPECT_NE(PhraseCipher("D", encoded, key + "x"), text);
}
