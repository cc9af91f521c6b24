// Conversions and comparisons by the Polish locale's rules.
#include "Locale.h"

#include <gtest/gtest.h>
#include <climits>

using namespace platform;

// Every Polish letter in these tests goes through this helper, so each becomes a single character
// in the QString rather than separate UTF-8 bytes.
static QString S(const char *utf8) { return QString::fromUtf8(utf8); }

TEST(LocaleCompare, PolishAlphabetOrder)
{
    // Each adjacent pair must compare strictly less, so the list fixes the whole alphabet order.
    // Each accented letter comes right after its base letter (a, ą, b), not after z as code-point
    // order would put it.
    const char *ordered[] = {"a", "ą", "b", "c", "ć", "d", "e", "ę", "f", "l", "ł", "m",
                             "n", "ń", "o", "ó", "p", "s", "ś", "t", "z", "ź", "ż"};
    for (size_t i = 0; i + 1 < std::size(ordered); ++i) {
        const QString a = S(ordered[i]), b = S(ordered[i + 1]);
        EXPECT_LT(AnsiCompareStr(a, b), 0) << a.toStdString() << " " << b.toStdString();
        // An upper-case left side against a lower-case right side checks that the case-insensitive
        // compare keeps the same letter order, e.g. "Ą" against "b" is still less.
        EXPECT_LT(AnsiCompareText(a.toUpper(), b), 0);
    }
    EXPECT_LT(AnsiCompareStr(S("łąka"), S("mak")), 0);
    EXPECT_LT(AnsiCompareStr(S("zebra"), S("żaba")), 0);
    // Digits compare as characters, not as numbers: '1' comes before '9', so "10" sorts before
    // "9".
    EXPECT_LT(AnsiCompareStr(QStringLiteral("10"), QStringLiteral("9")), 0);
    // A null QString sorts before any non-empty string, and a prefix sorts before its longer
    // extension.
    EXPECT_LT(AnsiCompareStr(QString(), QStringLiteral("a")), 0);
    EXPECT_LT(AnsiCompareStr(QStringLiteral("ab"), QStringLiteral("abc")), 0);
}

TEST(LocaleCompare, CaseRules)
{
    EXPECT_EQ(AnsiCompareText(S("ŻÓŁW"), S("żółw")), 0);
    EXPECT_TRUE(AnsiSameText(S("Ąę"), S("ąĘ")));
    EXPECT_LT(AnsiCompareStr(QStringLiteral("a"), QStringLiteral("A")), 0); // small first
    EXPECT_LT(AnsiCompareStr(QStringLiteral("A"), QStringLiteral("b")), 0); // letter before case
    EXPECT_EQ(AnsiUpperCase(S("zażółć gęślą jaźń")), S("ZAŻÓŁĆ GĘŚLĄ JAŹŃ"));
    EXPECT_EQ(AnsiLowerCase(S("ZAŻÓŁĆ GĘŚLĄ JAŹŃ")), S("zażółć gęślą jaźń"));
    // UpperCaseAscii changes only a–z; ą and ż pass through unchanged, unlike AnsiUpperCase above.
    EXPECT_EQ(UpperCaseAscii(S("abcąż")), S("ABCąż"));
}

TEST(LocaleCompare, SortKeyAgreesWithComparison)
{
    // The words cover case ties (a/A), accents (é, e, ę), the empty string, digits, a leading dash
    // and a space. These are the spots where a sort key and a direct comparison are most likely to
    // disagree.
    const QStringList words = {S("a"), S("A"), S("ą"), S("ab"), S("Ab"), S(""), S("10"), S("9"),
                               S("é"), S("e"), S("ę"), S("z"), S("ż"), S("-x"), S("x y")};
    for (const QString &a : words)
        for (const QString &b : words) {
            for (bool cs : {true, false}) {
                // cs chooses the case-sensitive or case-insensitive comparison, and AnsiSortKey
                // gets the same flag so both paths follow one rule.
                const int direct = cs ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
                const int byKey = AnsiSortKey(a, cs).compare(AnsiSortKey(b, cs));
                // Only signs are compared, because magnitudes from the two paths need not match.
                // (x > 0) - (x < 0) turns any result into -1, 0 or 1.
                EXPECT_EQ((direct > 0) - (direct < 0), (byKey > 0) - (byKey < 0))
                    << a.toStdString() << " vs " << b.toStdString() << " cs=" << cs;
            }
        }
}

struct FloatCase {
    const char *text;
    bool ok;
    double value;
};

TEST(LocaleNumbers, FloatsUseDecimalComma)
{
    // The comma is the only decimal separator, so "1.5" fails. Surrounding spaces are accepted,
    // and an exponent works in either case but needs digits. A leading comma is also accepted,
    // giving 0.5.
    const FloatCase cases[] = {{"1,5", true, 1.5},   {" -2,25 ", true, -2.25}, {"10", true, 10},
                               {"1,5E3", true, 1500}, {"1e-2", true, 0.01},    {",5", true, 0.5},
                               {"1.5", false, 0},    {"", false, 0},          {"abc", false, 0},
                               {"1,2,3", false, 0},  {"1e", false, 0},        {"+", false, 0}};
    for (const auto &c : cases) {
        // -99 only marks an untouched value; v is checked only when parsing succeeds, so failing
        // cases put no demand on it.
        double v = -99;
        EXPECT_EQ(TryStrToFloat(QString::fromLatin1(c.text), v), c.ok) << c.text;
        if (c.ok)
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
    // StrToFloat is the throwing form of TryStrToFloat.
    EXPECT_THROW(StrToFloat(QStringLiteral("x")), std::invalid_argument);
    EXPECT_EQ(FloatToStr(1.5), QStringLiteral("1,5"));
    EXPECT_EQ(FloatToStr(-3), QStringLiteral("-3"));
}

TEST(LocaleNumbers, Integers)
{
    int v = 0;
    EXPECT_TRUE(TryStrToInt(QStringLiteral("42"), v));
    EXPECT_EQ(v, 42);
    EXPECT_TRUE(TryStrToInt(QStringLiteral("-7"), v));
    EXPECT_EQ(v, -7);
    // A '$' prefix means hexadecimal, so $1F is 31. $FFFFFFFF fills 32 bits and reads as -1, while
    // decimal 2147483648 is past INT_MAX and fails.
    EXPECT_TRUE(TryStrToInt(QStringLiteral("$1F"), v));
    EXPECT_EQ(v, 31);
    EXPECT_TRUE(TryStrToInt(QStringLiteral("$FFFFFFFF"), v));
    EXPECT_EQ(v, -1);
    EXPECT_TRUE(TryStrToInt(QStringLiteral("-2147483648"), v));
    EXPECT_EQ(v, INT_MIN);
    EXPECT_FALSE(TryStrToInt(QStringLiteral("2147483648"), v));
    EXPECT_FALSE(TryStrToInt(QStringLiteral(""), v));
    EXPECT_FALSE(TryStrToInt(QStringLiteral("1,5"), v));
    EXPECT_FALSE(TryStrToInt(QStringLiteral("99999999999"), v));
}

TEST(LocaleDates, ShortDateAndTime)
{
    // A TDateTime assigned from 0 holds a number: whole days plus a fraction of a day.
    TDateTime v = 0;
    ASSERT_TRUE(TryStrToDate(QStringLiteral("31.12.2023"), v));
    EXPECT_EQ(FromDateTime(v).date(), QDate(2023, 12, 31));
    // Impossible dates such as 31 February fail, as do ISO order and a lone number.
    EXPECT_FALSE(TryStrToDate(QStringLiteral("31.02.2023"), v));
    EXPECT_FALSE(TryStrToDate(QStringLiteral("2023-12-31"), v));
    EXPECT_FALSE(TryStrToDate(QStringLiteral("12"), v));
    ASSERT_TRUE(TryStrToTime(QStringLiteral("12:30"), v));
    // 12 hours is 12/24 = 0.5 of a day, and 30 minutes is 30 of the 1440 minutes in a day, giving
    // about 0.52083.
    EXPECT_DOUBLE_EQ(v, 0.5 + 30.0 / 1440);
    EXPECT_FALSE(TryStrToTime(QStringLiteral("25:00"), v));
    // Every time is a date-time; a number alone is neither.
    EXPECT_TRUE(TryStrToDateTime(QStringLiteral("12:30"), v));
    // Day and month need no leading zeros: "1.2.2020" is 1 February.
    EXPECT_TRUE(TryStrToDateTime(QStringLiteral("1.2.2020 08:15:30"), v));
    EXPECT_EQ(FromDateTime(v), QDateTime(QDate(2020, 2, 1), QTime(8, 15, 30)));
    EXPECT_FALSE(TryStrToDateTime(QStringLiteral("10"), v));
    EXPECT_FALSE(TryStrToDateTime(QString(), v));
    // Trailing text that is not a time makes the whole date-time conversion fail.
    EXPECT_FALSE(TryStrToDateTime(QStringLiteral("1.2.2020 xx"), v));
}
