// lekcja export, and an export imported into a new lesson giving the same bytes.
#include "ToolFixture.h"

#include "Errors.h"
#include "Export.h"
#include "PhraseCipher.h"
#include "PlaceholderJpeg.h"

#include <QFileInfo>

using namespace lekcja;

namespace {

const char *const kColumns = "lp, werset1, werset2, muzyk1, muzyk2, znak1, znak2, picture";

std::vector<std::vector<std::string>> contents(const std::string &lesson)
{
    std::vector<std::vector<std::string>> out;
    for (const auto &row : fixture::query(lesson, std::string("SELECT ") + kColumns + " FROM mowa ORDER BY lp, ID")) {
        std::vector<std::string> values;
        for (const auto &v : row)
            values.push_back(v.bytes);
        out.push_back(values);
    }
    return out;
}

} // namespace

class Export : public ToolTest {};

TEST_F(Export, ExportThenImportGivesTheSameTextAndPictureBytes)
{
    const std::string key = DefaultLessonKey();
    const std::string pl = fixture::kPolishLetters;
    const std::string photo = makeJpeg(120, 90).toStdString();
    const std::string placeholder = platform::PlaceholderJpeg().toStdString();
    fixture::RawLesson l;
    l.records = {
        {.lp = "001", .werset1 = "Kot " + pl, .werset2 = "Cat", .muzyk1 = "kot.wav", .muzyk2 = "", .znak1 = " ",
         .znak2 = " ", .picture = photo},
        {.lp = "002", .werset1 = "dwa\r\nwiersze; \"cytat\", przecinek", .werset2 = "  spacje  ",
         .muzyk1 = "Pies.WAV", .muzyk2 = "kot.wav", .znak1 = "Nie", .znak2 = "Nie", .picture = placeholder},
        {.lp = "002", .werset1 = "to samo lp", .werset2 = "same lp", .picture = photo},
        {.lp = "a/b:c", .werset1 = PhraseCipher("E", "Zakodowana " + pl, key),
         .werset2 = PhraseCipher("E", "Encoded", key), .muzyk1 = PhraseCipher("E", "ptak.wav", key),
         .muzyk2 = PhraseCipher("E", "brak", key), .znak1 = "Zak", .znak2 = "Zak", .picture = photo},
        {.lp = "\xA5la", .werset1 = "\x81\x83\x88\x90\x98 bajty bez znaku", .werset2 = "tab\tw środku",
         .picture = makeJpeg(30, 30).toStdString()},
    };
    QDir(dir.path()).mkpath(QStringLiteral("stara"));
    fixture::writeLesson(bytesPath(QStringLiteral("stara/l.db")), l);
    write(QStringLiteral("stara/kot.wav"), wavBytes(200));
    write(QStringLiteral("stara/pies.wav"), wavBytes(300));   // found as the viewer finds it
    write(QStringLiteral("stara/ptak.wav"), wavBytes(400));

    ExportOptions e;
    e.lesson = path(QStringLiteral("stara/l.db"));
    e.folder = path(QStringLiteral("eksport"));
    const ExportResult r = runExport(e);
    EXPECT_EQ(r.records, 5);
    EXPECT_EQ(r.pictures, 5);
    EXPECT_EQ(r.soundsCopied, 3);
    EXPECT_TRUE(r.warnings.isEmpty()) << r.warnings.join(u'\n').toStdString();
    EXPECT_EQ(readFileBytes(path(QStringLiteral("eksport/obrazy/001.jpg"))), QByteArray::fromStdString(photo));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("eksport/obrazy/a_b_c.jpg"))));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("eksport/obrazy/002-3.jpg"))));   // unique
    const QByteArray csv = readFileBytes(path(QStringLiteral("eksport/lekcja.csv")));
    // A copy of the lesson: record IDs, sound names as stored, the columns holding NULL.
    EXPECT_TRUE(csv.startsWith(QStringLiteral("\uFEFFID;lp;fraza1;fraza2;obraz;muzyk1;muzyk2;znak1;znak2;NULL\r\n").toUtf8()));

    ImportOptions o = options(QStringLiteral("eksport/lekcja.csv"), QStringLiteral("lekcje/nowa.db"));
    NoProgress none;
    runImport(o, none);
    EXPECT_EQ(contents(bytesPath(QStringLiteral("lekcje/nowa.db"))), contents(bytesPath(QStringLiteral("stara/l.db"))));
    for (const char *sound : {"kot.wav", "Pies.WAV", "ptak.wav"})
        EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("lekcje/") + QLatin1String(sound)))) << sound;
}

TEST_F(Export, DecodedExportMissingSoundsAndRefusals)
{
    const std::string key = DefaultLessonKey();
    fixture::RawLesson l;
    l.records = {
        {.lp = "001", .werset1 = PhraseCipher("E", "Tajne", key), .werset2 = "Jawne",
         .muzyk1 = PhraseCipher("E", "brak", key), .muzyk2 = "nie-ma.wav", .znak1 = "Zak"},
    };
    fixture::writeLesson(bytesPath(QStringLiteral("l.db")), l);
    ExportOptions e;
    e.lesson = path(QStringLiteral("l.db"));
    e.folder = path(QStringLiteral("eksport"));
    e.decode = true;
    const ExportResult r = runExport(e);
    EXPECT_EQ(r.pictures, 0);
    ASSERT_EQ(r.warnings.size(), 1);
    EXPECT_TRUE(r.warnings[0].contains(QStringLiteral("nie ma pliku dźwiękowego „nie-ma.wav”")));
    const QString csv = QString::fromUtf8(readFileBytes(path(QStringLiteral("eksport/lekcja.csv"))));
    EXPECT_TRUE(csv.contains(QStringLiteral("\r\n001;Tajne;Jawne;;;nie-ma.wav;Nie;\r\n"))) << csv.toStdString();

    // A second export into the same folder would mix two lessons.
    EXPECT_THROW(runExport(e), DataError);
    e.folder = path(QStringLiteral("inny"));
    e.lesson = path(QStringLiteral("brak.db"));
    EXPECT_THROW(runExport(e), DataError);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("brak.db"))));
}

TEST(ExportNames, PictureNamesAreSafeAndUnique)
{
    PictureNames taken;
    struct Case {
        const char16_t *lp;
        qint64 id;
        const char16_t *name;
    } cases[] = {
        {u"001", 1, u"001.jpg"},      {u"001", 2, u"001-2.jpg"},   {u"Ą1", 3, u"Ą1.jpg"},
        {u"a/b", 4, u"a_b.jpg"},      {u"..", 5, u"__.jpg"},       {u"", 6, u"rekord-6.jpg"},
        {u"A", 7, u"A.jpg"},          {u"a", 8, u"a-8.jpg"},       {u"-x", 9, u"_x.jpg"},
        // Case is forgiven for Polish letters too, and a taken name with its ID as well.
        {u"ą1", 10, u"ą1-10.jpg"},    {u"ŻÓŁW", 11, u"ŻÓŁW.jpg"},  {u"żółw", 12, u"żółw-12.jpg"},
        {u"a-8", 13, u"a-8-13.jpg"},  {u"A", 8, u"A-8-2.jpg"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pictureFileName(QString::fromUtf16(c.lp), c.id, taken), QString::fromUtf16(c.name));
    EXPECT_EQ(csvField(QStringLiteral("a;b"), u';'), QStringLiteral("\"a;b\""));
    EXPECT_EQ(csvField(QStringLiteral("a,b"), u';'), QStringLiteral("a,b"));
    EXPECT_EQ(csvField(QStringLiteral("say \"hi\""), u';'), QStringLiteral("\"say \"\"hi\"\"\""));
}
