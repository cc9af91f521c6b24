/*
 * Checks the conversion between QString and single-byte Windows-1250 text in both directions:
 * toAnsi and toAnsiStd encode, fromAnsi decodes, and firstUnencodable reports the first character
 * that has no byte in that page. Encoding a character outside the page throws EncodingError, which
 * carries a message and the offending character. pathBytes is expected to give UTF-8 on this
 * system.
 */
#include "TextCodec.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(TextCodec, PolishLettersRoundTrip)
{
    const QString polish = QStringLiteral("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ Zażółć gęślą jaźń");
    const QByteArray bytes = toAnsi(polish);
    // Every character here takes one UTF-16 unit and one byte in the page, so the encoded length
    // equals the string length.
    ASSERT_EQ(bytes.size(), polish.size());
    // Windows-1250 positions of a few letters.
    EXPECT_EQ(static_cast<unsigned char>(toAnsi(QStringLiteral("ą")).at(0)), 0xB9);
    EXPECT_EQ(static_cast<unsigned char>(toAnsi(QStringLiteral("Ś")).at(0)), 0x8C);
    EXPECT_EQ(static_cast<unsigned char>(toAnsi(QStringLiteral("ż")).at(0)), 0xBF);
    EXPECT_EQ(static_cast<unsigned char>(toAnsi(QStringLiteral("€")).at(0)), 0x80);
    // Decoding the encoded bytes must give back the original text, whether they come from toAnsi
    // or from toAnsiStd.
    EXPECT_EQ(fromAnsi(bytes), polish);
    EXPECT_EQ(fromAnsi(toAnsiStd(polish)), polish);
}

TEST(TextCodec, EveryByteSurvivesRoundTrip)
{
    QByteArray all;
    // Byte 0 is left out, so the round trip covers bytes 1 to 255 only.
    for (int b = 1; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = fromAnsi(all);
    ASSERT_EQ(text.size(), all.size());
    // A null QChar means that no character in the text lacks a byte form.
    EXPECT_TRUE(firstUnencodable(text).isNull());
    EXPECT_EQ(toAnsi(text), all);
    // Each high byte alone too (the converter sees it without neighbours).
    for (int b = 0x80; b < 0x100; ++b) {
        const QByteArray one(1, static_cast<char>(b));
        EXPECT_EQ(toAnsi(fromAnsi(one)), one) << "byte " << b;
    }
}

TEST(TextCodec, RefusesCharactersWithoutWindows1250Form)
{
    struct Case {
        QString text;
        QString named;
    };
    // For the emoji, named holds two UTF-16 units, and at(0) is its high surrogate, so the error
    // and firstUnencodable are expected to report that first unit.
    const Case cases[] = {
        {QStringLiteral("a→b"), QStringLiteral("→")},
        {QStringLiteral("ok 😀"), QStringLiteral("😀")},
        {QStringLiteral("Ελλάδα"), QStringLiteral("Ε")},
        {QStringLiteral("ñ"), QStringLiteral("ñ")},   // Latin-1 letter absent from the Central European page
    };
    for (const Case &c : cases) {
        try {
            (void)toAnsi(c.text);
            ADD_FAILURE() << c.text.toStdString() << " was accepted";
        } catch (const EncodingError &e) {
            // The message must begin with the offending character in Polish quotation marks,
            // followed by anything.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Znak „") + c.named + QStringLiteral("”")))
                << e.message().toStdString();
            EXPECT_EQ(e.character(), c.named.at(0));
        }
        // firstUnencodable must agree with the exception on the character, without throwing.
        EXPECT_EQ(firstUnencodable(c.text), c.named.at(0));
    }
    // toAnsiStd refuses the same characters as toAnsi.
    EXPECT_THROW((void)toAnsiStd(QStringLiteral("→")), EncodingError);
}

TEST(TextCodec, EmptyAndAscii)
{
    EXPECT_TRUE(toAnsi(QString()).isEmpty());
    EXPECT_TRUE(fromAnsi(QByteArray()).isEmpty());
    EXPECT_EQ(toAnsi(QStringLiteral("abc 123")), QByteArray("abc 123"));
}

TEST(TextCodec, PathBytesAreUtf8OnThisSystem)
{
    // Paths are not converted to the ANSI page; they are expected to become plain UTF-8 bytes.
    EXPECT_EQ(pathBytes(QStringLiteral("/tmp/łódź.db")), QStringLiteral("/tmp/łódź.db").toUtf8());
}

TEST(TextCodec, HighHalfIsTheCentralEuropeanPage)
{
    // 0x80..0xFF in order; the five unassigned positions keep their own value.
    const QString expected = QString::fromUtf16(u"\u20AC\u0081\u201A\u0083\u201E\u2026\u2020\u2021\u0088\u2030\u0160\u2039\u015A\u0164\u017D\u0179\u0090\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u0098\u2122\u0161\u203A\u015B\u0165\u017E\u017A\u00A0\u02C7\u02D8\u0141\u00A4\u0104\u00A6\u00A7\u00A8\u00A9\u015E\u00AB\u00AC\u00AD\u00AE\u017B\u00B0\u00B1\u02DB\u0142\u00B4\u00B5\u00B6\u00B7\u00B8\u0105\u015F\u00BB\u013D\u02DD\u013E\u017C\u0154\u00C1\u00C2\u0102\u00C4\u0139\u0106\u00C7\u010C\u00C9\u0118\u00CB\u011A\u00CD\u00CE\u010E\u0110\u0143\u0147\u00D3\u00D4\u0150\u00D6\u00D7\u0158\u016E\u00DA\u0170\u00DC\u00DD\u0162\u00DF\u0155\u00E1\u00E2\u0103\u00E4\u013A\u0107\u00E7\u010D\u00E9\u0119\u00EB\u011B\u00ED\u00EE\u010F\u0111\u0144\u0148\u00F3\u00F4\u0151\u00F6\u00F7\u0159\u016F\u00FA\u0171\u00FC\u00FD\u0163\u02D9");
    QByteArray high;
    for (int b = 0x80; b < 0x100; ++b)
        high.append(static_cast<char>(b));
    // 0x80 to 0xFF is 128 positions, so the expected string must have exactly that many characters
    // before the comparison means anything.
    ASSERT_EQ(expected.size(), 128);
    EXPECT_EQ(fromAnsi(high), expected);
}
