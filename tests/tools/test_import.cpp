// lekcja import: records from tables, media beside the lesson, all or nothing.
#include "ToolFixture.h"

#include "DiskFaults.h"
#include "Errors.h"
#include "Export.h"
#include "StoreErrors.h"
#include "Import.h"
#include "Jpeg.h"
#include "LessonIdentity.h"
#include "MediaPlayer.h"
#include "PhraseCipher.h"
#include "PlaceholderJpeg.h"
#include "TextCodec.h"

#include <QFileInfo>

#include <functional>

using namespace lekcja;

namespace {

// Holds one record's columns as the raw bytes the lesson stores, with no decoding.
struct Row {
    std::string lp, werset1, werset2, muzyk1, muzyk2, znak1, znak2, picture;
};

// Ordered by ID, so records appear in the order they were inserted.
std::vector<Row> records(const std::string &lesson)
{
    std::vector<Row> out;
    for (const auto &r : fixture::query(lesson, "SELECT lp, werset1, werset2, muzyk1, muzyk2, znak1, znak2, picture "
                                                "FROM mowa ORDER BY ID"))
        out.push_back({r[0].bytes, r[1].bytes, r[2].bytes, r[3].bytes, r[4].bytes, r[5].bytes, r[6].bytes, r[7].bytes});
    return out;
}

// Returns the tool's message, or "no error" when the import succeeds. The test's contains check
// then fails and shows that text. Exceptions that are not ToolError pass through.
QString errorOf(const ImportOptions &o)
{
    NoProgress none;
    try {
        runImport(o, none);
    } catch (const ToolError &e) {
        return e.message();
    }
    return QStringLiteral("no error");
}

} // namespace

// Adds a progress-free run and a maker of a one-record lesson to ToolTest.
class Import : public ToolTest {
protected:
    ImportResult run(const ImportOptions &o)
    {
        NoProgress none;
        return runImport(o, none);
    }
    // An existing lesson of one record by the author "autor", made by the tool itself.
    void makeLesson(const QString &name)
    {
        // The table is comma-separated with an lp column. Its one record has lp "001", which later
        // tests rely on.
        writeText(QStringLiteral("pierwsza.csv"), QStringLiteral("lp,fraza1,fraza2\n001,Pierwsza,First\n"));
        ImportOptions o = options(QStringLiteral("pierwsza.csv"), name);
        run(o);
    }
};

TEST_F(Import, NewLessonHoldsTheRowsTheIdentityAndThePlaceholder)
{
    // Semicolon-separated, with no lp column, so lp is numbered from 001.
    writeText(QStringLiteral("t.csv"), QStringLiteral("fraza1;fraza2\nTo jest kot.;This is a cat.\nŻółw;Turtle\n"));
    ImportOptions o = options(QStringLiteral("t.csv"), QStringLiteral("lekcje/nowa.db"));
    o.lessonName = QStringLiteral("Zwierzęta");
    const ImportResult r = run(o);
    EXPECT_TRUE(r.created);
    EXPECT_EQ(r.records, 2);
    const std::string lesson = bytesPath(QStringLiteral("lekcje/nowa.db"));
    const auto rows = records(lesson);
    // The new lesson holds only the table's two rows.
    ASSERT_EQ(rows.size(), 2u);   // the seed record is gone
    EXPECT_EQ(rows[0].lp, "001");
    EXPECT_EQ(rows[1].lp, "002");
    EXPECT_EQ(rows[1].werset1, "\xAF\xF3\xB3w");   // Windows-1250 bytes
    // The table has no picture column, so each record gets the platform placeholder JPEG.
    EXPECT_EQ(QByteArray::fromStdString(rows[0].picture), platform::PlaceholderJpeg());
    const auto identity = fixture::query(lesson, "SELECT kod1, kod2, lekcja FROM autor");
    ASSERT_EQ(identity.size(), 1u);
    EXPECT_TRUE(identity::AuthorCodeUnlocks(identity[0][0].bytes, "autor"));
    // kod2 is kod1 reversed.
    EXPECT_EQ(identity[0][1].bytes, identity::ReverseText(identity[0][0].bytes));
    // The lesson name is stored as Windows-1250 bytes, like the phrases.
    EXPECT_EQ(identity[0][2].bytes, "Zwierz\xEAta");
    // The schema is the editor's own.
    const auto schema = fixture::query(lesson, "SELECT sql FROM sqlite_master WHERE name='mowa'");
    // sqlite_master stores the CREATE statement without its final semicolon, hence the added ";".
    EXPECT_EQ(schema[0][0].bytes + ";", std::string(fixture::kCreateMowa));
    // Nothing else is left in the folder.
    EXPECT_EQ(snapshot(path(QStringLiteral("lekcje"))).keys(), QStringList{QStringLiteral("nowa.db")});
}

TEST_F(Import, MissingLpContinuesAfterTheHighestNumber)
{
    // The existing lesson already holds lp "001".
    makeLesson(QStringLiteral("lekcje/l.db"));
    writeText(QStringLiteral("t.csv"), QStringLiteral("lp,fraza1\n,a\n015,b\nx7,c\n,d\n"));
    run(options(QStringLiteral("t.csv"), QStringLiteral("lekcje/l.db")));
    std::vector<std::string> lps;
    for (const Row &r : records(bytesPath(QStringLiteral("lekcje/l.db"))))
        lps.push_back(r.lp);
    // Traced: a blank lp continues after the highest number in the lesson and in the whole table,
    // here 015, even for the first blank row, which comes before the row with 015. So the blanks
    // get 016 and then 017, three digits wide. The non-numeric "x7" is stored as written and does
    // not count.
    EXPECT_EQ(lps, (std::vector<std::string>{"001", "016", "015", "x7", "017"}));
}

// Every way a table can be wrong: the message names the row, and an existing lesson and
// its folder, or the place of a new one, stay exactly as they were.
TEST_F(Import, ErrorsNameTheRowAndChangeNothing)
{
    // The two kot.wav files have different contents in different folders, which sets up the name
    // clash case.
    write(QStringLiteral("media/kot.wav"), wavBytes(300));
    write(QStringLiteral("media/inny/kot.wav"), wavBytes(500));
    write(QStringLiteral("media/kot.jpg"), makeJpeg(40, 30));
    // A file with a PNG start and no valid image behind it, for the damaged png case.
    write(QStringLiteral("media/zepsuty.png"), QByteArray("\x89PNG\r\n\x1A\nnic", 11));
    write(QStringLiteral("media/tekst.jpg"), QByteArray("to nie obraz"));
    struct Case {
        const char *what;
        const char16_t *table;
        bool existing;            // append to a lesson, else create one
        const char *author;
        const char16_t *message;
    } cases[] = {
        {"no Windows-1250 form", u"fraza1\nok\nok\nЖук\n", true, "autor",
         u"wiersz 4: znak „Ж” nie ma odpowiednika w kodowaniu Windows-1250"},
        {"emoji", u"fraza1\n🐱\n", false, "autor", u"wiersz 2: znak „🐱” nie ma odpowiednika"},
        {"missing picture", u"fraza1,obraz\na,media/kot.jpg\nb,media/kot.png\n", true, "autor",
         u"wiersz 3: nie ma pliku „media/kot.png”"},
        {"missing sound", u"fraza1,dzwiek2\na,media/kot.wav\nb,media/pies.wav\n", false, "autor",
         u"wiersz 3: nie ma pliku „media/pies.wav”"},
        {"name clash in table", u"fraza1,dzwiek1\na,media/kot.wav\nb,media/inny/kot.wav\n", true, "autor",
         u"ma tę samą nazwę co plik"},
        {"not a picture", u"fraza1,obraz\na,media/tekst.jpg\n", true, "autor",
         u"wiersz 2: obraz „media/tekst.jpg”: to nie jest obraz JPEG, PNG, BMP, GIF, TIFF ani WebP"},
        {"damaged png", u"fraza1,obraz\na,media/zepsuty.png\n", false, "autor", u"wiersz 2: obraz „media/zepsuty.png”"},
        {"wrong author code", u"fraza1\na\n", true, "Autor", u"kod autora nie pasuje"},
        {"unknown column", u"fraza1,uwagi\na,b\n", true, "autor", u"nieznana kolumna „uwagi”"},
        {"failing row in the middle", u"fraza1,dzwiek1,obraz\na,media/kot.wav,media/kot.jpg\nb,,\nc,,media/brak.jpg\nd,,\n",
         true, "autor", u"wiersz 4: nie ma pliku „media/brak.jpg”"},
        {"failing row in a new lesson", u"fraza1,dzwiek1\na,media/kot.wav\nb,media/brak.wav\n", false, "autor",
         u"wiersz 3: nie ma pliku"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from an empty lekcje folder, with or without the one-record lesson.
        QDir(path(QStringLiteral("lekcje"))).removeRecursively();
        QDir(dir.path()).mkpath(QStringLiteral("lekcje"));
        if (c.existing)
            makeLesson(QStringLiteral("lekcje/l.db"));
        const auto before = snapshot(path(QStringLiteral("lekcje")));
        writeText(QStringLiteral("t.csv"), QString::fromUtf16(c.table));
        ImportOptions o = options(QStringLiteral("t.csv"), QStringLiteral("lekcje/l.db"));
        // "Autor" differs from the lesson's "autor" only in case, and the import refuses it, so
        // the code check is case-sensitive.
        o.authorCode = QString::fromUtf8(c.author);
        const QString message = errorOf(o);
        EXPECT_TRUE(message.contains(QString::fromUtf16(c.message))) << message.toStdString();
        // The snapshot compares the whole folder, so an appended record, a copied file or a newly
        // created lesson would all show up.
        EXPECT_EQ(snapshot(path(QStringLiteral("lekcje"))), before);
    }
}

TEST_F(Import, SoundsAreCopiedOnceReusedWhenIdenticalAndClashesNameBothFiles)
{
    makeLesson(QStringLiteral("lekcje/l.db"));
    // A file that already sits beside the lesson. The identical media/stary.wav must be reused,
    // not copied again.
    write(QStringLiteral("lekcje/stary.wav"), wavBytes(400));
    write(QStringLiteral("media/stary.wav"), wavBytes(400));     // identical: reused
    write(QStringLiteral("media/Kot.WAV"), wavBytes(300));
    writeText(QStringLiteral("t.csv"),
              QStringLiteral("fraza1,dzwiek1,dzwiek2\na,media\\kot.wav,media/stary.wav\nb,media/Kot.WAV,\n"));
    const ImportResult r = run(options(QStringLiteral("t.csv"), QStringLiteral("lekcje/l.db")));
    // Kot.WAV is copied once even though two rows name it.
    EXPECT_EQ(r.soundsCopied, 1);
    EXPECT_EQ(r.soundsReused, 1);
    const auto rows = records(bytesPath(QStringLiteral("lekcje/l.db")));
    // rows[0] is the lesson's first record, so rows[1] is row a. Its sound is stored as the bare
    // on-disk name, "Kot.WAV".
    EXPECT_EQ(rows[1].muzyk1, "Kot.WAV");   // the bare name, as the editor stores it
    EXPECT_EQ(rows[1].muzyk2, "stary.wav");
    EXPECT_EQ(readFileBytes(path(QStringLiteral("lekcje/Kot.WAV"))), wavBytes(300));

    // A different file of a name already beside the lesson.
    write(QStringLiteral("inne/stary.wav"), wavBytes(900));
    writeText(QStringLiteral("t2.csv"), QStringLiteral("fraza1,dzwiek1\nc,inne/stary.wav\n"));
    const auto before = snapshot(path(QStringLiteral("lekcje")));
    const QString message = errorOf(options(QStringLiteral("t2.csv"), QStringLiteral("lekcje/l.db")));
    EXPECT_TRUE(message.contains(path(QStringLiteral("lekcje/stary.wav")))) << message.toStdString();
    EXPECT_TRUE(message.contains(path(QStringLiteral("inne/stary.wav")))) << message.toStdString();
    EXPECT_EQ(snapshot(path(QStringLiteral("lekcje"))), before);
}

TEST_F(Import, CancelBetweenRowsLeavesEverythingAsItWas)
{
    makeLesson(QStringLiteral("lekcje/l.db"));
    write(QStringLiteral("a.wav"), wavBytes(200));
    write(QStringLiteral("b.wav"), wavBytes(300));
    writeText(QStringLiteral("t.csv"), QStringLiteral("fraza1,dzwiek1\na,a.wav\nb,b.wav\nc,\nd,\n"));
    // Cancels at the first poll, then after two polls, then after four.
    for (int stopAfter : {0, 2, 4}) {
        SCOPED_TRACE(stopAfter);
        const auto before = snapshot(path(QStringLiteral("lekcje")));
        int polls = 0;
        // Both an existing lesson and a new one are tried. The snapshot taken beforehand also
        // shows that nowa.db is never created.
        for (const QString lesson : {QStringLiteral("lekcje/l.db"), QStringLiteral("lekcje/nowa.db")}) {
            ImportOptions o = options(QStringLiteral("t.csv"), lesson);
            polls = 0;
            // polls is reset for each lesson. The lambda reads it and stopAfter by reference while
            // the run calls it.
            o.cancelled = [&] { return ++polls > stopAfter; };
            EXPECT_THROW(run(o), Interrupted);
            EXPECT_EQ(snapshot(path(QStringLiteral("lekcje"))), before);
        }
    }
}

TEST_F(Import, DryRunChecksEverythingAndWritesNothing)
{
    makeLesson(QStringLiteral("lekcje/l.db"));
    write(QStringLiteral("a.wav"), wavBytes(200));
    // A PNG, so the dry run has one picture to convert.
    write(QStringLiteral("p.png"), imageBytes(QImage(20, 20, QImage::Format_RGB32), "PNG"));
    writeText(QStringLiteral("t.csv"), QStringLiteral("fraza1,fraza2,dzwiek1,obraz\na,A,a.wav,p.png\nb,B,,\n"));
    const auto before = snapshot(path(QStringLiteral("lekcje")));
    for (const QString lesson : {QStringLiteral("lekcje/l.db"), QStringLiteral("lekcje/nowa.db")}) {
        ImportOptions o = options(QStringLiteral("t.csv"), lesson);
        o.dryRun = true;
        o.voices = {QStringLiteral("pl"), QStringLiteral("en")};
        const ImportResult r = run(o);
        EXPECT_EQ(r.records, 2);
        EXPECT_EQ(r.picturesConverted, 1);
        // Two voices are given. Of the four phrases a, A, b and B, "a" already has a.wav, so three
        // would be spoken.
        EXPECT_EQ(r.soundsSpoken, 3);
        EXPECT_EQ(snapshot(path(QStringLiteral("lekcje"))), before);
    }
    writeText(QStringLiteral("zly.csv"), QStringLiteral("fraza1,obraz\na,brak.png\n"));
    ImportOptions o = options(QStringLiteral("zly.csv"), QStringLiteral("lekcje/l.db"));
    o.dryRun = true;
    // The dry run still checks files and names the failing row.
    EXPECT_TRUE(errorOf(o).contains(QStringLiteral("wiersz 2: nie ma pliku „brak.png”")));
}

TEST_F(Import, PicturesBecomeJpegAndLargeOnesAreScaled)
{
    // Qt writes no GIF: one green pixel, by hand.
    const QByteArray kGreenGif("GIF89a\x01\x00\x01\x00\x80\x00\x00\x14\xA0\x28\x00\x00\x00"
                               "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B", 35);
    // A fully transparent picture must come out white in the centre, once it is flattened for
    // JPEG.
    QImage transparent(64, 32, QImage::Format_ARGB32);
    transparent.fill(Qt::transparent);
    QImage green(300, 200, QImage::Format_RGB32);
    green.fill(QColor(20, 160, 40));
    const QByteArray jpeg = makeJpeg(300, 200);
    const QByteArray bigJpeg = makeJpeg(1000, 500);
    // Traced for the default box: min(1920/3000, 1080/2000) = 0.54, so 3000x2000 becomes
    // 1620x1080.
    const QByteArray photo = makeJpeg(3000, 2000);
    struct Case {
        const char *file;
        QByteArray bytes;
        std::optional<int> maxSide;   // none: the default box
        QSize size;
        QColor centre;         // invalid: not checked
        bool sameBytes;
    } cases[] = {
        {"a.png", imageBytes(green, "PNG"), 0, QSize(300, 200), QColor(20, 160, 40), false},
        {"a.bmp", imageBytes(green, "BMP"), 0, QSize(300, 200), QColor(20, 160, 40), false},
        {"a.gif", kGreenGif, 0, QSize(1, 1), QColor(20, 160, 40), false},
        {"a.tif", imageBytes(green, "TIFF"), 0, QSize(300, 200), QColor(20, 160, 40), false},
        {"clear.png", imageBytes(transparent, "PNG"), 0, QSize(64, 32), QColor(255, 255, 255), false},
        {"a.jpg", jpeg, 0, QSize(300, 200), QColor(), true},
        {"b.jpg", jpeg, 400, QSize(300, 200), QColor(), true},
        {"big.jpg", bigJpeg, 400, QSize(400, 200), QColor(), false},
        {"big.png", imageBytes(green.scaled(1000, 1000), "PNG"), 256, QSize(256, 256), QColor(20, 160, 40), false},
        {"jpeg-named.png", jpeg, 0, QSize(300, 200), QColor(), true},
        // A camera's photo fits 1920x1080 unless the teacher turns shrinking off.
        {"photo.jpg", photo, std::nullopt, QSize(1620, 1080), QColor(), false},
        {"photo-kept.jpg", photo, 0, QSize(3000, 2000), QColor(), true},
        {"small-default.jpg", jpeg, std::nullopt, QSize(300, 200), QColor(), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        write(QString::fromLatin1(c.file), c.bytes);
        writeText(QStringLiteral("t.csv"), QStringLiteral("fraza1,obraz\nx,%1\n").arg(QLatin1String(c.file)));
        // Each case gets its own new lesson, named after the picture file.
        ImportOptions o = options(QStringLiteral("t.csv"), QStringLiteral("lekcje/%1.db").arg(QLatin1String(c.file)));
        o.maxPicture = c.maxSide;
        run(o);
        const QByteArray stored = QByteArray::fromStdString(
            records(bytesPath(QStringLiteral("lekcje/%1.db").arg(QLatin1String(c.file)))).at(0).picture);
        ASSERT_TRUE(platform::looksLikeJpeg(stored));
        const QImage image = platform::decodeJpeg(stored);
        EXPECT_EQ(image.size(), c.size);
        EXPECT_EQ(stored == c.bytes, c.sameBytes);
        if (c.centre.isValid()) {
            const QColor got = image.pixelColor(image.width() / 2, image.height() / 2);
            // JPEG loss allows a difference of up to 8 in each colour channel.
            EXPECT_NEAR(got.red(), c.centre.red(), 8);
            EXPECT_NEAR(got.green(), c.centre.green(), 8);
            EXPECT_NEAR(got.blue(), c.centre.blue(), 8);
        }
    }
}

TEST_F(Import, EncodedWithTheLessonKeyMarkedZak)
{
    write(QStringLiteral("kot.wav"), wavBytes(200));
    writeText(QStringLiteral("t.csv"), QStringLiteral("fraza1,fraza2,dzwiek1\nKot łaciaty,Cat,kot.wav\n,Pusta,\n"));
    struct Case {
        std::optional<QString> key;
        std::string keyBytes;
    } cases[] = {
        {std::nullopt, DefaultLessonKey()},
        {QStringLiteral("róża"), "r\xF3\xBF" "a"},
    };
    int n = 0;
    for (const Case &c : cases) {
        const QString lesson = QStringLiteral("lekcje/k%1.db").arg(++n);
        ImportOptions o = options(QStringLiteral("t.csv"), lesson);
        // Encoding needs the key bytes to decode the stored values afterwards.
        o.encode = true;
        o.key = c.key;
        run(o);
        const std::string &k = c.keyBytes;
        const auto rows = records(bytesPath(lesson));
        EXPECT_EQ(PhraseCipher("D", rows[0].werset1, k), "Kot \xB3" "aciaty");
        EXPECT_EQ(PhraseCipher("D", rows[0].muzyk1, k), "kot.wav");
        EXPECT_EQ(PhraseCipher("D", rows[0].werset2, k), "Cat");
        EXPECT_EQ(PhraseCipher("D", rows[0].muzyk2, k), "brak");   // as the editor does
        EXPECT_EQ(rows[0].znak1, "Zak");
        EXPECT_EQ(rows[0].znak2, "Zak");
        EXPECT_EQ(rows[1].werset1, "");                            // an empty phrase stays plain
        // The second row's empty fraza1 is neither encoded nor marked Zak.
        EXPECT_EQ(rows[1].znak1, "");
        EXPECT_EQ(PhraseCipher("D", rows[1].werset2, k), "Pusta");
    }
    // A key that Windows-1250 cannot hold is refused before anything is written.
    ImportOptions o = options(QStringLiteral("t.csv"), QStringLiteral("lekcje/zly.db"));
    o.encode = true;
    // U+0416 has no Windows-1250 form, so the key is refused.
    o.key = QStringLiteral("klucz\u0416");
    EXPECT_TRUE(errorOf(o).contains(QStringLiteral("nie ma odpowiednika")));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("lekcje/zly.db"))));
}

TEST_F(Import, SpeechWithEspeakAsMp3OrWavWithoutLame)
{
    // Audio is set up here so the media player can open the files spoken below.
    platform::initAudio();
    writeText(QStringLiteral("t.csv"), QStringLiteral("lp,fraza1,fraza2\n001,To jest kot.,This is a cat.\n002,,Only two\n"));
    struct Case {
        const char *lame;   // "" looked up, "-" none
        const char *extension;
    } cases[] = {{"", ".mp3"}, {"-", ".wav"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.extension);
        // The lesson name carries the extension, mowamp3 or mowawav, so the two runs write
        // separate lessons and sounds.
        const QString lesson = QStringLiteral("lekcje/mowa%1.db").arg(QLatin1String(c.extension).mid(1));
        ImportOptions o = options(QStringLiteral("t.csv"), lesson);
        o.voices = {QStringLiteral("pl"), QStringLiteral("en")};
        o.lameProgram = QString::fromLatin1(c.lame);
        o.encode = true;
        const ImportResult r = run(o);
        // Three phrases are spoken. The empty fraza1 of row 002 gets no sound, and its muzyk1
        // stays empty.
        EXPECT_EQ(r.soundsSpoken, 3);
        const auto rows = records(bytesPath(lesson));
        const std::string k = DefaultLessonKey();
        const std::string base = QFileInfo(lesson).completeBaseName().toStdString();
        // Spoken files are named lesson base, lp, column: for example mowamp3_001_1.mp3. With
        // encode set, the names are stored encoded.
        EXPECT_EQ(PhraseCipher("D", rows[0].muzyk1, k), base + "_001_1" + c.extension);
        EXPECT_EQ(PhraseCipher("D", rows[0].muzyk2, k), base + "_001_2" + c.extension);
        EXPECT_EQ(rows[1].muzyk1, "");
        EXPECT_EQ(PhraseCipher("D", rows[1].muzyk2, k), base + "_002_2" + c.extension);
        auto player = platform::createRealMediaPlayer();
        for (const std::string &name : {base + "_001_1", base + "_001_2", base + "_002_2"}) {
            player->setFileName(path(QStringLiteral("lekcje/") + QString::fromStdString(name) + QLatin1String(c.extension)));
            ASSERT_NO_THROW(player->open());
            // Each sound must open and last more than 300 ms.
            EXPECT_GT(player->lengthMs(), 300);
            player->close();
        }
    }
    ImportOptions bad = options(QStringLiteral("t.csv"), QStringLiteral("lekcje/zly.db"));
    bad.voices = {QStringLiteral("xx-nieznany")};
    EXPECT_TRUE(errorOf(bad).contains(QStringLiteral("espeak-ng nie zna głosu „xx-nieznany”")));
    // An unknown voice stops the run before the new lesson is created.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("lekcje/zly.db"))));
}

// A lesson the store cannot write (a full disk, read-only media) is said in Polish alone,
// with what to do; no English text of the store reaches the user of the tool.
TEST_F(Import, StoreFailuresAreSaidInPolishAlone)
{
    struct Case {
        const char *what;
        std::function<void(diskfaults::FaultyDisk &)> fault;
        lesson::StoreFailure expected;
    } cases[] = {
        {"full disk", [](diskfaults::FaultyDisk &d) { d.fail(diskfaults::Fault::AnyWrite); },
         lesson::StoreFailure::DiskFull},
        {"read-only media", [](diskfaults::FaultyDisk &d) { d.readOnly(true); },
         lesson::StoreFailure::ReadOnly},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(path(QStringLiteral("lekcje"))).removeRecursively();
        QDir(dir.path()).mkpath(QStringLiteral("lekcje"));
        // An existing lesson, so the fault hits an append, and the snapshot shows it stayed
        // unchanged.
        makeLesson(QStringLiteral("lekcje/l.db"));
        const auto before = snapshot(path(QStringLiteral("lekcje")));
        writeText(QStringLiteral("t.csv"), QStringLiteral("fraza1\ndruga\n"));
        ImportOptions o = options(QStringLiteral("t.csv"), QStringLiteral("lekcje/l.db"));
        QString message;
        {
            // The fault lasts only while disk exists. The snapshot afterwards runs without it.
            diskfaults::FaultyDisk disk;
            c.fault(disk);
            message = errorOf(o);
        }
        // Exact equality: the message is that sentence and nothing more, with none of the store's
        // own text.
        EXPECT_EQ(message, QString::fromUtf8(lesson::StoreFailureSentence(c.expected)));
        EXPECT_EQ(snapshot(path(QStringLiteral("lekcje"))), before);
    }
}

// The lp of every record in table order.
static std::vector<std::string> lpsOf(const std::string &lesson)
{
    std::vector<std::string> lps;
    for (const Row &r : records(lesson))
        lps.push_back(r.lp);
    return lps;
}

// A row whose lp the lesson (or an earlier row) already has: refused with every such row
// named and nothing written, added on request, or left out and named.
TEST_F(Import, RepeatedLpIsRefusedAddedOrSkipped)
{
    // Row 2 holds 001, already in the lesson. Row 4 repeats row 3's 002. Row 5 has no lp, and row
    // 6 holds 003.
    const QString table = QStringLiteral("lp,fraza1\n001,jeszcze raz\n002,nowy\n002,dwa razy w tabeli\n,bez lp\n003,nowy\n");
    struct Case {
        const char *what;
        RepeatedLp repeated;
        bool dryRun;
        std::vector<std::string> lps;     // after the run
        const char16_t *message;          // empty: succeeds
        std::vector<LpClash> skipped;
    } cases[] = {
        {"refused", RepeatedLp::Refuse, false, {"001"},
         u"powtórzone lp w wierszach tabeli: 2 (lp jest już w lekcji albo we wcześniejszym wierszu); niczego nie "
         u"zapisano (--dopisz-powtorzone dopisze takie wiersze mimo to, --pomin-istniejace je pominie)\n"
         u"wiersz 2: lp „001” jest już w lekcji\n"
         u"wiersz 4: lp „002” ma już wiersz 3 tabeli",
         {}},
        {"added", RepeatedLp::Add, false, {"001", "001", "002", "002", "004", "003"}, u"", {}},
        {"skipped", RepeatedLp::Skip, false, {"001", "002", "004", "003"}, u"",
         {{2, QStringLiteral("001"), 0}, {4, QStringLiteral("002"), 3}}},
        {"trial run names them", RepeatedLp::Refuse, true, {"001"},
         u"błędne wiersze tabeli: 2 (poprawne: 3)\n"
         u"wiersz 2: lp „001” jest już w lekcji\n"
         u"wiersz 4: lp „002” ma już wiersz 3 tabeli\n"
         u"Powtórzone lp: --dopisz-powtorzone dopisze takie wiersze mimo to, --pomin-istniejace je pominie.",
         {}},
        {"trial run skipping", RepeatedLp::Skip, true, {"001"}, u"",
         {{2, QStringLiteral("001"), 0}, {4, QStringLiteral("002"), 3}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(path(QStringLiteral("lekcje"))).removeRecursively();
        QDir(dir.path()).mkpath(QStringLiteral("lekcje"));
        makeLesson(QStringLiteral("lekcje/l.db"));
        const auto before = snapshot(path(QStringLiteral("lekcje")));
        writeText(QStringLiteral("t.csv"), table);
        ImportOptions o = options(QStringLiteral("t.csv"), QStringLiteral("lekcje/l.db"));
        o.repeatedLp = c.repeated;
        o.dryRun = c.dryRun;
        const QString expected = QString::fromUtf16(c.message);
        if (expected.isEmpty()) {
            const ImportResult r = run(o);
            EXPECT_EQ(r.skipped, c.skipped);
            // records counts the rows written: lps minus the lesson's own first record. A trial
            // run reports the three rows that would be written: rows 3, 5 and 6.
            EXPECT_EQ(r.records, int(c.dryRun ? 3 : c.lps.size() - 1));
        } else {
            EXPECT_EQ(errorOf(o), expected);
        }
        EXPECT_EQ(lpsOf(bytesPath(QStringLiteral("lekcje/l.db"))), c.lps);
        // Only a successful run that is not a trial may change the folder.
        if (c.dryRun || !expected.isEmpty())
            EXPECT_EQ(snapshot(path(QStringLiteral("lekcje"))), before);
    }
}

// The teacher's case: the same table of 30 rows imported twice. The second run adds
// nothing and names all 30; a long list names the first ones and counts the rest.
TEST_F(Import, TheSameTableTwiceAddsNothingTheSecondTime)
{
    // A second count, seven rows beyond the cap, exercises the shortened list.
    for (const int rows : {30, kListedRowErrors + 7}) {
        SCOPED_TRACE(rows);
        QDir(path(QStringLiteral("lekcje"))).removeRecursively();
        QDir(dir.path()).mkpath(QStringLiteral("lekcje"));
        QString table = QStringLiteral("lp;fraza1;fraza2\n");
        for (int i = 1; i <= rows; ++i)
            table += QStringLiteral("%1;Zdanie %1;Sentence %1\n").arg(i, 3, 10, QChar(u'0'));
        writeText(QStringLiteral("t.csv"), table);
        EXPECT_EQ(run(options(QStringLiteral("t.csv"), QStringLiteral("lekcje/l.db"))).records, rows);
        const auto before = snapshot(path(QStringLiteral("lekcje")));
        const QStringList lines = errorOf(options(QStringLiteral("t.csv"), QStringLiteral("lekcje/l.db"))).split(u'\n');
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("powtórzone lp w wierszach tabeli: %1 ").arg(rows))) << lines[0].toStdString();
        EXPECT_EQ(lines[1], QStringLiteral("wiersz 2: lp „001” jest już w lekcji"));
        const int listed = std::min(rows, kListedRowErrors);
        // Row n+1 holds lp n. When 30 are listed, the last listed line is row 31 with lp "030".
        EXPECT_EQ(lines[listed], QStringLiteral("wiersz %1: lp „%2” jest już w lekcji").arg(listed + 1).arg(listed, 3, 10, QChar(u'0')));
        // A header line, one line per listed row, and, past the cap, a line counting the rest.
        ASSERT_EQ(lines.size(), rows > kListedRowErrors ? listed + 2 : listed + 1);
        if (rows > kListedRowErrors)
            EXPECT_EQ(lines.last(), QStringLiteral("… i 7 dalszych"));
        EXPECT_EQ(snapshot(path(QStringLiteral("lekcje"))), before);
        // The refused second run added nothing, so the lesson still holds exactly the first run's
        // rows.
        EXPECT_EQ(fixture::countRows(bytesPath(QStringLiteral("lekcje/l.db")), "mowa"), rows);
    }
}

// The one rule, as the editor's import asks it before it imports.
TEST(LpClashes, WhichRowsRepeatAnLp)
{
    struct Case {
        const char *what;
        const char16_t *table;
        std::vector<std::string> lesson;
        bool newLesson;
        std::vector<LpClash> clashes;
    } cases[] = {
        {"none", u"lp,fraza1\n001,a\n002,b\n", {"003"}, false, {}},
        {"in the lesson", u"lp,fraza1\n001,a\n002,b\n", {"002", "001"}, false,
         {{2, QStringLiteral("001"), 0}, {3, QStringLiteral("002"), 0}}},
        {"twice in the table, thrice", u"lp,fraza1\n7,a\n7,b\n7,c\n", {}, true,
         {{3, QStringLiteral("7"), 2}, {4, QStringLiteral("7"), 2}}},
        {"in the lesson and twice", u"lp,fraza1\n5,a\n5,b\n", {"5"}, false,
         {{2, QStringLiteral("5"), 0}, {3, QStringLiteral("5"), 0}}},
        {"only the same bytes repeat", u"lp,fraza1\n1,a\n01,b\n\" 1\",c\nA,d\n", {"001", "a"}, false, {}},
        {"an empty lp never", u"lp,fraza1\n,a\n,b\n", {""}, false, {}},
        {"no lp column", u"fraza1\na\nb\n", {"001"}, false, {}},
        {"Polish lp as the lesson stores it", u"lp,fraza1\nżółw,a\n", {"\xBF\xF3\xB3w"}, false,
         {{2, QStringLiteral("żółw"), 0}}},
        {"a cell no lesson can hold is a fault of its own", u"lp,fraza1\nЖ,a\nЖ,b\n", {}, true, {}},
        {"a copy into a new lesson is whole", u"ID,lp\n1,002\n2,002\n", {}, true, {}},
        {"a copy into an existing lesson", u"ID,lp\n1,002\n2,002\n3,009\n", {"009"}, false,
         {{3, QStringLiteral("002"), 2}, {4, QStringLiteral("009"), 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The table is parsed from UTF-8 with a comma separator, as a file would be.
        const Table t = parseTable(QString::fromUtf16(c.table).toUtf8(), TableEncoding::Utf8, u',');
        EXPECT_EQ(findLpClashes(t, c.lesson, c.newLesson), c.clashes);
    }
}

// The same rule on files, as the editor calls it, agrees with what the import refuses.
TEST_F(Import, TheEditorsCallOnFilesFindsWhatTheImportRefuses)
{
    makeLesson(QStringLiteral("lekcje/l.db"));
    writeText(QStringLiteral("t.csv"), QStringLiteral("lp;fraza1\n002;a\n001;b\n002;c\n"));
    // Against l.db, row 3 clashes with the lesson's 001 and row 4 with row 2.
    const std::vector<LpClash> expected{{3, QStringLiteral("001"), 0}, {4, QStringLiteral("002"), 2}};
    EXPECT_EQ(findLpClashes(path(QStringLiteral("t.csv")), TableEncoding::Utf8, path(QStringLiteral("lekcje/l.db"))),
              expected);
    // A lesson file that does not exist is treated as new, so only the repeat within the table
    // remains.
    EXPECT_EQ(findLpClashes(path(QStringLiteral("t.csv")), TableEncoding::Utf8, path(QStringLiteral("lekcje/nowa.db"))),
              (std::vector<LpClash>{{4, QStringLiteral("002"), 2}}));
    EXPECT_EQ(lpClashLines(expected), (QStringList{QStringLiteral("wiersz 3: lp „001” jest już w lekcji"),
                                                   QStringLiteral("wiersz 4: lp „002” ma już wiersz 2 tabeli")}));
    EXPECT_TRUE(errorOf(options(QStringLiteral("t.csv"), QStringLiteral("lekcje/l.db")))
                    .endsWith(lpClashLines(expected).join(u'\n')));
    write(QStringLiteral("nie-lekcja.db"), QByteArray("tekst"));
    // A file that is not a lesson makes the call throw rather than report no clashes.
    EXPECT_THROW(findLpClashes(path(QStringLiteral("t.csv")), TableEncoding::Utf8, path(QStringLiteral("nie-lekcja.db"))),
                 DataError);
}

// A row left out is not checked and keeps no ID: a newer export of the same lesson adds
// only its new records to the lesson made from an older one.
TEST_F(Import, SkippingACopysKnownRowsAddsOnlyTheNewOnes)
{
    fixture::RawLesson l;
    l.records = {{.id = 1, .lp = "001", .werset1 = "Kot", .werset2 = "Cat", .picture = ""},
                 {.id = 2, .lp = "002", .werset1 = "Pies", .werset2 = "Dog", .picture = ""}};
    QDir(dir.path()).mkpath(QStringLiteral("stara"));
    fixture::writeLesson(bytesPath(QStringLiteral("stara/l.db")), l);
    const auto exportTo = [&](const char *folder) {
        ExportOptions e;
        e.lesson = path(QStringLiteral("stara/l.db"));
        e.folder = path(QString::fromLatin1(folder));
        runExport(e);
    };
    exportTo("e1");
    ImportOptions o = options(QStringLiteral("e1/lekcja.csv"), QStringLiteral("lekcje/l.db"));
    o.authorCode.reset();
    // With no code, the identity comes from e1's autor.csv.
    run(o);
    // Record 3 is added to the source after the first export, so only e2 holds it.
    fixture::insertRecord(bytesPath(QStringLiteral("stara/l.db")), {.id = 3, .lp = "003", .werset1 = "Ryba", .picture = ""});
    exportTo("e2");

    ImportOptions again = options(QStringLiteral("e2/lekcja.csv"), QStringLiteral("lekcje/l.db"));
    again.authorCode = QString();   // the seed identity's code
    // Records 1 and 2 already exist with those IDs in the lesson, so the import refuses the copy.
    EXPECT_TRUE(errorOf(again).contains(QStringLiteral("wiersz 2: ID 1 ma już rekord lekcji")));
    again.repeatedLp = RepeatedLp::Skip;
    const ImportResult r = run(again);
    // Only record 3 is added. Records 1 and 2 are skipped and listed in skipped.
    EXPECT_EQ(r.records, 1);
    EXPECT_EQ(r.skipped.size(), 2u);
    EXPECT_EQ(lpsOf(bytesPath(QStringLiteral("lekcje/l.db"))), (std::vector<std::string>{"001", "002", "003"}));
    // The added record keeps its ID, 3, from the copy.
    EXPECT_EQ(fixture::query(bytesPath(QStringLiteral("lekcje/l.db")), "SELECT ID FROM mowa WHERE lp='003'")[0][0].bytes,
              "3");
}
