// A lesson exported and imported back: every mowa column the same, IDs included,
// whatever the old programs left in it.
#include "ToolFixture.h"

#include "Check.h"
#include "Errors.h"
#include "Export.h"
#include "Jpeg.h"
#include "PhraseCipher.h"
#include "PhraseCipherDetail.h"

#include <QFileInfo>

using namespace lekcja;

namespace {

// Ordered by ID so the rows of the source lesson and of the imported one line up index by index,
// with ID itself among the nine compared columns.
const char *const kAll = "SELECT ID, lp, werset1, werset2, muzyk1, muzyk2, znak1, znak2, picture FROM mowa ORDER BY ID";

// Every value of mowa with its storage class, row by row.
std::vector<std::vector<std::pair<int, std::string>>> stored(const std::string &lesson)
{
    // The storage class sits beside the bytes, so a NULL that came back as empty text, or a number
    // stored as text, makes two rows unequal even where their bytes match.
    std::vector<std::vector<std::pair<int, std::string>>> out;
    for (const auto &row : fixture::query(lesson, kAll)) {
        std::vector<std::pair<int, std::string>> values;
        for (const auto &v : row)
            values.emplace_back(v.type, v.bytes);
        out.push_back(values);
    }
    return out;
}

// A JPEG whose header claims 65,500 x 65,500 pixels: the viewer refuses to draw it.
QByteArray hugeHeaderJpeg()
{
    // A valid 16 x 16 image is the starting point, so only the size fields differ from a picture
    // that can be drawn.
    QByteArray j = makeJpeg(16, 16);
    // The bound i + 8 < size keeps the four writes at i+5 to i+8 inside the array.
    for (qsizetype i = 0; i + 8 < j.size(); ++i)
        if (uchar(j[i]) == 0xFF && (uchar(j[i + 1]) == 0xC0 || uchar(j[i + 1]) == 0xC2)) {
            // In a start-of-frame segment (C0 baseline or C2 progressive), the two bytes after the
            // marker hold its length and the next one its precision, so i+5..i+6 is the height and
            // i+7..i+8 the width; each is set to 0xFFDC, which is 65500.
            j[i + 5] = char(0xFF), j[i + 6] = char(0xDC), j[i + 7] = char(0xFF), j[i + 8] = char(0xDC);
            // Only the first frame header is changed.
            break;
        }
    return j;
}

} // namespace

// Both helpers take paths relative to the test folder and resolve them through path() and
// options().
class Copy : public ToolTest {
protected:
    ExportResult exportTo(const QString &lesson, const QString &folder)
    {
        ExportOptions e;
        e.lesson = path(lesson);
        e.folder = path(folder);
        return runExport(e);
    }
    ImportResult importFrom(const QString &table, const QString &lesson)
    {
        NoProgress none;
        return runImport(options(table, lesson), none);
    }
};

TEST_F(Copy, EveryLessonTheViewerOpensComesBackByteForByte)
{
    // Record 44 is encoded with this key, so the import can read its names and find tajne.wav;
    // record 9 uses another key and seed, so no file is found for it and its row warns.
    const std::string key = DefaultLessonKey();
    const std::string photo = makeJpeg(40, 30).toStdString();
    const std::string huge = hugeHeaderJpeg().toStdString();
    fixture::RawLesson l;
    struct Case {
        const char *what;
        fixture::RawRecord record;
    } cases[] = {
        {"sound name whose file is missing", {.id = 5, .lp = "001", .werset1 = "Kot", .werset2 = "Cat",
                                              .muzyk1 = "a .wav", .muzyk2 = "", .picture = photo}},
        {"sound name encoded with another key",
         {.id = 9, .lp = "002", .werset1 = "Pies", .werset2 = "Dog",
          .muzyk1 = cipher_detail::PhraseCipherWithSeed("pies.wav", "inny klucz", 7), .picture = photo}},
        {"picture the viewer refuses", {.id = 12, .lp = "003", .werset1 = "x", .werset2 = "y", .picture = huge}},
        {"name in a folder, Windows style", {.id = 13, .lp = "004", .werset1 = "Dom", .werset2 = "House",
                                             .muzyk1 = "audio\\Dom.WAV", .muzyk2 = "", .znak1 = "", .znak2 = "",
                                             .picture = photo}},
        {"NULL picture", {.id = 20, .lp = "005", .werset1 = "a", .werset2 = "b", .muzyk1 = "", .muzyk2 = "",
                          .znak1 = "", .znak2 = ""}},
        {"empty picture", {.id = 21, .lp = "006", .werset1 = "a", .werset2 = "b", .picture = ""}},
        {"empty lp", {.id = 30, .lp = "", .werset1 = "bez lp", .werset2 = "no lp", .picture = photo}},
        {"every text NULL (the seed record's form)", {.id = 31}},
        {"encoded with the lesson key, its file present",
         {.id = 44, .lp = "007", .werset1 = PhraseCipher("E", "Tajne", key), .werset2 = "Jawne",
          .muzyk1 = PhraseCipher("E", "tajne.wav", key), .muzyk2 = PhraseCipher("E", "brak", key), .znak1 = "Zak",
          .picture = photo}},
        {"quotes, separators, line breaks, spaces, bytes without a character",
         {.id = 45, .lp = " 8 ", .werset1 = "dwa\r\nwiersze; \"cytat\", \rprzecinek", .werset2 = "  \x81\x83\x88\x90\x98  ",
          .muzyk1 = "", .muzyk2 = "", .znak1 = " ", .znak2 = "Nie", .picture = photo}},
    };
    for (const Case &c : cases)
        l.records.push_back(c.record);
    // The audio subfolder holds Dom.WAV for record 13, whose stored name uses a backslash.
    QDir(dir.path()).mkpath(QStringLiteral("stara/audio"));
    fixture::writeLesson(bytesPath(QStringLiteral("stara/l.db")), l);
    write(QStringLiteral("stara/audio/Dom.WAV"), wavBytes(200));
    write(QStringLiteral("stara/tajne.wav"), wavBytes(300));

    const ExportResult e = exportTo(QStringLiteral("stara/l.db"), QStringLiteral("eksport"));
    // Every record is exported, including the all-NULL one and the one whose picture the viewer
    // refuses.
    EXPECT_EQ(e.records, int(std::size(cases)));
    // The exported table is read back as a copy into a new lesson in another folder.
    const ImportResult r = importFrom(QStringLiteral("eksport/lekcja.csv"), QStringLiteral("lekcje/nowa.db"));
    EXPECT_EQ(r.records, int(std::size(cases)));

    const auto before = stored(bytesPath(QStringLiteral("stara/l.db")));
    const auto after = stored(bytesPath(QStringLiteral("lekcje/nowa.db")));
    ASSERT_EQ(after.size(), before.size());
    // IDs ascend in the order of the cases (5, 9, 12 … 45), so row i of either list is cases[i],
    // and its label names the row that differs.
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(after[i], before[i]) << cases[i].what;

    // The files come along under the names the viewer looks them up by; the two names
    // without a file are stored and said.
    EXPECT_EQ(readFileBytes(path(QStringLiteral("lekcje/audio/Dom.WAV"))), wavBytes(200));
    // tajne.wav is found only by decoding record 44's muzyk1 with the lesson key.
    EXPECT_EQ(readFileBytes(path(QStringLiteral("lekcje/tajne.wav"))), wavBytes(300));
    // Exactly two warnings are expected; on failure all of them are joined into the message.
    ASSERT_EQ(r.warnings.size(), 2) << r.warnings.join(u'\n').toStdString();
    // Rows in lp order: NULL, "", " 8 ", "001" (row 5), "002" (row 6), ...
    EXPECT_TRUE(r.warnings[0].contains(QStringLiteral("wiersz 5: nie ma pliku dźwiękowego „a .wav”")));
    // Only the start is checked, since record 9's stored name is an encoded string.
    EXPECT_TRUE(r.warnings[1].startsWith(QStringLiteral("wiersz 6: nie ma pliku dźwiękowego")));

    // The same table again into that lesson: its IDs are taken, and the row says so.
    NoProgress none;
    try {
        // The table keeps lp order, so its first data row is the record with NULL lp, ID 31, and
        // the error names that row.
        runImport(options(QStringLiteral("eksport/lekcja.csv"), QStringLiteral("lekcje/nowa.db")), none);
        ADD_FAILURE() << "taken IDs accepted";
    } catch (const DataError &err) {
        EXPECT_TRUE(err.message().startsWith(QStringLiteral("wiersz 2: ID 31 ma już rekord lekcji"))) << err.message().toStdString();
    }
}

TEST_F(Copy, ACopyIsNotChangedAndAPersonsTableKeepsItsChecks)
{
    // A table with an ID column is a copy, one without is a person's table with sound columns;
    // each fault is matched on part of its message, and the header fault carries no row number.
    struct Case {
        const char *what;
        const char16_t *table;
        const char16_t *message;
    } cases[] = {
        {"ID repeated", u"ID;lp\n3;a\n3;b\n", u"wiersz 3: ID 3 ma już wiersz 2"},
        {"ID not a number", u"ID;lp\nx;a\n", u"wiersz 2: ID „x” nie jest liczbą całkowitą"},
        {"NULL names an unknown column", u"ID;lp;NULL\n1;a;uwagi\n", u"wiersz 2: kolumna NULL: „uwagi”"},
        {"NULL over a filled cell", u"ID;lp;NULL\n1;a;lp\n", u"wiersz 2: kolumna NULL wymienia „lp”"},
        {"picture of a copy missing", u"ID;lp;obraz\n1;a;obrazy/1.jpg\n", u"wiersz 2: nie ma pliku „obrazy/1.jpg”"},
        {"stored name beside a sound file", u"lp;muzyk1;dźwięk1\n1;a;b\n", u"nie mogą wystąpić razem"},
        {"person's missing sound", u"lp;dźwięk1\n1;a .wav\n", u"wiersz 2: nie ma pliku „a .wav”"},
    };
    // Every table breaks one rule, and each import is expected to throw.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeText(QStringLiteral("t.csv"), QString::fromUtf16(c.table));
        NoProgress none;
        try {
            runImport(options(QStringLiteral("t.csv"), QStringLiteral("lekcje/l.db")), none);
            ADD_FAILURE() << "accepted";
        } catch (const ToolError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf16(c.message))) << e.message().toStdString();
        }
        // A rejected table leaves no lesson file, not even an empty one.
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("lekcje/l.db"))));
    }
    // A copy goes in unchanged: no scaling, encoding or speech.
    writeText(QStringLiteral("t.csv"), QStringLiteral("ID;lp\n1;a\n"));
    ImportOptions o = options(QStringLiteral("t.csv"), QStringLiteral("lekcje/l.db"));
    // maxPicture asks for scaling, which a copy does not take, so the import throws a usage error
    // rather than a data error.
    o.maxPicture = 100;
    NoProgress none;
    EXPECT_THROW(runImport(o, none), UsageError);
}

TEST_F(Copy, TextATableCannotCarryIsNamedByExportAndCheck)
{
    fixture::RawLesson l;
    // The length constructor keeps the bytes after the NUL; built from the plain literal, the
    // string would end at "przed".
    l.records = {{.id = 1, .lp = "001", .werset1 = std::string("przed\0po", 8), .werset2 = "b",
                  .picture = makeJpeg(20, 20).toStdString()},
                 {.id = 2, .lp = "002", .werset1 = "a", .werset2 = "b", .picture = makeJpeg(20, 20).toStdString()}};
    fixture::writeLesson(bytesPath(QStringLiteral("l.db")), l);

    const ExportResult e = exportTo(QStringLiteral("l.db"), QStringLiteral("eksport"));
    // Only record 1 is named, by its lp and ID; record 2 has no NUL byte.
    ASSERT_EQ(e.warnings.size(), 1);
    EXPECT_TRUE(e.warnings[0].contains(QStringLiteral("001 (ID 1): kolumna werset1 zawiera bajt NUL"))) << e.warnings[0].toStdString();

    CheckOptions c;
    c.lesson = path(QStringLiteral("l.db"));
    // check reports the same record, with the code nul-byte and its lp.
    const auto problems = runCheck(c);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].code, QStringLiteral("nul-byte"));
    EXPECT_EQ(problems[0].lp, QStringLiteral("001"));
}
