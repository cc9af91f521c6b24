// lekcja export, and an export imported into a new lesson giving the same bytes.
#include "ToolFixture.h"

#include "Durable.h"
#include "Errors.h"
#include "Export.h"
#include "LessonIdentity.h"
#include "PhraseCipher.h"
#include "PlaceholderJpeg.h"

#include <QFileInfo>

using namespace lekcja;

namespace {

// Every mowa column except ID, in a fixed order. Leaving ID out makes the comparison cover only
// the stored values, not the IDs the two lessons gave their records.
const char *const kColumns = "lp, werset1, werset2, muzyk1, muzyk2, znak1, znak2, picture";

// Reads each record of a lesson as raw bytes, column by column in kColumns order. Nothing is
// converted, so encoded phrases, CR LF pairs and non-character bytes must match exactly.
std::vector<std::vector<std::string>> contents(const std::string &lesson)
{
    std::vector<std::vector<std::string>> out;
    // Ordering by lp alone would leave the two "002" records of the round-trip test in no fixed
    // order. ID breaks the tie, so both lessons list them alike.
    for (const auto &row : fixture::query(lesson, std::string("SELECT ") + kColumns + " FROM mowa ORDER BY lp, ID")) {
        std::vector<std::string> values;
        for (const auto &v : row)
            values.push_back(v.bytes);
        out.push_back(values);
    }
    return out;
}

} // namespace

// Empty fixture. The temporary folder and helpers such as path, bytesPath, write and options all
// come from ToolTest.
class Export : public ToolTest {};

// Each record tests one hazard of the CSV round trip. There are Polish letters and a CR LF,
// semicolon, quote and comma inside a field. There are padding spaces and a repeated lp, an lp
// with / and : that must become a file name, and fields encoded with the lesson key and marked
// Zak. The last record holds bytes the test calls characterless.
TEST_F(Export, ExportThenImportGivesTheSameTextAndPictureBytes)
{
    const std::string key = DefaultLessonKey();
    const std::string pl = fixture::kPolishLetters;
    const std::string photo = makeJpeg(120, 90).toStdString();
    // Record 002 holds the placeholder picture, not a photo. It still counts as one of the five
    // exported pictures.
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
    // The lesson sits in its own subfolder, "stara". Its sound files are written next to it, which
    // is where the export looks for them.
    QDir(dir.path()).mkpath(QStringLiteral("stara"));
    fixture::writeLesson(bytesPath(QStringLiteral("stara/l.db")), l);
    write(QStringLiteral("stara/kot.wav"), wavBytes(200));
    // The record stores "Pies.WAV" while the file on disk is "pies.wav". The last loop of this
    // test expects the sound beside the new lesson under the stored spelling "Pies.WAV".
    write(QStringLiteral("stara/pies.wav"), wavBytes(300));   // found as the viewer finds it
    // ptak.wav is named only inside an encoded muzyk1. The export must decode that name to find
    // and copy the file.
    write(QStringLiteral("stara/ptak.wav"), wavBytes(400));

    ExportOptions e;
    e.lesson = path(QStringLiteral("stara/l.db"));
    e.folder = path(QStringLiteral("eksport"));
    const ExportResult r = runExport(e);
    EXPECT_EQ(r.records, 5);
    // All five records hold a picture, counting the placeholder and the photo shared by three
    // records. So five pictures are expected.
    EXPECT_EQ(r.pictures, 5);
    // Three distinct sounds are named: kot.wav (in records 001 and 002), Pies.WAV and ptak.wav.
    // kot.wav is counted once. The encoded "brak" and the empty muzyk2 name no file.
    EXPECT_EQ(r.soundsCopied, 3);
    // Neither "brak" nor an empty sound name may raise a warning about a missing file.
    EXPECT_TRUE(r.warnings.isEmpty()) << r.warnings.join(u'\n').toStdString();
    EXPECT_EQ(readFileBytes(path(QStringLiteral("eksport/obrazy/001.jpg"))), QByteArray::fromStdString(photo));
    // "a/b:c" becomes "a_b_c.jpg": the characters not allowed in a file name are replaced with
    // underscores.
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("eksport/obrazy/a_b_c.jpg"))));
    // The second "002" record is the third record written. Its ID, 3, is added because "002.jpg"
    // is already taken.
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("eksport/obrazy/002-3.jpg"))));   // unique
    // Read as raw bytes so the UTF-8 BOM and CR LF line ends can be checked exactly.
    const QByteArray csv = readFileBytes(path(QStringLiteral("eksport/lekcja.csv")));
    // A copy of the lesson: record IDs, sound names as stored, the columns holding NULL.
    EXPECT_TRUE(csv.startsWith(QStringLiteral("\uFEFFID;lp;fraza1;fraza2;obraz;muzyk1;muzyk2;znak1;znak2;NULL\r\n").toUtf8()));

    // The copy goes into a new lesson in another folder. Its sounds must therefore come from the
    // export folder, not from "stara".
    ImportOptions o = options(QStringLiteral("eksport/lekcja.csv"), QStringLiteral("lekcje/nowa.db"));
    NoProgress none;
    runImport(o, none);
    // Byte-for-byte equality covers the encoded phrases, the CR LF and quotes in a field, padding
    // spaces, the non-character bytes and the JPEG bytes.
    EXPECT_EQ(contents(bytesPath(QStringLiteral("lekcje/nowa.db"))), contents(bytesPath(QStringLiteral("stara/l.db"))));
    // After the import, every sound the lesson names must sit beside the new lesson, spelled as
    // the records store it.
    for (const char *sound : {"kot.wav", "Pies.WAV", "ptak.wav"})
        EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("lekcje/") + QLatin1String(sound)))) << sound;
}

TEST_F(Export, DecodedExportMissingSoundsAndRefusals)
{
    const std::string key = DefaultLessonKey();
    fixture::RawLesson l;
    // One record: werset1 and muzyk1 are encoded (muzyk1 holds "brak"). muzyk2 names a file that
    // does not exist, and no picture is set.
    l.records = {
        {.lp = "001", .werset1 = PhraseCipher("E", "Tajne", key), .werset2 = "Jawne",
         .muzyk1 = PhraseCipher("E", "brak", key), .muzyk2 = "nie-ma.wav", .znak1 = "Zak"},
    };
    fixture::writeLesson(bytesPath(QStringLiteral("l.db")), l);
    ExportOptions e;
    e.lesson = path(QStringLiteral("l.db"));
    e.folder = path(QStringLiteral("eksport"));
    // With decode set, the table holds plain text. In the expected line, "Tajne" appears decoded,
    // the encoded "brak" becomes an empty muzyk1, and the Zak mark becomes "Nie".
    e.decode = true;
    const ExportResult r = runExport(e);
    // The record sets no picture, so no image file is written.
    EXPECT_EQ(r.pictures, 0);
    // Only the missing nie-ma.wav is warned about. A missing sound does not stop the export, and
    // "brak" raises no warning.
    ASSERT_EQ(r.warnings.size(), 1);
    EXPECT_TRUE(r.warnings[0].contains(QStringLiteral("nie ma pliku dźwiękowego „nie-ma.wav”")));
    const QString csv = QString::fromUtf8(readFileBytes(path(QStringLiteral("eksport/lekcja.csv"))));
    // The expected line has eight fields and starts at lp, with no ID before it. The obraz and
    // muzyk1 fields are empty, and so is the final znak2 field.
    EXPECT_TRUE(csv.contains(QStringLiteral("\r\n001;Tajne;Jawne;;;nie-ma.wav;Nie;\r\n"))) << csv.toStdString();

    // A second export into the same folder would mix two lessons.
    EXPECT_THROW(runExport(e), DataError);
    // A fresh folder ensures the next failure comes only from the missing lesson file.
    e.folder = path(QStringLiteral("inny"));
    e.lesson = path(QStringLiteral("brak.db"));
    EXPECT_THROW(runExport(e), DataError);
    // A failed export of a missing lesson must not leave an empty database behind at that path.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("brak.db"))));
}

TEST(ExportNames, PictureNamesAreSafeAndUnique)
{
    // A single PictureNames collects every name handed out. Each case therefore depends on all
    // earlier ones, and their order matters.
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
    // Traced: "001" gets 001.jpg, and the next "001" gets its ID, becoming 001-2.jpg. ".." and a
    // leading "-" become underscores, and an empty lp becomes rekord-ID. "a" collides with "A"
    // regardless of case, giving a-8.jpg. The last "A", ID 8, finds both "A" and "A-8" taken, so a
    // counter gives A-8-2.jpg.
    for (const Case &c : cases)
        EXPECT_EQ(pictureFileName(QString::fromUtf16(c.lp), c.id, taken), QString::fromUtf16(c.name));
    // A field is quoted only when it holds the separator or a quote. With ";" as separator, a
    // comma stays bare, and inner quotes are doubled.
    EXPECT_EQ(csvField(QStringLiteral("a;b"), u';'), QStringLiteral("\"a;b\""));
    EXPECT_EQ(csvField(QStringLiteral("a,b"), u';'), QStringLiteral("a,b"));
    EXPECT_EQ(csvField(QStringLiteral("say \"hi\""), u';'), QStringLiteral("\"say \"\"hi\"\"\""));
}

namespace {

// Every identity row with its storage classes, by ID2.
std::vector<std::vector<std::pair<int, std::string>>> identityRows(const std::string &lesson)
{
    std::vector<std::vector<std::pair<int, std::string>>> out;
    for (const auto &row : fixture::query(lesson, "SELECT ID2, kod1, kod2, lekcja FROM autor ORDER BY ID2")) {
        std::vector<std::pair<int, std::string>> values;
        for (const auto &v : row)
            values.emplace_back(v.type, v.bytes);
        out.push_back(values);
    }
    return out;
}

} // namespace

// The lesson's identity (what a learner's progress is recognised by) survives export and
// import into a new lesson byte for byte, with no --kod-autora; lekcja.csv stays the
// table older runs read.
TEST_F(Export, TheIdentityComesBackByteForByte)
{
    // The lesson name holds a Windows-1250 byte, a semicolon and quotes, so autor.csv must both
    // encode and quote it.
    const identity::IdentityRow made = identity::MakeIdentityRow("nauczyciel", "Zwierz\xEAta; \"1\"");
    struct Case {
        const char *what;
        std::vector<fixture::RawIdentity> identities;
    } cases[] = {
        {"made by the editor", {{.id2 = 1, .kod1 = made.kod1, .kod2 = made.kod2, .lekcja = made.lekcja}}},
        {"a new lesson's seed", {{.id2 = 1, .kod1 = "9F0AC61B3D", .kod2 = "A05F19C8", .lekcja = "lekcja nr.001"}}},
        {"NULL, bytes without a character, a far ID2",
         {{.id2 = 77, .kod1 = made.kod1, .kod2 = std::nullopt, .lekcja = " \x81\x83\x88\x90\x98\r\nx "}}},
        {"two rows", {{.id2 = 3, .kod1 = made.kod1, .kod2 = made.kod2, .lekcja = "pierwsza"},
                      {.id2 = 9, .kod1 = "9F0AC61B3D", .kod2 = "", .lekcja = "druga"}}},
    };
    // Numbers each case's lesson and export folder (e1, e2, ...) so no case exports into a folder
    // already used.
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = QStringLiteral("e%1").arg(++n);
        fixture::RawLesson l;
        // Each lesson holds one record with an explicit ID of 4. Only the identity rows differ
        // from case to case.
        l.records = {{.id = 4, .lp = "001", .werset1 = "Kot", .werset2 = "Cat", .picture = ""}};
        l.identities = c.identities;
        fixture::writeLesson(bytesPath(folder + QStringLiteral(".db")), l);
        ExportOptions e;
        e.lesson = path(folder + QStringLiteral(".db"));
        e.folder = path(folder);
        runExport(e);
        EXPECT_TRUE(readFileBytes(path(folder + QStringLiteral("/lekcja.csv")))
                        .startsWith(QStringLiteral("\uFEFFID;lp;fraza1;fraza2;obraz;muzyk1;muzyk2;znak1;znak2;NULL\r\n").toUtf8()));
        // autor.csv carries a NULL column, like lekcja.csv, naming the cells that held NULL. This
        // is how the NULL kod2 case comes back as NULL rather than as an empty string.
        EXPECT_TRUE(readFileBytes(path(folder + QStringLiteral("/autor.csv")))
                        .startsWith(QStringLiteral("\uFEFFID2;kod1;kod2;lekcja;NULL\r\n").toUtf8()));

        ImportOptions o = options(folder + QStringLiteral("/lekcja.csv"), QStringLiteral("lekcje/") + folder + QStringLiteral(".db"));
        // With no author code given, the import must find autor.csv beside lekcja.csv and take the
        // identity from it. identityFrom reports which file that was.
        o.authorCode.reset();
        NoProgress none;
        const ImportResult r = runImport(o, none);
        EXPECT_EQ(r.identityFrom, path(folder + QStringLiteral("/autor.csv")));
        // Comparing with storage classes proves NULLs, blobs and row IDs were kept, not just the
        // text.
        EXPECT_EQ(identityRows(bytesPath(QStringLiteral("lekcje/") + folder + QStringLiteral(".db"))),
                  identityRows(bytesPath(folder + QStringLiteral(".db"))));
    }
}

// The author's own code changes nothing; another author's code makes a lesson of their
// own (said); a name of its own is refused; an existing lesson keeps its identity; an
// export without the file asks for the code, as before.
TEST_F(Export, AnIdentityIsTakenOnlyForANewLessonOfTheSameAuthor)
{
    const identity::IdentityRow made = identity::MakeIdentityRow("nauczyciel", "Angielski");
    fixture::RawLesson l;
    l.records = {{.id = 50, .lp = "001", .werset1 = "Kot", .werset2 = "Cat", .picture = ""}};
    l.identities = {{.id2 = 1, .kod1 = made.kod1, .kod2 = made.kod2, .lekcja = made.lekcja}};
    fixture::writeLesson(bytesPath(QStringLiteral("l.db")), l);
    ExportOptions e;
    e.lesson = path(QStringLiteral("l.db"));
    e.folder = path(QStringLiteral("e"));
    // A single export, into "e", serves every case below.
    runExport(e);
    const auto original = identityRows(bytesPath(QStringLiteral("l.db")));

    struct Case {
        const char *what;
        std::optional<QString> code;
        QString name;
        bool existing;
        bool same;            // the identity is the copy's
        QString refused;      // part of the message; empty: imported
    } cases[] = {
        {"the author's code", QStringLiteral("nauczyciel"), QString(), false, true, QString()},
        {"another code", QStringLiteral("inny"), QStringLiteral("Moja"), false, false, QString()},
        {"a name of its own", std::nullopt, QStringLiteral("Moja"), false, true, QStringLiteral("nie podawaj --nazwa")},
        {"an existing lesson", QStringLiteral("autor"), QString(), true, false, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with an empty lekcje folder, so no lesson from an earlier case remains.
        QDir(path(QStringLiteral("lekcje"))).removeRecursively();
        QDir(dir.path()).mkpath(QStringLiteral("lekcje"));
        // The existing lesson is made with the options() defaults. The case then passes "autor",
        // which must unlock it.
        if (c.existing) {
            writeText(QStringLiteral("pierwsza.csv"), QStringLiteral("lp,fraza1\n900,x\n"));
            NoProgress none;
            runImport(options(QStringLiteral("pierwsza.csv"), QStringLiteral("lekcje/n.db")), none);
        }
        // For an existing lesson, the identity to keep is that lesson's own. Otherwise it is the
        // source lesson's.
        const auto before = c.existing ? identityRows(bytesPath(QStringLiteral("lekcje/n.db"))) : original;
        ImportOptions o = options(QStringLiteral("e/lekcja.csv"), QStringLiteral("lekcje/n.db"));
        o.authorCode = c.code;
        o.lessonName = c.name;
        NoProgress none;
        if (!c.refused.isEmpty()) {
            try {
                runImport(o, none);
                ADD_FAILURE() << "accepted";
            } catch (const UsageError &err) {
                EXPECT_TRUE(err.message().contains(c.refused)) << err.message().toStdString();
            }
            // A refused import must not create the new lesson file.
            EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("lekcje/n.db"))));
            continue;
        }
        const ImportResult r = runImport(o, none);
        const auto after = identityRows(bytesPath(QStringLiteral("lekcje/n.db")));
        // Traced: the author's code keeps the copy's identity and reports identityFrom. Another
        // code gives a new identity, identityFrom empty and identityNotTaken set. An existing
        // lesson changes neither, and leaves both reports empty.
        EXPECT_EQ(after == original, c.same);
        EXPECT_EQ(r.identityFrom.isEmpty(), !c.same);
        EXPECT_EQ(!r.identityNotTaken.isEmpty(), !c.same && !c.existing);
        if (c.existing)
            EXPECT_EQ(after, before);
        ASSERT_EQ(after.size(), 1u);
        // Column 1 is kod1. Whatever identity ends up in the lesson must be unlocked by the code
        // given on the command line.
        EXPECT_TRUE(identity::AuthorCodeUnlocks(after[0][1].second, c.code.value_or(QString()).toStdString()));
        if (!c.same && !c.existing)
            EXPECT_EQ(after[0][3].second, c.name.toStdString());
    }

    // Removing autor.csv makes the folder look like an export with no identity file. Without a
    // code, the import must then ask for one.
    QFile::remove(path(QStringLiteral("e/autor.csv")));
    ImportOptions older = options(QStringLiteral("e/lekcja.csv"), QStringLiteral("lekcje/starsza.db"));
    older.authorCode.reset();
    NoProgress none;
    try {
        runImport(older, none);
        ADD_FAILURE() << "accepted";
    } catch (const UsageError &err) {
        EXPECT_TRUE(err.message().contains(QStringLiteral("--kod-autora"))) << err.message().toStdString();
    }
}

// What an identity file can hold wrong is named with its row; nothing is written.
TEST_F(Export, AFaultyIdentityFileIsNamed)
{
    struct Case {
        const char *what;
        const char16_t *text;
        const char16_t *message;
    } cases[] = {
        {"ID2 not a number", u"ID2;kod1;kod2;lekcja\nx;a;b;c\n", u"„autor.csv”, wiersz 2: ID2 „x” nie jest liczbą całkowitą"},
        {"ID2 twice", u"ID2;kod1;kod2;lekcja\n1;a;b;c\n1;a;b;d\n", u"„autor.csv”, wiersz 3: ID2 1 się powtarza"},
        {"a column missing", u"ID2;kod1;lekcja\n1;a;c\n", u"„autor.csv”, wiersz 1: brak kolumny „kod2”"},
        {"an unknown column", u"ID2;kod1;kod2;lekcja;uwagi\n1;a;b;c;d\n", u"kolumna „uwagi” nie jest kolumną tożsamości"},
        {"NULL over a filled cell", u"ID2;kod1;kod2;lekcja;NULL\n1;a;b;c;kod2\n", u"wiersz 2: kolumna NULL wymienia „kod2”"},
        {"NULL of another column", u"ID2;kod1;kod2;lekcja;NULL\n1;a;b;c;lp\n", u"wiersz 2: kolumna NULL: „lp”"},
        {"no Windows-1250 form", u"ID2;kod1;kod2;lekcja\n1;a;b;Жук\n", u"„autor.csv”, wiersz 2: znak „Ж”"},
    };
    // Every case shares this lekcja.csv, so only autor.csv can cause each failure. Its ID column
    // marks it as an exported copy.
    QDir(dir.path()).mkpath(QStringLiteral("e"));
    writeText(QStringLiteral("e/lekcja.csv"), QStringLiteral("ID;lp;fraza1\n1;001;Kot\n"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Rows are counted from the header as row 1, which is why a missing column is reported at
        // row 1.
        writeText(QStringLiteral("e/autor.csv"), QString::fromUtf16(c.text));
        ImportOptions o = options(QStringLiteral("e/lekcja.csv"), QStringLiteral("lekcje/n.db"));
        o.authorCode.reset();
        NoProgress none;
        try {
            runImport(o, none);
            ADD_FAILURE() << "accepted";
        } catch (const ToolError &err) {
            EXPECT_TRUE(err.message().contains(QString::fromUtf16(c.message))) << err.message().toStdString();
        }
        // Each fault must be found before the new lesson is created.
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("lekcje/n.db"))));
    }
}

// The export is reported only once it is on the disk: every file it wrote synced, then
// the folders that name them (a power cut after "Zapisano" loses nothing).
TEST_F(Export, EverythingWrittenIsSyncedBeforeItEnds)
{
    fixture::RawLesson l;
    l.records = {{.lp = "001", .werset1 = "Kot", .werset2 = "Cat", .muzyk1 = "dzwieki/kot.wav",
                  .picture = makeJpeg(20, 20).toStdString()}};
    fixture::writeLesson(bytesPath(QStringLiteral("l.db")), l);
    // The sound lies in a subfolder. The export copies it to eksport/dzwieki/kot.wav, which is one
    // of the files checked below.
    write(QStringLiteral("dzwieki/kot.wav"), wavBytes(100));
    std::vector<std::pair<FileStep, QString>> steps;
    // Paths are made absolute so they match the absolute names built in the lookup. The third
    // argument is ignored.
    setFileStepObserver([&](FileStep s, const QString &p, const QString &) { steps.emplace_back(s, QFileInfo(p).absoluteFilePath()); });
    ExportOptions e;
    e.lesson = path(QStringLiteral("l.db"));
    e.folder = path(QStringLiteral("eksport"));
    runExport(e);
    // Clearing the observer stops later file steps from being pushed into steps, a local that goes
    // away when this test ends.
    setFileStepObserver({});

    // Returns the index of the last step of the given kind on the given path, or -1 if there is
    // none.
    const auto at = [&](FileStep kind, const QString &name) {
        const QString full = QFileInfo(path(name)).absoluteFilePath();
        int last = -1;   // a folder is synced when made, and again once it holds its files
        for (std::size_t i = 0; i < steps.size(); ++i)
            if (steps[i].first == kind && steps[i].second == full)
                last = int(i);
        return last;
    };
    const QString files[] = {QStringLiteral("eksport/lekcja.csv"), QStringLiteral("eksport/autor.csv"),
                             QStringLiteral("eksport/obrazy/001.jpg"), QStringLiteral("eksport/dzwieki/kot.wav")};
    for (const QString &f : files) {
        SCOPED_TRACE(f.toStdString());
        const int synced = at(FileStep::SyncFile, f);
        // QFileInfo(f).path() gives the relative folder, such as "eksport/obrazy". The lookup
        // turns it into an absolute path.
        const int named = at(FileStep::SyncFolder, QFileInfo(f).path());
        EXPECT_GE(synced, 0) << "not synced";
        // Each file's folder must be synced after the file itself. Otherwise the new directory
        // entry could be lost even though the data was synced.
        EXPECT_GT(named, synced) << "its folder not synced after it";
    }
    // path() of an empty name is the test folder, in which "eksport" was created. It must be
    // synced too, so the new export folder survives.
    EXPECT_GE(at(FileStep::SyncFolder, QString()), 0) << "the folder the export folder was made in";
}
