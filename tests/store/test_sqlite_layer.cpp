/*
 * Tests for the layer that wraps SQLite, run against lessons that the fixture helpers write into
 * the TempLesson path. The layer itself opens and reads each lesson, and the results are compared
 * with the fixture's own values or with the exact error text errorOf gives for a call. The table
 * tests check cursor moves and reads past the end, column kinds taken from declared types, and
 * name lookup that ignores case. Other tests check that a result keeps its data once its
 * connection is gone, that row-by-row reading matches a whole result, and the rules of ExecSQL,
 * UpdateBlob, transactions and TableExists.
 */
#include "LessonFixture.h"
#include "LessonFormat.h"
#include "SQLiteTable3.h"
#include "TempLesson.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <functional>

using namespace std::string_literals;

namespace {

// Builds a picture-like blob from a fixed header, 3000 pattern bytes and a fixed tail, the same on
// every call so it can be the expected value. Because 7 is odd, i * 7 % 256 runs through every
// byte value in each 256 steps, zero included (i = 37 gives 259 % 256 = 3). A reader that stopped
// at a zero byte would therefore fail the comparison.
std::string jpegLike()
{
    // The s suffix keeps the embedded zero bytes; built from a plain char pointer, the string
    // would end at the first \x00.
    std::string s = "\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01"s;
    for (int i = 0; i < 3000; ++i)
        s += static_cast<char>(i * 7 % 256);
    return s + "\xFF\xD9";
}

using Layer = TempLesson;

// A shared pointer lets a test drop the last reference to the connection while a table it returned
// is still alive.
ISQLiteDatabasePtr open(const std::string &path)
{
    return std::make_shared<TSQLiteDatabase>(path);
}

} // namespace

TEST_F(Layer, ReadsRawLessonByteForByte)
{
    fixture::RawLesson l;
    const std::string pl = fixture::kPolishLetters;
    // Record 7 covers Polish letters, a CRLF pair, a NULL muzyk2, a single-space znak2 and a
    // binary picture. Record 9 has a NULL lp and a zero-length picture.
    l.records.push_back({.id = 7, .lp = "001", .werset1 = "Zdanie " + pl, .werset2 = pl + "\r\n2",
                         .muzyk1 = "d\xBCwi\xEAk.wav", .muzyk2 = std::nullopt, .znak1 = "Zak",
                         .znak2 = " ", .picture = jpegLike()});
    l.records.push_back({.id = 9, .lp = std::nullopt, .picture = ""});
    fixture::writeLesson(path, l);

    auto db = open(path);
    auto t = db->GetTable(lesson::selectRecordSql(7));
    ASSERT_EQ(t->Count(), 1);
    EXPECT_EQ(t->ColCount(), 9);
    // The same ID cell is read both as a number and as its text form "7".
    EXPECT_EQ(t->FieldAsInteger(t->FieldIndex("ID")), 7);
    EXPECT_EQ(t->FieldByName("ID"), "7");
    EXPECT_EQ(t->FieldByName("lp"), "001");
    EXPECT_EQ(t->FieldByName("werset1"), "Zdanie " + pl);
    EXPECT_EQ(t->FieldByName("werset2"), pl + "\r\n2");
    EXPECT_EQ(t->FieldByName("muzyk1"), "d\xBCwi\xEAk.wav");
    EXPECT_EQ(t->FieldByName("muzyk2"), "");
    // FieldByName gives "" for NULL text, so only FieldIsNull tells NULL apart from an empty
    // string.
    EXPECT_TRUE(t->FieldIsNull(t->FieldIndex("muzyk2")));
    EXPECT_EQ(t->FieldByName("znak2"), " ");
    const int pic = t->FieldIndex("picture");
    EXPECT_EQ(t->Columns(pic), "PICTURE");   // declared as "Picture"
    TMemoryStream *s = t->FieldAsBlob(pic);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Data(), jpegLike());
    EXPECT_EQ(s->Position(), s->Size());     // handed out as read: at its end
    EXPECT_EQ(t->FieldAsBlobText(pic), jpegLike());

    // ColumnKind belongs to the concrete TSQLiteTable rather than the table interface, so the
    // result is cast down to reach it.
    auto *table = dynamic_cast<TSQLiteTable *>(t.get());
    ASSERT_NE(table, nullptr);
    const TColumnKind kinds[] = {ckInteger, ckText, ckText, ckText, ckText,
                                 ckText,    ckText, ckText, ckBlob};
    for (std::uint32_t c = 0; c < 9; ++c)
        EXPECT_EQ(table->ColumnKind(c), kinds[c]) << c;

    // Zero-length blob and NULL text read like nothing is there.
    t = db->GetTable(lesson::selectRecordSql(9));
    // The picture index from record 7 is reused, since the query has the same columns. A
    // zero-length blob counts as NULL, so FieldAsBlob gives nullptr instead of an empty stream.
    EXPECT_TRUE(t->FieldIsNull(pic));
    EXPECT_EQ(t->FieldAsBlob(pic), nullptr);
    EXPECT_EQ(t->FieldAsBlobText(pic), "");
    EXPECT_EQ(t->FieldByName("picture"), "");
    EXPECT_EQ(t->FieldByName("lp"), "");
}

// With no rows, ColCount is 0 as well, so every name lookup fails with "Empty dataset". The
// single-value readers throw the end-of-file error instead of returning a default.
TEST_F(Layer, EmptyResult)
{
    fixture::writeLesson(path, {});
    auto db = open(path);
    auto t = db->GetTable(lesson::kSelectAll);
    EXPECT_EQ(t->Count(), 0);
    EXPECT_EQ(t->RowCount(), 0);
    EXPECT_EQ(t->ColCount(), 0);
    EXPECT_TRUE(t->EOF_());
    EXPECT_TRUE(t->BOF());
    EXPECT_FALSE(t->MoveFirst());
    EXPECT_FALSE(t->MoveLast());
    EXPECT_FALSE(t->Next());
    EXPECT_EQ(t->CountResult(), 0);
    EXPECT_EQ(errorOf([&] { t->FieldByName("lp"); }), "Field lp Not found. Empty dataset");
    EXPECT_EQ(errorOf([&] { t->FieldIndex("Lp"); }), "Field Lp Not found. Empty dataset");
    EXPECT_EQ(errorOf([&] { db->GetTableValue(lesson::kSelectAll); }), "Table is at End of File");
    EXPECT_EQ(errorOf([&] { db->GetTableString(lesson::kSelectAll); }), "Table is at End of File");
}

// Row runs from 0 up to Count, and Row == Count is the end position. Next from the last row
// returns true and lands there; a second Next returns false and does not move.
TEST_F(Layer, CursorMovesAndReadsPastTheEnd)
{
    fixture::RawLesson l;
    l.records = {{.lp = "a"}, {.lp = "b"}};
    fixture::writeLesson(path, l);
    auto t = open(path)->GetTable(lesson::kSelectAllOrdered);   // connection already gone
    ASSERT_EQ(t->Count(), 2);
    EXPECT_TRUE(t->BOF());
    EXPECT_FALSE(t->Previous());
    EXPECT_TRUE(t->MoveLast());
    EXPECT_EQ(t->Row(), 1);
    EXPECT_EQ(t->FieldByName("lp"), "b");
    EXPECT_TRUE(t->Next());     // from the last row to the end
    EXPECT_TRUE(t->EOF_());
    EXPECT_FALSE(t->Next());
    EXPECT_EQ(t->Row(), 2);

    // Every field reader is checked at the end position. Each one throws the end-of-file error
    // before any check of column kind or index, even FieldAsBlob on the blob column 8.
    const std::vector<std::function<void()>> reads = {
        [&] { t->Fields(0); },         [&] { t->FieldByName("lp"); },
        [&] { t->FieldAsInteger(0); }, [&] { t->FieldAsString(1); },
        [&] { t->FieldIsNull(1); },    [&] { t->FieldAsBlob(8); },
        [&] { t->FieldAsBlobText(8); }, [&] { t->FieldAsDouble(0); },
    };
    for (const auto &read : reads)
        EXPECT_EQ(errorOf(read), "Table is at End of File");
    EXPECT_EQ(t->Row(), 2);     // a failed read leaves the cursor
    // CountResult at the end position gives 0 rather than throwing.
    EXPECT_EQ(t->CountResult(), 0);

    // Previous from the end position goes back to the last row, so reading can resume after a
    // failed read.
    EXPECT_TRUE(t->Previous());
    EXPECT_EQ(t->FieldByName("lp"), "b");
    EXPECT_TRUE(t->MoveFirst());
    EXPECT_EQ(t->FieldByName("lp"), "a");
}

TEST_F(Layer, ColumnKindsFollowTheDeclaredTypeExactly)
{
    fixture::rawExec(path,
                     "CREATE TABLE t (a integer, b INT, c INTEGER, d BOOLEAN, e REAL, f FLOAT, "
                     "g DOUBLE, h NUMERIC, i BLOB, j TEXT, k VARCHAR(5), l real);"
                     "INSERT INTO t VALUES ('12', '13', '14', 1, 2.5, 3.5, 4.5, 5.5, x'0102', "
                     "'tekst', '15', 6.5);"
                     "INSERT INTO t VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
                     "NULL, NULL, NULL);");
    auto db = open(path);
    auto t = db->GetTable("SELECT * FROM t");
    auto *table = dynamic_cast<TSQLiteTable *>(t.get());
    // SQLite reports the standard type names in capitals whatever the schema's
    // spelling ("integer" -> "INTEGER", "real" -> "REAL"); "INT" stays as written.
    const TColumnKind kinds[] = {ckInteger, ckText,    ckInteger, ckInteger, ckNumeric, ckNumeric,
                                 ckNumeric, ckNumeric, ckBlob,    ckText,    ckText,    ckNumeric};
    // Only the exact reported names map to kinds. "INT" stays ckText even though SQLite gives that
    // column integer affinity, and BOOLEAN counts as ckInteger.
    for (std::uint32_t c = 0; c < 12; ++c)
        EXPECT_EQ(table->ColumnKind(c), kinds[c]) << c;

    EXPECT_EQ(t->Fields(0), "12");
    EXPECT_EQ(t->Fields(1), "13");
    // Column b holds the integer 13 in SQLite, but its kind is ckText, so the numeric readers
    // refuse it. Fields still gives "13".
    EXPECT_EQ(errorOf([&] { t->FieldAsInteger(1); }), "Not an integer or numeric field");
    EXPECT_EQ(errorOf([&] { t->FieldAsInteger(9); }), "Not an integer or numeric field");
    EXPECT_EQ(errorOf([&] { t->FieldAsDouble(1); }), "Not an integer or numeric field");
    // Column 8 is the BLOB column i and column 9 is the TEXT column j.
    EXPECT_EQ(errorOf([&] { t->FieldAsInteger(8); }), "Not an integer or numeric field");
    EXPECT_EQ(errorOf([&] { t->FieldAsBlob(9); }), "Not a Blob field");
    EXPECT_EQ(errorOf([&] { t->FieldAsBlobText(2); }), "Not a Blob field");
    EXPECT_EQ(t->FieldAsInteger(2), 14);
    EXPECT_EQ(t->FieldAsDouble(2), 14.0);
    EXPECT_EQ(t->FieldAsDouble(4), 2.5);
    // FieldAsInteger truncates a REAL: 2.5 reads as 2.
    EXPECT_EQ(t->FieldAsInteger(4), 2);
    EXPECT_EQ(t->Fields(4), "2.5");
    EXPECT_EQ(t->Fields(11), "6.5");
    EXPECT_EQ(t->FieldAsBlobText(8), "\x01\x02");

    // NULL: 0 from the integer readers whatever the kind, "0" from Fields of numbers.
    ASSERT_TRUE(t->Next());
    // Every reader gives its empty value for NULL whatever the column kind, and none of them
    // throws.
    for (std::uint32_t c = 0; c < 12; ++c) {
        EXPECT_TRUE(t->FieldIsNull(c));
        EXPECT_EQ(t->FieldAsInteger(c), 0);
        EXPECT_EQ(t->FieldAsDouble(c), 0.0);
        EXPECT_EQ(t->FieldAsString(c), "");
        EXPECT_EQ(t->FieldAsBlob(c), nullptr);
    }
    // Column c is INTEGER and e is REAL, so both take the numeric path; j is TEXT.
    EXPECT_EQ(t->FieldByName("c"), "0");
    EXPECT_EQ(t->FieldByName("e"), "0");
    EXPECT_EQ(t->FieldByName("j"), "");
}

// An untyped expression takes its kind from the first row's value. The NULL in row one makes
// column 4 ckNull, so the 'z' in row two is stored but reads as "".
TEST_F(Layer, ColumnsWithoutDeclaredTypeTakeTheFirstValuesType)
{
    auto db = open(path);
    auto t = db->GetTable("SELECT 1, 1.5, 'x', x'00', NULL UNION ALL SELECT 2, 2.5, 'y', x'01', 'z'");
    auto *table = dynamic_cast<TSQLiteTable *>(t.get());
    const TColumnKind kinds[] = {ckInteger, ckNumeric, ckText, ckBlob, ckNull};
    for (std::uint32_t c = 0; c < 5; ++c)
        EXPECT_EQ(table->ColumnKind(c), kinds[c]) << c;
    ASSERT_TRUE(t->Next());
    EXPECT_EQ(t->Fields(4), "");     // held, but kind 5 reads as nothing
    EXPECT_FALSE(t->FieldIsNull(4));
}

TEST_F(Layer, FieldIndexIgnoresCase)
{
    // The second column name holds non-ASCII single-byte letters, which the lookup must also match
    // without regard to case.
    fixture::rawExec(path, "CREATE TABLE t (ID INTEGER, \xB3\xF3" "dka TEXT); INSERT INTO t VALUES (1, 'x');");
    auto db = open(path);
    auto t = db->GetTable("SELECT * FROM t");
    for (const char *name : {"id", "Id", "ID", "iD"})
        EXPECT_EQ(t->FieldIndex(name), 0) << name;
    EXPECT_EQ(t->Columns(0), "ID");
    EXPECT_EQ(t->Columns(1), "\xA3\xD3" "DKA");           // łódka in capitals
    EXPECT_EQ(t->FieldIndex("\xA3\xF3" "Dka"), 1);
    EXPECT_EQ(errorOf([&] { t->FieldIndex("nie_ma"); }), "Field not found in dataset: nie_ma");
    EXPECT_EQ(errorOf([&] { t->FieldByName("Nie_Ma"); }), "Field not found in dataset: Nie_Ma");

    // Two columns differ only in case. The lookup returns the first match, so "A" reads column 0's
    // value 1.
    auto dup = db->GetTable("SELECT 1 AS a, 2 AS A");
    EXPECT_EQ(dup->FieldIndex("a"), 0);
    EXPECT_EQ(dup->FieldByName("A"), "1");
}

TEST_F(Layer, BadColumnIndexIsAnErrorNotACrash)
{
    auto db = open(path);
    auto t = db->GetTable("SELECT 1");
    EXPECT_EQ(errorOf([&] { t->Fields(1); }), "Column index out of range: 1");
    EXPECT_EQ(errorOf([&] { t->Columns(5); }), "Column index out of range: 5");
    // A result with no rows has ColCount 0, so even column 0 is out of range there.
    auto empty = db->GetTable("SELECT 1 WHERE 0");
    EXPECT_EQ(errorOf([&] { empty->Columns(0); }), "Column index out of range: 0");
}

TEST_F(Layer, ExecSQLRunsOneStatementThatYieldsNoRows)
{
    fixture::writeLesson(path, {});
    auto db = open(path);
    // ExecSQL refuses a statement that yields a row. Only the prefix of this message is fixed.
    EXPECT_EQ(errorOf([&] { db->ExecSQL("SELECT 1"); }).rfind("Error executing SQL statement \"SELECT 1\" : ", 0), 0u);
    // Empty or comment-only SQL leaves nothing to prepare, so it fails at the prepare step with no
    // message from SQLite.
    EXPECT_EQ(errorOf([&] { db->ExecSQL(""); }), "Could not prepare SQL statement \"\" : No message");
    EXPECT_EQ(errorOf([&] { db->ExecSQL("  -- nic"); }),
              "Could not prepare SQL statement \"  -- nic\" : No message");
    EXPECT_EQ(errorOf([&] { db->ExecSQL("SELEC 1"); }),
              "Error executing SQL \"SELEC 1\" : near \"SELEC\": syntax error");
    EXPECT_EQ(errorOf([&] { db->GetTable("SELECT * FROM brak"); }),
              "Error executing SQL \"SELECT * FROM brak\" : no such table: brak");

    // Only the first of the two statements runs, so one row exists and the last insert rowid is 1.
    db->ExecSQL("INSERT INTO mowa (lp) VALUES ('1'); INSERT INTO mowa (lp) VALUES ('2');");
    EXPECT_EQ(fixture::countRows(path, "mowa"), 1);
    EXPECT_EQ(db->GetLastInsertRowID(), 1);
    EXPECT_EQ(db->GetTableValue("SELECT count(*) FROM mowa"), 1);
    EXPECT_EQ(db->GetTableString("SELECT lp FROM mowa"), "1");
    EXPECT_EQ(db->GetTable("SELECT count(*) FROM mowa")->CountResult(), 1);
    // CountResult needs a numeric value; text such as 'abc' throws std::invalid_argument.
    EXPECT_THROW(db->GetTable("SELECT 'abc'")->CountResult(), std::invalid_argument);
    EXPECT_FALSE(db->Version().empty());
}

TEST_F(Layer, UpdateBlobStoresTheWholeStreamOrFailsClearly)
{
    fixture::RawLesson l;
    l.records = {{.lp = "001"}};
    fixture::writeLesson(path, l);
    auto db = open(path);
    const std::string sql = "UPDATE mowa SET picture = ? WHERE ID =1";

    TMemoryStream s(jpegLike());
    // The position is moved to 100, but the whole stream is still stored, not just the bytes after
    // that position.
    s.SetPosition(100);
    db->UpdateBlob(sql, s);
    auto v = fixture::readValue(path, "mowa", "picture", 1);
    EXPECT_TRUE(v.isBlob());
    EXPECT_EQ(v.bytes, jpegLike());

    TMemoryStream empty;
    EXPECT_EQ(errorOf([&] { db->UpdateBlob(sql, empty); }),
              "Error getting memory to save blob \"" + sql + "\" : Error");
    EXPECT_EQ(errorOf([&] { db->UpdateBlob("UPDATE mowa SET picture = x'00'", s); }),
              "SQL must include a ? parameter \"UPDATE mowa SET picture = x'00'\" : No message");
    EXPECT_EQ(errorOf([&] { db->UpdateBlob("UPDATE brak SET picture = ?", s); }),
              "Could not prepare SQL statement \"UPDATE brak SET picture = ?\" : no such table: brak");
    // None of the three failed calls changed the stored picture.
    EXPECT_EQ(fixture::readValue(path, "mowa", "picture", 1).bytes, jpegLike());
}

TEST_F(Layer, Transactions)
{
    fixture::writeLesson(path, {});
    auto db = open(path);
    db->BeginTransaction();
    EXPECT_TRUE(db->InTransaction());
    EXPECT_EQ(errorOf([&] { db->BeginTransaction(); }), "Transaction already open");
    db->ExecSQL("INSERT INTO mowa (lp) VALUES ('1')");
    db->Rollback();
    EXPECT_FALSE(db->InTransaction());
    EXPECT_EQ(fixture::countRows(path, "mowa"), 0);

    db->BeginTransaction();
    db->ExecSQL("INSERT INTO mowa (lp) VALUES ('2')");
    db->Commit();
    EXPECT_EQ(fixture::countRows(path, "mowa"), 1);

    // A failed COMMIT leaves the flag alone.
    EXPECT_THROW(db->Commit(), ESQLiteException);
    EXPECT_FALSE(db->InTransaction());

    // Releasing the last reference rolls an open transaction back.
    db->BeginTransaction();
    db->ExecSQL("INSERT INTO mowa (lp) VALUES ('3')");
    // This drops the last reference, so the insert of '3' is rolled back and the count stays at 1.
    db.reset();
    EXPECT_EQ(fixture::countRows(path, "mowa"), 1);
}

TEST_F(Layer, TableExistsIgnoresCase)
{
    fixture::writeLesson(path, {});
    auto db = open(path);
    for (const char *name : {"mowa", "MOWA", "Mowa", "autor"})
        EXPECT_TRUE(db->TableExists(name)) << name;
    // Names that carry quotes are matched as plain names, so they find nothing instead of changing
    // the lookup.
    for (const char *name : {"brak", "mow", "mowa'--", "x' or '1'='1"})
        EXPECT_FALSE(db->TableExists(name)) << name;
}

TEST_F(Layer, ZeroByteCutsTextButNotBlob)
{
    const std::string bytes = "ab\0cd"s;
    fixture::RawLesson l;
    l.records = {{.id = 1, .werset1 = bytes, .picture = bytes}};
    fixture::writeLesson(path, l);
    auto t = open(path)->GetTable(lesson::selectRecordSql(1));
    // Text reading stops at the first zero byte, while the blob keeps all five bytes.
    EXPECT_EQ(t->FieldByName("werset1"), "ab");
    EXPECT_EQ(t->FieldAsBlobText(t->FieldIndex("picture")), bytes);
}

TEST_F(Layer, FileNameBytesReachTheFileSystemUnchanged)
{
    const std::string name = file("lekcja_\xB3\xF3" "dka.db");   // Windows-1250, not UTF-8
    open(name)->ExecSQL("CREATE TABLE t (a)");
    struct stat st {};
    // stat with the same bytes finds the file, so the layer did not convert the name on the way.
    EXPECT_EQ(stat(name.c_str(), &st), 0);
}

TEST_F(Layer, OpenCreatesAMissingFileAndReportsAnUnopenableOne)
{
    const std::string fresh = file("nowa.db");
    // Opening a missing file creates an empty database, which has no mowa table.
    EXPECT_FALSE(open(fresh)->TableExists("mowa"));
    struct stat st {};
    EXPECT_EQ(stat(fresh.c_str(), &st), 0);

    const std::string bad = file("brak/folderu.db");
    EXPECT_EQ(errorOf([&] { open(bad); }),
              "Failed to open database \"" + bad + "\" : unable to open database file");
}

// Thousands of cells of every kind, read after the connection is gone: the result
// keeps its own copies, whatever way it packs them.
TEST_F(Layer, LargeResultOutlivesItsConnection)
{
    fixture::RawLesson l;
    // lp is 100000 + i, so every value has the same length and ORDER BY lp keeps insertion order.
    // For i = 4, werset1 is set, werset2 is "eeee" (4 % 40 = 4, 'a' + 4), and the picture is 5
    // bytes (4 % 7 + 1) of byte 4. For i = 0, werset1 is NULL and the picture is one zero byte.
    for (int i = 0; i < 3000; ++i) {
        fixture::RawRecord r;
        r.lp = std::to_string(100000 + i);
        if (i % 3 != 0)
            r.werset1 = "fraza \xB9\xE6\xEA " + std::to_string(i);
        r.werset2 = i % 5 == 0 ? std::string() : std::string(size_t(i % 40), char('a' + i % 26));
        if (i % 4 == 0)
            r.picture = std::string(size_t(i % 7 + 1), char(i));
        else if (i % 4 == 1)
            r.picture = std::string();
        l.records.push_back(r);
    }
    fixture::writeLesson(path, l);

    ISQLiteTablePtr t;
    {
        auto db = open(path);
        t = db->GetTable("SELECT * FROM mowa ORDER BY lp");
    }
    ASSERT_EQ(t->Count(), 3000);
    const int lp = t->FieldIndex("lp"), w1 = t->FieldIndex("werset1"),
              w2 = t->FieldIndex("werset2"), pic = t->FieldIndex("picture");
    for (int i = 0; i < 3000; ++i, t->Next()) {
        SCOPED_TRACE(i);
        const auto &r = l.records[size_t(i)];
        EXPECT_EQ(t->FieldAsString(lp), *r.lp);
        EXPECT_EQ(t->FieldIsNull(w1), !r.werset1.has_value());
        EXPECT_EQ(t->FieldAsString(w1), r.werset1.value_or(""));
        // werset2 is always assigned, even when empty, so empty text never reads as NULL.
        EXPECT_FALSE(t->FieldIsNull(w2));
        EXPECT_EQ(t->FieldAsString(w2), *r.werset2);
        const std::string want = r.picture.value_or("");
        // An empty picture and an unset picture both read as NULL, because a zero-length blob
        // counts as NULL.
        EXPECT_EQ(t->FieldIsNull(pic), want.empty());
        EXPECT_EQ(t->FieldAsBlobText(pic), want);
    }
    EXPECT_TRUE(t->EOF_());
}

TEST_F(Layer, RowByRowReadingGivesWhatTheWholeResultGives)
{
    fixture::RawLesson l;
    l.records.push_back({.id = 3, .lp = "002", .werset1 = "a\0b"s, .werset2 = std::nullopt,
                         .muzyk1 = "d\xBCwi\xEAk.wav", .picture = jpegLike()});
    l.records.push_back({.id = 8, .lp = "001", .werset1 = "", .picture = ""});
    fixture::writeLesson(path, l);
    TSQLiteDatabase db(path);
    // The cross join with autor gives one output row per autor row. The assertion below expects
    // two rows, so autor must hold exactly one row.
    const std::string sql = "SELECT * FROM mowa, autor ORDER BY lp";
    auto whole = db.GetTable(sql);
    std::vector<std::vector<std::string>> expected;
    for (whole->MoveFirst(); !whole->EOF_(); whole->Next()) {
        expected.emplace_back();
        for (int c = 0; c < whole->ColCount(); ++c)
            expected.back().push_back(whole->Fields(std::uint32_t(c)));
    }
    std::vector<std::vector<std::string>> rows;
    // ForEachRow hands over one row at a time as a one-row table with the same column layout as
    // the whole result.
    TSQLiteTable::ForEachRow(db, sql, [&](TSQLiteTable &t) {
        EXPECT_EQ(t.RowCount(), 1);
        EXPECT_EQ(t.FieldIndex("werset1"), whole->FieldIndex("werset1"));
        rows.emplace_back();
        std::string scratch;
        for (int c = 0; c < t.ColCount(); ++c)
            rows.back().emplace_back(t.FieldView(std::uint32_t(c), scratch));
    });
    EXPECT_EQ(rows, expected);
    ASSERT_EQ(rows.size(), 2u);
    // Column 1 is lp, and ordering puts the record with "001" first although it was written
    // second.
    EXPECT_EQ(rows[0][1], "001");
}

TEST_F(Layer, PageCacheIsSQLitesDefault)
{
    // A larger cache makes each first list load fault in fresh memory.
    sqlite3 *plain = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &plain), SQLITE_OK);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(plain, "PRAGMA cache_size", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // The default is read from a separate in-memory connection, so the check does not depend on a
    // hard-coded number.
    const std::int64_t byDefault = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(plain);
    TSQLiteDatabase db(path);
    EXPECT_EQ(db.GetTableValue("PRAGMA cache_size"), byDefault);
}
