// Reading teachers' tables: separators, quoting, encodings, column names.
#include "Errors.h"
#include "Table.h"

#include <gtest/gtest.h>

using namespace lekcja;

namespace {

// Tests the lesson table parser by handing parseTable raw bytes, an encoding and a separator, then
// checking either the cells read back through cell or the message of the ToolError that errorOf
// catches. The cases cover column names in Polish and English in any case, quoting and quoted line
// breaks, row numbering and skipped blank rows, UTF-8 with or without a byte order mark against
// cp1250, refused headers and rows, separator choice by file kind, and refused NUL bytes. A
// RowErrors list passed as the last argument makes parseTable collect each faulty row and keep
// reading instead of throwing.
QString cell(const Table &t, std::size_t row, Column c)
{
    // at throws std::out_of_range for a missing row, so a short table fails the test instead of
    // reading past the end; the Column's enum value is used directly as the index into cells.
    return t.rows.at(row).cells[static_cast<std::size_t>(c)];
}

// The defaults are UTF-8 and a null separator, which the parser chooses from the header as for a
// .csv; a successful parse yields "no error", so a later contains check fails and prints it.
QString errorOf(const QByteArray &bytes, TableEncoding enc = TableEncoding::Utf8, QChar sep = QChar())
{
    try {
        parseTable(bytes, enc, sep);
    } catch (const ToolError &e) {
        return e.message();
    }
    return QStringLiteral("no error");
}

} // namespace

TEST(Table, EveryColumnNameFormAnyCase)
{
    struct Case {
        const char16_t *name;
        Column column;
    } cases[] = {
        {u"lp", Column::Lp},           {u"LP", Column::Lp},           {u"fraza1", Column::Phrase1},
        {u"Phrase1", Column::Phrase1}, {u"FRAZA2", Column::Phrase2},  {u"phrase2", Column::Phrase2},
        {u"obraz", Column::Picture},   {u"Picture", Column::Picture}, {u"dzwiek1", Column::Sound1},
        {u"dźwięk1", Column::Sound1},  {u"DŹWIĘK1", Column::Sound1},  {u"sound1", Column::Sound1},
        {u"Dzwiek2", Column::Sound2},  {u"dźwięk2", Column::Sound2},  {u"SOUND2", Column::Sound2},
        {u" obraz ", Column::Picture}, {u"znak1", Column::Mark1},     {u"mark2", Column::Mark2},
    };
    for (const Case &c : cases) {
        const QString name = QString::fromUtf16(c.name);
        // One header cell and one data row, so " obraz " also shows that spaces around a header
        // name are ignored.
        const Table t = parseTable((name + QStringLiteral("\nwartość\n")).toUtf8(), TableEncoding::Utf8, u',');
        EXPECT_TRUE(t.has(c.column)) << name.toStdString();
        ASSERT_EQ(t.rows.size(), 1u);
        EXPECT_EQ(cell(t, 0, c.column), QStringLiteral("wartość")) << name.toStdString();
    }
}

TEST(Table, QuotingSeparatorsAndLineBreaks)
{
    struct Case {
        const char *text;
        QChar separator;   // null: chosen from the header as for a .csv
        const char16_t *phrase1, *phrase2;
    } cases[] = {
        {"fraza1,fraza2\nKot,Cat\n", QChar(), u"Kot", u"Cat"},
        {"fraza1;fraza2\r\nKot, duży;Cat\r\n", QChar(), u"Kot, duży", u"Cat"},
        {"fraza1,fraza2\n\"Kot, duży\",\"a \"\"big\"\" cat\"\n", QChar(), u"Kot, duży", u"a \"big\" cat"},
        {"fraza1;fraza2\n\"dwa\r\nwiersze\";\"x;y\"\n", QChar(), u"dwa\r\nwiersze", u"x;y"},
        {"fraza1\tfraza2\nKot, duży\t\"tab\tw środku\"\n", QChar(u'\t'), u"Kot, duży", u"tab\tw środku"},
        {"fraza1,fraza2\nbez końca,linii", QChar(), u"bez końca", u"linii"},
        {"fraza1,fraza2\n  spacje ,\n", QChar(), u"  spacje ", u""},
        {"fraza1,fraza2\nKot\n", QChar(), u"Kot", u""},
        {"fraza1,fraza2,\nKot,Cat,,\n", QChar(), u"Kot", u"Cat"},
    };
    for (const Case &c : cases) {
        // The last two cases show that a short row is padded with empty cells and that trailing
        // empty cells, even beyond the header, are accepted.
        const Table t = parseTable(QByteArray(c.text), TableEncoding::Utf8, c.separator);
        ASSERT_EQ(t.rows.size(), 1u) << c.text;
        EXPECT_EQ(cell(t, 0, Column::Phrase1), QString::fromUtf16(c.phrase1)) << c.text;
        EXPECT_EQ(cell(t, 0, Column::Phrase2), QString::fromUtf16(c.phrase2)) << c.text;
    }
}

TEST(Table, RowsAreNumberedAsInASpreadsheetAndBlankRowsSkipped)
{
    // Records are counted, not physical lines: 1 header, 2 the quoted "a\nb", 3 blank and skipped,
    // 4 c, 5 "," with only empty cells and skipped, 6 d; so the kept rows are numbered 2, 4 and 6.
    const Table t = parseTable("fraza1\n\"a\nb\"\n\nc\n,\nd\n", TableEncoding::Utf8, u',');
    ASSERT_EQ(t.rows.size(), 3u);
    EXPECT_EQ(t.rows[0].row, 2);
    EXPECT_EQ(t.rows[1].row, 4);
    EXPECT_EQ(t.rows[2].row, 6);
}

TEST(Table, EncodingsAndByteOrderMark)
{
    const QString expected = QStringLiteral("Zażółć gęślą jaźń");
    struct Case {
        QByteArray bytes;
        TableEncoding encoding;
    } cases[] = {
        {QByteArray("fraza1\n") + expected.toUtf8(), TableEncoding::Utf8},
        {QByteArray("\xEF\xBB\xBF" "fraza1\n") + expected.toUtf8(), TableEncoding::Utf8},
        {QByteArray("fraza1\nZa\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1"), TableEncoding::Cp1250},
    };
    for (const Case &c : cases) {
        // The separator is fixed to ',' so that only the encoding and the byte order mark vary
        // between cases.
        const Table t = parseTable(c.bytes, c.encoding, u',');
        ASSERT_EQ(t.rows.size(), 1u);
        EXPECT_EQ(cell(t, 0, Column::Phrase1), expected);
    }
    // A Windows table read as UTF-8 is refused with a hint, never read as nonsense.
    EXPECT_TRUE(errorOf("fraza1\nok\nZa\xBF\xF3\xB3\xE6\n").contains(QStringLiteral("--kodowanie cp1250")));
    EXPECT_TRUE(errorOf("fraza1\nok\nZa\xBF\xF3\xB3\xE6\n").contains(QStringLiteral("linii 3")));
}

TEST(Table, BadHeadersAndRowsAreNamed)
{
    struct Case {
        const char *text;
        const char16_t *message;
    } cases[] = {
        {"lp,fraza1,tlumaczenie\n1,a,b\n", u"wiersz 1: nieznana kolumna „tlumaczenie”"},
        {"fraza1,Fraza1\na,b\n", u"wiersz 1: kolumna „Fraza1” występuje w nagłówku dwa razy"},
        {"fraza1,phrase1\na,b\n", u"wiersz 1: kolumna „phrase1” powtarza kolumnę „fraza1”"},
        {"dzwiek1,dźwięk1\na,b\n", u"powtarza kolumnę „dzwiek1”"},
        {"fraza1,,fraza2\na,b,c\n", u"kolumna 2 nagłówka nie ma nazwy"},
        {"fraza1\na\nb,c\n", u"wiersz 3: wiersz ma 2 komórek"},
        {"fraza1\na\n\"b\n", u"wiersz 3: cudzysłów otwarty w tym wierszu nie został zamknięty"},
        {"\n\n", u"tabela jest pusta"},
    };
    for (const Case &c : cases) {
        // Only a fragment of each message is checked, so wording around the quoted names may
        // change without failing these cases.
        const QString message = errorOf(c.text, TableEncoding::Utf8, u',');
        EXPECT_TRUE(message.contains(QString::fromUtf16(c.message))) << c.text << " -> " << message.toStdString();
    }
}

TEST(Table, SeparatorFollowsTheFileKind)
{
    // For .tsv and .txt, in any letter case, the separator is a tab whatever the header holds; any
    // other extension is refused with UsageError.
    EXPECT_EQ(separatorFor(QStringLiteral("a.tsv"), QStringLiteral("x,y")), QChar(u'\t'));
    EXPECT_EQ(separatorFor(QStringLiteral("a.TXT"), QStringLiteral("x;y")), QChar(u'\t'));
    // A .csv header with semicolons outside quotes gets ';', even though its quoted name holds
    // commas.
    EXPECT_EQ(separatorFor(QStringLiteral("a.csv"), QStringLiteral("lp;fraza1;\"a,b,c\"")), QChar(u';'));
    EXPECT_EQ(separatorFor(QStringLiteral("a.csv"), QStringLiteral("lp,fraza1")), QChar(u','));
    EXPECT_THROW(separatorFor(QStringLiteral("a.xlsx"), QString()), UsageError);
}

TEST(Table, NulBytesAndTextAfterAClosingQuoteAreRefused)
{
    struct Case {
        QByteArray text;
        const char16_t *message;
    } cases[] = {
        {QByteArray("fraza1,fraza2\nok,ok\na,b\0c\n", 26), u"wiersz 3: kolumna „fraza2”: komórka zawiera bajt NUL"},
        {QByteArray("fraza1,obraz\n\"a\0\",x\n", 20), u"wiersz 2: kolumna „fraza1”: komórka zawiera bajt NUL"},
        {QByteArray("fraza1,fr\0za2\na,b\n", 18), u"wiersz 1: kolumna 2 nagłówka zawiera bajt NUL"},
        {"fraza1,fraza2\nok,ok\n\"abc\"def,x\n", u"wiersz 3: pole 1 kończy się cudzysłowem, a po nim jest jeszcze tekst"},
        {"fraza1,fraza2\nx,\"abc\" \n", u"wiersz 2: pole 2 kończy się cudzysłowem"},
        {"fraza1,fraza2\n\"dwa\nwiersze\"x,y\n", u"wiersz 2: pole 1 kończy się cudzysłowem"},
    };
    for (const Case &c : cases) {
        const QString message = errorOf(c.text, TableEncoding::Utf8, u',');
        EXPECT_TRUE(message.contains(QString::fromUtf16(c.message))) << message.toStdString();
    }
    // What stays accepted: a quote inside an unquoted field, doubled quotes, quoted
    // separators and a quoted field that ends the row.
    const Table t = parseTable("fraza1,fraza2\nab\"c,\"x \"\"y\"\", z\"\n", TableEncoding::Utf8, u',');
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_EQ(cell(t, 0, Column::Phrase1), QStringLiteral("ab\"c"));
    EXPECT_EQ(cell(t, 0, Column::Phrase2), QStringLiteral("x \"y\", z"));

    // Collected instead of thrown (a trial import): every faulty row named, the rest read.
    RowErrors errors;
    // 22 bytes in all; row 2 has text after its closing quote and row 4 a NUL, so both are
    // reported while rows 3 and 5 are still read.
    const Table rest = parseTable(QByteArray("fraza1\n\"a\"b\nok\nc\0\nok2\n", 22), TableEncoding::Utf8, u',', &errors);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("wiersz 2:")));
    EXPECT_TRUE(errors[1].startsWith(QStringLiteral("wiersz 4:")));
    ASSERT_EQ(rest.rows.size(), 2u);
    EXPECT_EQ(cell(rest, 0, Column::Phrase1), QStringLiteral("ok"));
    EXPECT_EQ(cell(rest, 1, Column::Phrase1), QStringLiteral("ok2"));
}
