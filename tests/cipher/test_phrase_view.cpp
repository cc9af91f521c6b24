#include "PhraseCipher.h"
#include "PhraseView.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <vector>

namespace {

// What mode "D" makes of the text: its decoding, or nothing where it raises.
std::optional<std::string> modeD(const std::string &text, const std::string &key)
{
    try {
        return PhraseCipher("D", text, key);
    } catch (const EConvertError &) {
        return std::nullopt;
    }
}

} // namespace

// The viewer's rule answers without raising, yet exactly as mode "D" decides: the
// pieces it reads (an odd last character is read only in a three-character text), both
// letter cases, and an empty key.
TEST(PhraseView, ShownPhraseDecodesExactlyWhatModeDDecodes)
{
    const std::string encoded = PhraseCipher("E", "Kot \xB3" "aciaty", "tulipa");
    std::string lower = encoded;
    for (char &c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const std::string key : {"tulipa", "inny", ""}) {
        for (const std::string &text : std::vector<std::string>{"", "1", "10", "103", "10G", "1030", "10301", "1030Z", "10G0", "103Z",
                                       "Fraza tekstu nr. 1", "brak", "1030\xB9\xB9", "-1-1", encoded, lower,
                                       encoded + "Z", encoded.substr(0, encoded.size() - 1)}) {
            SCOPED_TRACE("key \"" + key + "\", text \"" + text + "\"");
            const std::optional<std::string> d = modeD(text, key);
            bool decoded = !d;
            EXPECT_EQ(ShownPhrase(text, key, &decoded), d.value_or(text));
            EXPECT_EQ(decoded, bool(d));
            EXPECT_EQ(DecodesWithKey(text, key), bool(d));
        }
    }
    EXPECT_EQ(ShownPhrase(encoded, "tulipa"), "Kot \xB3" "aciaty");
}

TEST(PhraseView, EncoderFormIsEvenHexadecimalPairsInTheEncodersCase)
{
    const struct {
        const char *text;
        bool upper, anyCase;
    } cases[] = {
        {"", false, false},         {"AB", false, false},    {"ABC", false, false},  {"ABCD", true, true},
        {"0123456789ABCDEF", true, true}, {"abcd", false, true}, {"AbCd", false, true}, {"ABCG", false, false},
        {"AB CD", false, false},    {"ABCDE", false, false}, {"12 4", false, false}, {"ABCD\xB9\xB9", false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(HasEncoderForm(c.text), c.upper) << c.text;
        EXPECT_EQ(HasEncoderForm(c.text, true), c.anyCase) << c.text;
    }
}

// The one encoding rule the editor's Koduj and the tool's --koduj share.
TEST(PhraseView, EncodePhraseEncodesThePhraseWithItsSoundName)
{
    const struct {
        const char *phrase, *sound, *storedSound;
    } cases[] = {
        {"Kot \xB3" "aciaty", "kot.wav", "kot.wav"},
        {"Cat", "", "brak"},   // no recording: "brak", encoded as well
        {"Pies", "brak", "brak"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.phrase);
        const PhraseTexts e = EncodePhrase(c.phrase, c.sound, "tulipa");
        EXPECT_TRUE(HasEncoderForm(e.phrase));
        EXPECT_EQ(PhraseCipher("D", e.phrase, "tulipa"), c.phrase);
        EXPECT_EQ(PhraseCipher("D", e.sound, "tulipa"), c.storedSound);
        EXPECT_EQ(e.mark, kMarkEncoded);
    }
    EXPECT_STREQ(kMarkEncoded, "Zak");
    EXPECT_STREQ(kMarkPlain, "Nie");
    EXPECT_STREQ(kNoSound, "brak");
    EXPECT_THROW(EncodePhrase("Kot", "", ""), EConvertError);
}
