// The RTF reader: documents as word processors write them, and hostile input.
#include "Rtf.h"

#include <QColor>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <gtest/gtest.h>

namespace {

// A help page the way a word processor saves it: Polish text in code page 1250,
// a font and a colour table, a style sheet and document info to be skipped.
const QByteArray kDocument =
    "{\\rtf1\\ansi\\ansicpg1250\\deff0\\deflang1045"
    "{\\fonttbl{\\f0\\fswiss\\fcharset238{\\*\\panose 020b0604020202020204}Arial CE;}"
    "{\\f1\\froman\\fcharset238\\fprq2 Times New Roman;}{\\f2\\fmodern\\fcharset0 Courier New;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;\\red255\\green255\\blue0;}\r\n"
    "{\\stylesheet{\\s0 Normal;}{\\s1\\b Nag\\'b3\\'f3wek 1;}}\r\n"
    "{\\info{\\title Pomoc}{\\author Autor}{\\creatim\\yr2024\\mo1\\dy2}}\r\n"
    "{\\*\\generator Edytor 2.1;}\\viewkind4\\uc1\r\n"
    "\\pard\\qc\\sa200\\b\\f0\\fs32 Pomoc programu\\b0\\par\r\n"
    "\\pard\\qj\\li720\\ri360\\fi-360\\sb120\\sl360\\slmult1\\f1\\fs24 Zaj\\'b9c \\'e6wiczenia: "
    "{\\i kursywa}, {\\ul podkre\\'9clenie}{\\ulnone  koniec}, {\\strike skre\\'9clone}.\\par\r\n"
    "\\pard\\qr {\\cf1 czerwony} {\\highlight3 t\\'b3o} {\\cb2 niebieskie}\\par\r\n"
    "\\pard\\f2\\fs20 kolumna\\tab druga\\line nowa linia\\par\r\n"
    "\\pard\\plain Unicode: \\u322?\\u243?d\\u378? i {\\uc2\\u8364\\'80\\'80} "
    "{\\*\\unknowndest tego nie ma}{\\pict\\wmetafile8 0102abcdef}"
    "a{\\*\\objdata \\bin4 }}{}}b z\\bin3 x{}y\\par\r\n"
    "{\\pntext\\f0 1.\\tab}\\pard{\\*\\pn\\pnlvlbody\\pndec\\pnstart1{\\pntxta .}}\\fi-360\\li720 "
    "pierwszy punkt\\par\r\n"
    "{\\listtext 2.\\tab}drugi \\'7b nawias \\} i uko\\'9cnik \\\\\\par\r\n"
    "}";

// Keeps all N - 1 bytes of the literal, embedded NUL bytes included, where the const char *
// constructor would stop at the first NUL.
template <std::size_t N> QByteArray raw(const char (&s)[N])
{
    return QByteArray(s, qsizetype(N - 1));
}

// The text block by block; unlike toPlainText() it keeps line separators and
// no-break spaces as they are.
QString plain(const QTextDocument &doc)
{
    // One entry per block, joined with '\n', so line separators inside a block stay distinct from
    // block breaks.
    QStringList blocks;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        blocks << b.text();
    return blocks.join(QLatin1Char('\n'));
}

QTextCharFormat formatAt(const QTextDocument &doc, const QString &text)
{
    // Takes the first occurrence; the cursor's char format is that of the character before its
    // position, hence pos + 1 to read the first character of text.
    const int pos = doc.toPlainText().indexOf(text);
    EXPECT_GE(pos, 0) << "missing: " << text.toStdString();
    // QTextCursor needs a non-const document; the cursor here is only read.
    QTextCursor c(const_cast<QTextDocument *>(&doc));
    c.setPosition(pos + 1);
    return c.charFormat();
}

QTextBlockFormat blockAt(const QTextDocument &doc, const QString &text)
{
    // A missing text gives index -1 and an invalid block, which fails the check.
    const QTextBlock b = doc.findBlock(doc.toPlainText().indexOf(text));
    EXPECT_TRUE(b.isValid()) << "missing: " << text.toStdString();
    return b.blockFormat();
}

// Loads kDocument for each test; a successful load must leave error empty.
class RtfDocument : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(platform::loadRtf(doc, kDocument, &error)) << error.toStdString();
        EXPECT_TRUE(error.isEmpty());
        text = plain(doc);
    }
    QTextDocument doc;
    QString text;
};

TEST_F(RtfDocument, PlainTextIsTheDocumentsTextOnly)
{
    // One block per \par; the list numbers from \pntext and \listtext stay in as text.
    const QStringList lines = text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 7) << text.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Pomoc programu"));
    EXPECT_EQ(lines[1], QStringLiteral("Zając ćwiczenia: kursywa, podkreślenie koniec, skreślone."));
    EXPECT_EQ(lines[2], QStringLiteral("czerwony tło niebieskie"));
    EXPECT_EQ(lines[3], QStringLiteral("kolumna\tdruga") + QChar(QChar::LineSeparator)
                            + QStringLiteral("nowa linia"));
    EXPECT_EQ(lines[4], QStringLiteral("Unicode: łódź i € ab zy"));
    EXPECT_EQ(lines[5], QStringLiteral("1.\tpierwszy punkt"));
    EXPECT_EQ(lines[6], QStringLiteral("2.\tdrugi { nawias } i ukośnik \\"));
    // Nothing of the markup, the skipped destinations or the binary data leaks through.
    for (const char *leak : {"\\", "rtf", "fonttbl", "Arial", "Normal", "Autor", "Edytor",
                             "tego nie ma", "0102", "panose", "pnlvl", "Nagłówek", "?"}) {
        if (QByteArray(leak) == "\\")
            EXPECT_EQ(text.count(QLatin1Char('\\')), 1);
        else
            EXPECT_FALSE(text.contains(QLatin1String(leak))) << leak;
    }
}

TEST_F(RtfDocument, CharacterFormats)
{
    // \fs32 in half-points is 16 pt; the font is \f0 from the font table.
    QTextCharFormat f = formatAt(doc, QStringLiteral("Pomoc programu"));
    EXPECT_EQ(f.fontWeight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(f.fontPointSize(), 16.0);
    EXPECT_EQ(f.fontFamilies().toStringList(), QStringList{QStringLiteral("Arial CE")});

    // \b0 ended the bold in the paragraph before; \fs24 gives 12 pt.
    f = formatAt(doc, QStringLiteral("Zając"));
    EXPECT_EQ(f.fontWeight(), QFont::Normal);
    EXPECT_FALSE(f.fontItalic());
    EXPECT_DOUBLE_EQ(f.fontPointSize(), 12.0);
    EXPECT_EQ(f.fontFamilies().toStringList(), QStringList{QStringLiteral("Times New Roman")});

    EXPECT_TRUE(formatAt(doc, QStringLiteral("kursywa")).fontItalic());
    // Italic ends with its group.
    EXPECT_FALSE(formatAt(doc, QStringLiteral(", podkre")).fontItalic());
    EXPECT_TRUE(formatAt(doc, QStringLiteral("podkreślenie")).fontUnderline());
    EXPECT_FALSE(formatAt(doc, QStringLiteral("koniec")).fontUnderline());
    EXPECT_TRUE(formatAt(doc, QStringLiteral("skreślone")).fontStrikeOut());

    // The colour table starts with an empty entry before the first ';', so \cf1 is red,
    // \highlight3 yellow and \cb2 blue.
    EXPECT_EQ(formatAt(doc, QStringLiteral("czerwony")).foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(formatAt(doc, QStringLiteral("tło")).background().color(), QColor(255, 255, 0));
    EXPECT_EQ(formatAt(doc, QStringLiteral("niebieskie")).background().color(), QColor(0, 0, 255));
    // \cf sets only the text colour and adds no background.
    EXPECT_FALSE(formatAt(doc, QStringLiteral("czerwony")).hasProperty(QTextFormat::BackgroundBrush));

    f = formatAt(doc, QStringLiteral("kolumna"));
    EXPECT_EQ(f.fontFamilies().toStringList(), QStringList{QStringLiteral("Courier New")});
    // \fs20 gives 10 pt.
    EXPECT_DOUBLE_EQ(f.fontPointSize(), 10.0);

    // \plain: back to the default font and size.
    f = formatAt(doc, QStringLiteral("Unicode"));
    EXPECT_EQ(f.fontFamilies().toStringList(), QStringList{QStringLiteral("Arial CE")});
    EXPECT_DOUBLE_EQ(f.fontPointSize(), 12.0);
}

TEST_F(RtfDocument, ParagraphFormats)
{
    QTextBlockFormat b = blockAt(doc, QStringLiteral("Pomoc programu"));
    EXPECT_EQ(b.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // \sa200 twips is 10 pt below the paragraph.
    EXPECT_DOUBLE_EQ(b.bottomMargin(), 10.0);

    b = blockAt(doc, QStringLiteral("Zając"));
    EXPECT_EQ(b.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
    // In twips: \li720 is 36 pt, \ri360 is 18 pt, \fi-360 is -18 pt and \sb120 is 6 pt; \sl360
    // with \slmult1 is 360 / 240 = 1.5 lines, hence 150 % proportional height.
    EXPECT_DOUBLE_EQ(b.leftMargin(), 36.0);
    EXPECT_DOUBLE_EQ(b.rightMargin(), 18.0);
    EXPECT_DOUBLE_EQ(b.textIndent(), -18.0);
    EXPECT_DOUBLE_EQ(b.topMargin(), 6.0);
    EXPECT_EQ(b.lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
    EXPECT_DOUBLE_EQ(b.lineHeight(), 150.0);

    // \pard resets what the paragraph before set.
    b = blockAt(doc, QStringLiteral("czerwony"));
    EXPECT_EQ(b.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_DOUBLE_EQ(b.leftMargin(), 0.0);
    EXPECT_DOUBLE_EQ(b.textIndent(), 0.0);
    EXPECT_EQ(b.lineHeightType(), int(QTextBlockFormat::SingleHeight));

    // The list paragraph sets \fi and \li again after its own \pard.
    b = blockAt(doc, QStringLiteral("pierwszy"));
    EXPECT_DOUBLE_EQ(b.leftMargin(), 36.0);
    EXPECT_DOUBLE_EQ(b.textIndent(), -18.0);
}

struct CodePageCase {
    const char *name;
    QByteArray rtf;
    QString text;
};

TEST(RtfText, CodePagesAndEscapes)
{
    const CodePageCase cases[] = {
        {"cp1250 document", "{\\rtf1\\ansi\\ansicpg1250 \\'a5\\'b9\\'c6\\'e6\\'ca\\'ea\\'a3\\'b3\\'d1\\'f1"
                            "\\'d3\\'f3\\'8c\\'9c\\'8f\\'9f\\'af\\'bf}",
         QStringLiteral("ĄąĆćĘęŁłŃńÓóŚśŹźŻż")},
        {"cp1251 document", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8}", QStringLiteral("При")},
        {"ansi default is 1252", "{\\rtf1\\ansi \\'e9t\\'e9}", QStringLiteral("été")},
        {"font charset 238 in a 1252 document",
         "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset238 Arial CE;}{\\f1\\fcharset0 Arial;}}"
         "\\f0\\'b9 {\\f1\\'b9}}",
         QStringLiteral("ą ¹")},
        {"raw 8-bit text", "{\\rtf1\\ansi\\ansicpg1250 \xb9\xe6}", QStringLiteral("ąć")},
        {"double-byte code page", "{\\rtf1\\ansi\\ansicpg936 \\'c4\\'e3\\'ba\\'c3}", QStringLiteral("你好")},
        {"unicode with default skip", "{\\rtf1 \\u261?\\u-3?x}", QStringLiteral("ą\uFFFDx")},
        {"uc0 skips nothing", "{\\rtf1\\uc0\\u261 a}", QStringLiteral("ąa")},
        {"uc2 skips two escapes", "{\\rtf1\\uc2\\u261\\'b9\\'b9a}", QStringLiteral("ąa")},
        {"skip ends at group end", "{\\rtf1{\\uc3\\u261 a}b}", QStringLiteral("ąb")},
        {"surrogate pair", "{\\rtf1\\uc1\\u-10179?\\u-8704?}", QString::fromUtf8("\xF0\x9F\x98\x80")},
        {"specials", "{\\rtf1 a\\~b\\emdash c\\endash d\\lquote e\\rquote\\ldblquote f\\rdblquote\\bullet}",
         QStringLiteral("a\u00A0b—c–d‘e’“f”•")},
        {"optional hyphen dropped", "{\\rtf1 dzie\\-le}", QStringLiteral("dziele")},
        {"delimiter space eaten once", "{\\rtf1\\b  a}", QStringLiteral(" a")},
        {"line breaks in the source are no text", "{\\rtf1 a\r\nb\nc}", QStringLiteral("abc")},
        {"hidden text", "{\\rtf1 a{\\v ukryte}b}", QStringLiteral("ab")},
        {"field result shown, instruction not",
         "{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt strona}}}", QStringLiteral("strona")},
        {"header and footer skipped", "{\\rtf1{\\header nag}{\\footer stopka}tekst}", QStringLiteral("tekst")},
        {"text after the document ignored", "{\\rtf1 a}b", QStringLiteral("a")},
        {"leading blank lines", "\r\n {\\rtf1 a}", QStringLiteral("a")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        EXPECT_TRUE(platform::loadRtf(doc, c.rtf));
        EXPECT_EQ(plain(doc), c.text) << plain(doc).toStdString();
    }
}

TEST(RtfText, TabStopsAndDefaultTab)
{
    QTextDocument doc;
    // \deftab360 is 18 pt; \tx1440 is 72 pt; \tqr makes the next stop, \tx2880 at 144 pt, a right
    // tab.
    ASSERT_TRUE(platform::loadRtf(doc, "{\\rtf1\\deftab360\\pard\\tx1440\\tqr\\tx2880 a\\tab b\\tab c\\par}"));
    EXPECT_DOUBLE_EQ(doc.defaultTextOption().tabStopDistance(), 18.0);
    const QList<QTextOption::Tab> tabs = doc.begin().blockFormat().tabPositions();
    ASSERT_EQ(tabs.size(), 2);
    EXPECT_DOUBLE_EQ(tabs[0].position, 72.0);
    EXPECT_EQ(tabs[0].type, QTextOption::LeftTab);
    EXPECT_DOUBLE_EQ(tabs[1].position, 144.0);
    EXPECT_EQ(tabs[1].type, QTextOption::RightTab);
}

TEST(RtfText, NotRtfIsShownAsPlainText)
{
    QTextDocument doc;
    QString error;
    // Input that is not RTF returns false and sets error, yet the document still receives the
    // bytes as plain text with the line break kept.
    EXPECT_FALSE(platform::loadRtf(doc, "Zwyk\xb3y tekst\nw dw\xf3" "ch liniach", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("Zwykły tekst\nw dwóch liniach"));
}

TEST(RtfText, ReplacesThePreviousContent)
{
    QTextDocument doc;
    // Whatever the document held before is replaced, not appended to.
    doc.setPlainText(QStringLiteral("stary"));
    ASSERT_TRUE(platform::loadRtf(doc, "{\\rtf1 nowy}"));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("nowy"));
}

// isRtf is both the expected return value of loadRtf and whether error must stay empty.
struct HostileCase {
    const char *name;
    QByteArray rtf;
    bool isRtf;
};

TEST(RtfHostile, NeverCrashesOrHangs)
{
    // 100000 nested groups that are never closed.
    const QByteArray deepOpen = "{\\rtf1 " + QByteArray(100000, '{') + "gleboko";
    const QByteArray deepBalanced = "{\\rtf1 " + QByteArray(100000, '{') + "x" + QByteArray(100000, '}') + "}";
    // 20000 sibling groups, each setting bold and two tab stops that must be dropped when the
    // group closes.
    QByteArray manyGroups = "{\\rtf1 ";
    for (int i = 0; i < 20000; ++i)
        manyGroups += "{\\b\\tx100\\tx200 a}";
    manyGroups += "}";
    // Only input that does not start with "{\rtf" counts as not RTF; "{\rtf" alone already does.
    // The garbage case begins with a NUL byte, hence raw.
    const HostileCase cases[] = {
        {"empty", QByteArray(), false},
        {"not rtf", "<html><body>nie</body></html>", false},
        {"binary garbage", raw("\x00\xff\x01{\\"), false},
        {"only the header", "{\\rtf", true},
        {"unclosed groups", "{\\rtf1 {\\b a{\\i b", true},
        {"extra closing braces", "{\\rtf1 a}}}}}}", true},
        {"closing braces first", "{\\rtf1 }}}{{{ a", true},
        {"deep nesting unclosed", deepOpen, true},
        {"deep nesting balanced", deepBalanced, true},
        {"many groups", manyGroups, true},
        {"huge bin", "{\\rtf1 a\\bin999999999 b}", true},
        {"negative bin", "{\\rtf1 a\\bin-5 b}", true},
        {"bin at the end", "{\\rtf1 a\\bin", true},
        {"huge parameters", "{\\rtf1\\fs99999999999999999999 a\\li-99999999999999999999\\fi99999999999 b"
                            "\\cf2147483647\\highlight-2147483648\\f99999999999 c\\sa9999999999\\par}", true},
        {"huge unicode values", "{\\rtf1\\u99999999999 a\\u-99999999 b\\uc99999999999 c\\u0 d}", true},
        {"truncated escapes", "{\\rtf1 a\\'", true},
        {"broken hex escape", "{\\rtf1 a\\'zz\\'4", true},
        {"truncated word", "{\\rtf1 a\\", true},
        {"long word", "{\\rtf1 \\" + QByteArray(100000, 'a') + " b}", true},
        {"long number", "{\\rtf1 \\fs" + QByteArray(100000, '9') + " b}", true},
        {"star everywhere", "{\\rtf1 \\*\\*\\*{\\*}{\\*\\*} a}", true},
        {"font table never closed", "{\\rtf1{\\fonttbl{\\f0 Arial", true},
        {"colour table with huge values", "{\\rtf1{\\colortbl;\\red99999\\green-5\\blue300;}\\cf1 a}", true},
        {"control characters", raw("{\\rtf1 a\x01\x02\\'00\\'07\\u7 b}"), true},
        {"many paragraphs", "{\\rtf1 " + QByteArray(20000, '\\').replace("\\", "\\par ") + "}", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        QString error;
        // For every case the return value matches, error is empty exactly for RTF, and no NUL
        // character reaches the document.
        EXPECT_EQ(platform::loadRtf(doc, c.rtf, &error), c.isRtf);
        EXPECT_EQ(error.isEmpty(), c.isRtf);
        EXPECT_FALSE(doc.toPlainText().contains(QChar(0)));
    }
}

TEST(RtfHostile, DeepNestingKeepsTheText)
{
    QTextDocument doc;
    // 100000 balanced groups between two pieces of text; the text on both sides must survive.
    ASSERT_TRUE(platform::loadRtf(doc, "{\\rtf1 przed " + QByteArray(100000, '{') + "gleboko"
                                           + QByteArray(100000, '}') + " po}"));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("przed gleboko po"));
}

TEST(RtfHostile, BinaryDataIsSkippedExactly)
{
    QTextDocument doc;
    // The binary bytes hold braces and backslashes that must not be read as markup.
    ASSERT_TRUE(platform::loadRtf(doc, raw("{\\rtf1 a{\\*\\blipuid x}\\bin6 }{\\}\\b c}")));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("a c"));
}

} // namespace
