/*
 * Checks the lesson format layer against what SQLite itself stores in the file. New lessons are
 * compared with the fixture's CREATE statements and seed rows, and writes made through the lesson
 * functions are read back raw with the fixture helpers, so a value stored with the wrong type or
 * bytes shows up. The list queries are compared with each other and with the join they run. Repair
 * and lessonKind are driven by tables of schemas, and file bytes are compared before and after to
 * show that a refused or inspected file is unchanged.
 */
#include "LessonFixture.h"
#include "ShortLockWait.h"
#include "LessonFormat.h"
#include "SQLiteTable3.h"
#include "TempLesson.h"

#include <fstream>
#include <functional>
#include <set>

using namespace std::string_literals;

namespace {

using Format = TempLesson;

// Each call makes a new connection; passed as a temporary, as in createNewLesson(*open(path)), it
// is closed at the end of that statement, while tests that keep one connection hold the returned
// pointer.
ISQLiteDatabasePtr open(const std::string &path)
{
    return std::make_shared<TSQLiteDatabase>(path);
}

// Name, declared type and collation-free layout of a table, as SQLite reports them.
std::vector<std::string> declarations(const std::string &path, const std::string &table)
{
    std::vector<std::string> out;
    for (const auto &row : fixture::query(path, "PRAGMA table_info(" + table + ")"))
        out.push_back(row[1].bytes + " " + row[2].bytes + " pk=" + row[5].bytes);
    return out;
}

std::string bytesOf(const std::string &path)
{
    // A file that cannot be opened gives an empty string, because the stream iterator then equals
    // the end iterator at once.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> column(ISQLiteTablePtr t, const std::string &name)
{
    std::vector<std::string> out;
    // Leaves the table at EOF; a caller that reads the same table again must call MoveFirst, as
    // the full list test does after its own loop.
    for (t->MoveFirst(); !t->EOF_(); t->Next())
        out.push_back(t->FieldByName(name));
    return out;
}

void expectRaw(const std::string &path, std::int64_t id, const lesson::RecordFields &f)
{
    // Pointers into f let one loop check all seven text columns; each must be stored as text, so a
    // value such as "010" or "103010" keeps its exact bytes instead of being turned into a number.
    const std::pair<const char *, const std::string *> cols[] = {
        {"lp", &f.lp},         {"werset1", &f.werset1}, {"werset2", &f.werset2},
        {"muzyk1", &f.muzyk1}, {"muzyk2", &f.muzyk2},   {"znak1", &f.znak1},
        {"znak2", &f.znak2}};
    for (const auto &[name, value] : cols) {
        const auto v = fixture::readValue(path, "mowa", name, id);
        EXPECT_TRUE(v.isText()) << name;
        EXPECT_EQ(v.bytes, *value) << name;
    }
}

const std::string kPl = fixture::kPolishLetters;

} // namespace

TEST_F(Format, NewLessonMatchesTheFormatByteForByte)
{
    lesson::createNewLesson(*open(path));

    // Ordered by name, autor comes before mowa; exactly two entries means nothing else was
    // created, and the stored sql lacks the trailing semicolon the fixture's statements carry.
    const auto schema = fixture::query(path, "SELECT name, sql FROM sqlite_master ORDER BY name");
    ASSERT_EQ(schema.size(), 2u);
    EXPECT_EQ(schema[0][1].bytes + ";", fixture::kCreateAutor);
    EXPECT_EQ(schema[1][1].bytes + ";", fixture::kCreateMowa);

    const auto rec = fixture::query(path, "SELECT * FROM mowa");
    ASSERT_EQ(rec.size(), 1u);
    EXPECT_EQ(rec[0][0].bytes, "1");
    const char *texts[] = {"111", "Fraza tekstu nr. 1", "Fraza tekstu nr. 2"};
    // Columns 1 to 3 are lp, werset1 and werset2; they must be text even where the value looks
    // like a number, as "111" does.
    for (int c = 0; c < 3; ++c) {
        EXPECT_TRUE(rec[0][c + 1].isText());
        EXPECT_EQ(rec[0][c + 1].bytes, texts[c]);
    }
    // Columns 4 to 8 are muzyk1, muzyk2, znak1, znak2 and Picture, all left NULL by a new lesson.
    for (int c = 4; c < 9; ++c)
        EXPECT_TRUE(rec[0][c].isNull()) << c;

    const auto id = fixture::query(path, "SELECT * FROM autor");
    ASSERT_EQ(id.size(), 1u);
    EXPECT_EQ(id[0][0].bytes, "1");
    EXPECT_EQ(id[0][1].bytes, "9F0AC61B3D");
    EXPECT_EQ(id[0][2].bytes, "A05F19C8");
    EXPECT_EQ(id[0][3].bytes, "lekcja nr.001");

    // And the layer reads it as the lists do.
    auto t = open(path)->GetTable(lesson::kListQuery);
    ASSERT_EQ(t->Count(), 1);
    EXPECT_EQ(t->FieldByName("lekcja"), "lekcja nr.001");
    EXPECT_EQ(t->FieldAsInteger(t->FieldIndex("ID2")), 1);
    // The NULL muzyk1 reads back through the layer as an empty string.
    EXPECT_EQ(t->FieldByName("muzyk1"), "");
}

// What a reader of the old programs relies on in a new lesson: the columns by name, in
// order, with their declared types and key; the types the stored values take; and the
// picture column alone comparing without regard to case.
TEST_F(Format, NewLessonColumnsAsAnOldReaderSeesThem)
{
    lesson::createNewLesson(*open(path));
    // The new lesson spells the last column Picture with a capital; the repair test depends on
    // that spelling.
    EXPECT_EQ(declarations(path, "mowa"),
              (std::vector<std::string>{"ID INTEGER pk=1", "lp VARCHAR(5) pk=0", "werset1 TEXT pk=0",
                                        "werset2 TEXT pk=0", "muzyk1 VARCHAR(120) pk=0",
                                        "muzyk2 VARCHAR(120) pk=0", "znak1 VARCHAR(3) pk=0",
                                        "znak2 VARCHAR(3) pk=0", "Picture BLOB pk=0"}));
    EXPECT_EQ(declarations(path, "autor"),
              (std::vector<std::string>{"ID2 INTEGER pk=1", "kod1 TEXT pk=0", "kod2 TEXT pk=0",
                                        "lekcja VARCHAR(20) pk=0"}));

    // Numbers written to the text columns are kept as text; the picture keeps what it is
    // given; the IDs are the row numbers.
    fixture::rawExec(path, "INSERT INTO mowa(lp, werset1, muzyk1, znak1, Picture) VALUES (7, 12, 3, 1, 5);"
                           "INSERT INTO autor(kod1, lekcja) VALUES (5, 6);");
    const auto types = fixture::query(path, "SELECT typeof(ID), ID, typeof(lp), lp, typeof(werset1),"
                                            " typeof(muzyk1), typeof(znak1), typeof(Picture)"
                                            " FROM mowa WHERE ID = 2");
    ASSERT_EQ(types.size(), 1u);
    const char *expected[] = {"integer", "2", "text", "7", "text", "text", "text", "integer"};
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(types[0][i].bytes, expected[i]) << i;
    const auto identity = fixture::query(path, "SELECT typeof(ID2), ID2, typeof(kod1), typeof(lekcja)"
                                               " FROM autor ORDER BY ID2 DESC LIMIT 1");
    ASSERT_EQ(identity.size(), 1u);
    EXPECT_EQ(identity[0][0].bytes, "integer");
    EXPECT_EQ(identity[0][1].bytes, "2");
    EXPECT_EQ(identity[0][2].bytes, "text");
    EXPECT_EQ(identity[0][3].bytes, "text");

    fixture::rawExec(path, "UPDATE mowa SET lp = 'abc', werset1 = 'abc', Picture = 'abc' WHERE ID = 2");
    // After setting three columns to 'abc', only a column compared without regard to case finds it
    // with 'ABC'; this is the only check of that collation, since table_info does not report it.
    const auto cased = fixture::query(path, "SELECT (SELECT count(*) FROM mowa WHERE Picture = 'ABC'),"
                                            " (SELECT count(*) FROM mowa WHERE lp = 'ABC'),"
                                            " (SELECT count(*) FROM mowa WHERE werset1 = 'ABC')");
    ASSERT_EQ(cased.size(), 1u);
    EXPECT_EQ(cased[0][0].bytes, "1") << "the picture compares without regard to case";
    EXPECT_EQ(cased[0][1].bytes, "0") << "lp compares byte by byte";
    EXPECT_EQ(cased[0][2].bytes, "0") << "the phrases compare byte by byte";
}

TEST_F(Format, WritesReadBackRawByteForByte)
{
    lesson::createNewLesson(*open(path));
    auto db = open(path);
    // The fields include a CR LF pair, an empty string and a single blank; each must come back
    // exactly and as text, the empty one not as NULL.
    const lesson::RecordFields added{"002", "Zdanie " + kPl, "Druga\r\nlinia " + kPl,
                                     "d\xBCwi\xEAk 1.wav", "", "Zak", " "};
    const std::int64_t id = lesson::addRecord(*db, added);
    EXPECT_EQ(id, 2);
    // No transaction is left open after the add, so the add committed its own work.
    EXPECT_FALSE(db->InTransaction());
    expectRaw(path, id, added);

    // The s suffix keeps the embedded zero bytes; a plain literal would end at the first \x00.
    // Every byte value from 0 to 255 is then appended.
    std::string jpeg = "\xFF\xD8\xFF\xE0\x00\x10JFIF\x00"s;
    for (int b = 0; b < 256; ++b)
        jpeg += static_cast<char>(b);
    jpeg += "\xFF\xD9";
    lesson::savePicture(*db, id, jpeg);
    auto pic = fixture::readValue(path, "mowa", "picture", id);
    // The picture must be stored as a blob, not as text.
    EXPECT_TRUE(pic.isBlob());
    EXPECT_EQ(pic.bytes, jpeg);

    const lesson::RecordFields saved{"010", "103010", "F070", "FF61", "0500", "Nie", "Zak"};
    lesson::saveRecord(*db, id, saved);
    expectRaw(path, id, saved);
    // saveRecord writes only the seven text columns; the picture saved before it is still there.
    EXPECT_EQ(fixture::readValue(path, "mowa", "picture", id).bytes, jpeg);   // untouched
    // The seed record is unchanged, so the save reached only the given ID.
    EXPECT_EQ(fixture::readValue(path, "mowa", "werset1", 1).bytes, "Fraza tekstu nr. 1");

    const std::string kod1 = "042103000";
    // kod2 is kod1 reversed: "042103000" read backwards is "000301240", as checked two lines
    // below.
    lesson::saveIdentity(*db, 1, kod1, std::string(kod1.rbegin(), kod1.rend()), "Lekcja " + kPl);
    EXPECT_EQ(fixture::readValue(path, "autor", "kod1", 1).bytes, kod1);
    EXPECT_EQ(fixture::readValue(path, "autor", "kod2", 1).bytes, "000301240");
    EXPECT_EQ(fixture::readValue(path, "autor", "lekcja", 1).bytes, "Lekcja " + kPl);
    EXPECT_TRUE(fixture::readValue(path, "autor", "lekcja", 1).isText());

    // A deleted last record's ID is given again.
    lesson::deleteRecord(*db, id);
    EXPECT_EQ(fixture::countRows(path, "mowa"), 1);
    // mowa's ID is an INTEGER PRIMARY KEY, so a new row gets one more than the largest ID left;
    // with ID 2 deleted the largest is 1 and the add gets 2 again.
    EXPECT_EQ(lesson::addRecord(*db, added), id);

    lesson::compact(*db);
    EXPECT_EQ(fixture::countRows(path, "mowa"), 2);
    // Compacting keeps both rows and the raw bytes of the re-added record.
    expectRaw(path, id, added);
}

TEST_F(Format, AFailedWriteRollsBackAndTheNextOneWorks)
{
    lesson::createNewLesson(*open(path));
    // Lives until the end of the test, so it spans the locked block and the retries after it.
    const fixture::ShortLockWait shortWait;
    auto db = open(path);
    const lesson::RecordFields f{"001", "a", "b", "", "", "", ""};
    const std::vector<std::function<void()>> writes = {
        [&] { lesson::addRecord(*db, f); },
        [&] { lesson::saveRecord(*db, 1, f); },
        [&] { lesson::saveIdentity(*db, 1, "1", "2", "3"); },
    };
    {
        // The lock is held until the closing brace of this block; the writes at the end run after
        // it is let go.
        fixture::RawLock lock(path);   // another program holds the lesson
        for (const auto &write : writes) {
            // rfind with position 0 tests for a prefix: each write must fail with the statement
            // error and no other message.
            EXPECT_EQ(errorOf(write).rfind("Error executing SQL statement \"", 0), 0u);
            EXPECT_FALSE(db->InTransaction());
            // A new transaction can be begun after the failure, and the rollback keeps it from
            // being open when the next write runs.
            EXPECT_NO_THROW(db->BeginTransaction());   // the connection is usable again
            db->Rollback();
        }
    }
    for (const auto &write : writes)
        EXPECT_NO_THROW(write());
}

// Triggers and views never belong to a lesson; one planted in a file must not run.
TEST_F(Format, PlantedTriggersAndViewsDoNotRun)
{
    lesson::createNewLesson(*open(path));
    fixture::rawExec(path, "CREATE TRIGGER stop_m BEFORE INSERT ON mowa BEGIN SELECT RAISE(ABORT, 'nie'); END;"
                           "CREATE VIEW widok AS SELECT * FROM mowa;");
    auto db = open(path);
    // The planted trigger would abort any insert; a successful add and a count of two rows show it
    // did not fire.
    EXPECT_NO_THROW(lesson::addRecord(*db, {"002", "a", "b", "", "", "", ""}));
    EXPECT_EQ(db->GetTable(lesson::kSelectAll)->Count(), 2);
    // Selecting from the planted view must fail.
    EXPECT_THROW(db->GetTable("SELECT * FROM widok"), ESQLiteException);
}

TEST_F(Format, RecordsAreListedInByteOrderOfLp)
{
    fixture::RawLesson l;
    for (const char *lp : {"2", "9", "111", "a", "1", "010", "B", "10", "002", "001", "009"})
        l.records.push_back({.lp = lp, .werset1 = std::string("w") + lp});
    fixture::writeLesson(path, l);
    auto db = open(path);
    // Byte order puts a prefix first and compares byte values: "1" before "10" before "111" before
    // "2", and "B" (0x42) before "a" (0x61).
    const std::vector<std::string> expected = {"001", "002", "009", "010", "1", "10",
                                               "111", "2",   "9",   "B",   "a"};
    EXPECT_EQ(column(db->GetTable(lesson::kListQuery), "lp"), expected);
    EXPECT_EQ(column(db->GetTable(lesson::kSelectAllOrdered), "lp"), expected);
}

// The list query must give the rows of the select-everything query, in its order,
// without the picture.
TEST_F(Format, ListQueryMatchesTheFullQueryWithoutPictures)
{
    // Each pass rewrites the lesson at path with a different number of identity rows.
    for (int autorRows : {1, 0, 2}) {
        fixture::RawLesson l;
        for (const char *lp : {"5", "1", "5", "3", "1", "5"})
            l.records.push_back({.lp = lp, .werset1 = kPl + lp, .picture = "\xFF\xD8pic"});
        // Drops whatever identity rows a RawLesson starts with, so the loop decides the count.
        l.identities.clear();
        for (int i = 0; i < autorRows; ++i)
            l.identities.push_back({.kod1 = "k" + std::to_string(i), .lekcja = "L"});
        fixture::writeLesson(path, l);

        auto db = open(path);
        auto full = db->GetTable(lesson::kListQueryAll);
        auto list = db->GetTable(lesson::kListQuery);
        // The join pairs each of the six records with each identity row: 6, 0 and then 12 rows.
        ASSERT_EQ(list->Count(), 6 * autorRows) << autorRows;
        ASSERT_EQ(full->Count(), list->Count());
        if (autorRows == 0) {
            // With no rows, reading a field must raise this exact message.
            EXPECT_EQ(errorOf([&] { list->FieldByName("lp"); }), "Field lp Not found. Empty dataset");
            continue;
        }
        // Twelve columns: the eight of mowa without the picture, then the four of autor.
        EXPECT_EQ(list->ColCount(), 12);
        EXPECT_THROW(list->FieldIndex("picture"), ESQLiteException);
        for (const char *name : {"ID", "lp", "werset1", "werset2", "muzyk1", "muzyk2", "znak1",
                                 "znak2", "ID2", "kod1", "kod2", "lekcja"})
            EXPECT_EQ(column(list, name), column(full, name)) << name;
    }
}

TEST_F(Format, RepairCreatesMowaOnlyWhenMissing)
{
    // Setting user_version makes the file a valid database that still has no table.
    fixture::rawExec(path, "PRAGMA user_version = 1");   // a database with no table yet
    auto db = open(path);
    EXPECT_TRUE(lesson::repairIfNeeded(*db));
    EXPECT_TRUE(db->TableExists("mowa"));
    // The second call returns false because mowa now exists.
    EXPECT_FALSE(lesson::repairIfNeeded(*db));
    EXPECT_EQ(fixture::query(path, "SELECT sql FROM sqlite_master WHERE name='mowa'")[0][0].bytes + ";",
              lesson::kRepairStatement);

    // Same columns as a new lesson except the spelling of picture.
    fixture::writeLesson(file("nowa.db"), {});
    auto repaired = declarations(path, "mowa");
    auto fresh = declarations(file("nowa.db"), "mowa");
    ASSERT_EQ(repaired.size(), 9u);
    EXPECT_EQ(repaired.back(), "picture BLOB pk=0");
    // Once the last entry is replaced by the new lesson's, the lists must match, so the spelling
    // of picture is the only difference table_info can show.
    repaired.back() = fresh.back();
    EXPECT_EQ(repaired, fresh);

    // A repaired file has no identity: its list cannot be read.
    lesson::addRecord(*db, {"001", "a", "b", "", "", "", ""});
    // Without autor the list join fails with the SQL error prefix, which differs from the
    // statement prefix checked in the failed-write test.
    EXPECT_EQ(errorOf([&] { db->GetTable(lesson::kListQuery); }).rfind("Error executing SQL \"", 0), 0u);
    EXPECT_EQ(open(path)->GetTable(lesson::kSelectAll)->Count(), 1);
}

TEST_F(Format, RepairOfAMissingFileMakesALessonWithMowaOnly)
{
    const std::string fresh = file("brak.db");
    EXPECT_TRUE(lesson::repairIfNeeded(*open(fresh)));
    // The repaired new file holds only mowa; no autor table or identity row is added.
    EXPECT_EQ(fixture::query(fresh, "SELECT name FROM sqlite_master").size(), 1u);
}

// Only a lesson that lost mowa, or a database with nothing in it, is repaired; another
// program's database is refused and left byte for byte as it was.
TEST_F(Format, RepairTouchesOnlyLessonsAndEmptyDatabases)
{
    const struct {
        const char *name;
        // A null schema stands for a zero-byte file made with ofstream below.
        const char *schema;   // nullptr: an empty file
        bool repaired;
    } cases[] = {
        {"empty file", nullptr, true},
        {"no table yet", "PRAGMA user_version = 7", true},
        {"lesson without mowa", "CREATE TABLE autor(ID2 INTEGER PRIMARY KEY,kod1 TEXT)", true},
        {"autor beside others", "CREATE TABLE autor(ID2 INTEGER PRIMARY KEY); CREATE TABLE t(x)", true},
        {"other program", "CREATE TABLE klienci(id INTEGER, nazwa TEXT)", false},
        {"other program, indexed", "CREATE TABLE t(x); CREATE INDEX ti ON t(x)", false},
        {"a view only", "CREATE VIEW v AS SELECT 1", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string p = file(std::string(c.name) + ".db");
        if (c.schema)
            fixture::rawExec(p, c.schema);
        else
            std::ofstream(p, std::ios::binary).flush();
        const std::string before = bytesOf(p);
        auto db = open(p);
        if (c.repaired) {
            EXPECT_TRUE(lesson::repairIfNeeded(*db));
            EXPECT_TRUE(db->TableExists("mowa"));
            // Repaired cases skip the byte comparison, since repair writes to the file.
            continue;
        }
        try {
            lesson::repairIfNeeded(*db);
            ADD_FAILURE() << "another program's database was repaired";
        } catch (const lesson::ENotALesson &e) {
            EXPECT_STREQ(e.what(), lesson::kNotALessonMessage);
        }
        // The connection is closed before reading the bytes, so the comparison covers everything
        // the connection did to the file.
        db.reset();
        EXPECT_EQ(bytesOf(p), before);
    }
}

// The full list query on a fixture: every record's columns, picture included, then the
// identity's, in lp order (no lp first, then by bytes; records with the same lp both
// listed); once per identity row, so none lists nothing and two list each record twice.
TEST_F(Format, FullListQueryJoinsEachRecordWithTheIdentityInLpOrder)
{
    for (int autorRows : {1, 0, 2}) {
        SCOPED_TRACE(autorRows);
        fixture::RawLesson l;
        l.records = {{.lp = "2", .werset1 = "a", .picture = "p1"},
                     {.lp = std::nullopt, .werset1 = "b"},
                     {.lp = "10", .werset1 = "c"},
                     {.lp = "2", .werset1 = "d"},
                     {.lp = "", .werset1 = "e"},
                     {.lp = "B", .werset1 = "f"},
                     {.lp = "a", .werset1 = "g"}};
        l.identities.clear();
        for (int i = 0; i < autorRows; ++i)
            l.identities.push_back({.kod1 = "K" + std::to_string(i), .kod2 = "k2", .lekcja = "L"});
        fixture::writeLesson(path, l);

        auto t = open(path)->GetTable(lesson::kListQueryAll);
        // Seven records times the identity rows: 7, 0 and 14.
        ASSERT_EQ(t->Count(), 7 * autorRows);
        if (autorRows == 0)
            continue;
        ASSERT_EQ(t->ColCount(), 13);
        const char *columns[] = {"ID",     "lp",    "werset1", "werset2", "muzyk1", "muzyk2", "znak1",
                                 "znak2", "Picture", "ID2",    "kod1",    "kod2",   "lekcja"};
        // Unlike the short list, this query includes Picture at index 8, so ID2 is at index 9.
        for (int i = 0; i < 13; ++i)
            EXPECT_EQ(t->FieldIndex(columns[i]), i) << columns[i];

        // Each record once per identity row, the rows of one lp side by side.
        std::vector<std::string> lps, ids;
        std::multiset<std::string> kods;
        for (t->MoveFirst(); !t->EOF_(); t->Next()) {
            // Column 1 is lp; NULL is shown as "NULL" because the layer reads NULL as an empty
            // string, which would hide the NULL record among the empty ones.
            lps.push_back(t->FieldIsNull(1) ? "NULL" : t->FieldByName("lp"));
            ids.push_back(t->FieldByName("ID"));
            kods.insert(t->FieldByName("kod1"));
        }
        std::vector<std::string> expectedLps;
        for (const char *lp : {"NULL", "", "10", "2", "2", "B", "a"})
            expectedLps.insert(expectedLps.end(), std::size_t(autorRows), lp);
        EXPECT_EQ(lps, expectedLps);
        // The NULL and empty keys take the first 2 * autorRows rows, so the lp "2" block runs from
        // 3 * autorRows to 5 * autorRows (rows 6 to 9 with two identities); a multiset is used
        // because ordering by lp alone leaves the two "2" records in no fixed order.
        EXPECT_EQ(std::multiset<std::string>(ids.begin() + 3 * autorRows, ids.begin() + 5 * autorRows),
                  (autorRows == 1 ? std::multiset<std::string>{"1", "4"}
                                  : std::multiset<std::string>{"1", "1", "4", "4"}))
            << "both records with lp 2";
        // Every identity row is paired with all seven records.
        EXPECT_EQ(kods.count("K0"), 7u);
        EXPECT_EQ(kods.count("K1"), autorRows == 2 ? 7u : 0u);
        t->MoveFirst();
        // The first row is the record with no lp.
        EXPECT_EQ(t->FieldByName("werset1"), "b");
    }
}

// The one decision of what a database is: the repair above and the lesson tool both
// ask it, and asking writes nothing.
TEST_F(Format, LessonKindTellsLessonsRepairableFilesAndOtherDatabasesApart)
{
    const struct {
        const char *name;
        const char *schema;   // nullptr: an empty file
        lesson::LessonKind kind;
    } cases[] = {
        {"empty file", nullptr, lesson::LessonKind::NeedsRepair},
        {"no table yet", "PRAGMA user_version = 7", lesson::LessonKind::NeedsRepair},
        {"lesson without mowa", "CREATE TABLE autor(ID2 INTEGER PRIMARY KEY,kod1 TEXT)", lesson::LessonKind::NeedsRepair},
        {"mowa only", "CREATE TABLE mowa(ID INTEGER PRIMARY KEY, lp TEXT)", lesson::LessonKind::Lesson},
        {"MOWA in capitals", "CREATE TABLE MOWA(ID INTEGER PRIMARY KEY)", lesson::LessonKind::Lesson},
        {"other program", "CREATE TABLE klienci(id INTEGER, nazwa TEXT)", lesson::LessonKind::Foreign},
        {"a view only", "CREATE VIEW v AS SELECT 1", lesson::LessonKind::Foreign},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string p = file(std::string(c.name) + ".db");
        if (c.schema)
            fixture::rawExec(p, c.schema);
        else
            std::ofstream(p, std::ios::binary).flush();
        const std::string before = bytesOf(p);
        auto db = open(p);
        EXPECT_EQ(lesson::lessonKind(*db), c.kind);
        db.reset();
        // The bytes are compared after closing the connection, to show that asking wrote nothing.
        EXPECT_EQ(bytesOf(p), before);
    }
    fixture::writeLesson(path, {});
    EXPECT_EQ(lesson::lessonKind(*open(path)), lesson::LessonKind::Lesson);
}

TEST(FormatSql, SingleRecordStatements)
{
    EXPECT_EQ(lesson::selectRecordSql(42), "SELECT * FROM mowa WHERE ID=42");
    // Both strings are pinned byte for byte, including the two blanks before mowa.
    EXPECT_STREQ(lesson::kListQueryAll, "SELECT * FROM  mowa,autor ORDER BY lp");
}

// The identity row a new lesson starts with is known for the placeholder it is; a row
// that differs in any of its three values is a lesson's own.
TEST_F(Format, TheSeedIdentityIsThePlaceholder)
{
    lesson::createNewLesson(*open(path));
    const auto id = fixture::query(path, "SELECT kod1, kod2, lekcja FROM autor");
    ASSERT_EQ(id.size(), 1u);
    EXPECT_TRUE(lesson::isPlaceholderIdentity(id[0][0].bytes, id[0][1].bytes, id[0][2].bytes));
    // Each false case changes just one of the three values: the last character of kod1, an empty
    // kod2, or another lesson number.
    EXPECT_FALSE(lesson::isPlaceholderIdentity("9F0AC61B3E", id[0][1].bytes, id[0][2].bytes));
    EXPECT_FALSE(lesson::isPlaceholderIdentity(id[0][0].bytes, "", id[0][2].bytes));
    EXPECT_FALSE(lesson::isPlaceholderIdentity(id[0][0].bytes, id[0][1].bytes, "lekcja nr.002"));
}
