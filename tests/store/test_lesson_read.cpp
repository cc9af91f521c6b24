#include "LessonFixture.h"
#include "LessonRead.h"
#include "SQLiteTable3.h"
#include "TempLesson.h"
#include "LessonFormat.h"

#include <sqlite3.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using Read = TempLesson;

ISQLiteDatabasePtr open(const std::string &path)
{
    return std::make_shared<TSQLiteDatabase>(path);
}

std::vector<std::string> lps(const lesson::ListRows &rows)
{
    std::vector<std::string> out;
    for (int r = 0; r < rows.size(); ++r)
        out.emplace_back(rows.cell(r, lesson::ListColumn::lp));
    return out;
}

// The list is the join with autor: its rows follow the identity rows' count, as the
// programs always listed them.
TEST_F(Read, ListFollowsTheJoinWithTheIdentityRows)
{
    const struct {
        const char *name;
        int identities;
        std::vector<std::string> expected;
    } cases[] = {
        {"no identity row", 0, {}},
        {"one identity row", 1, {"001", "002", "010"}},
        {"two identity rows", 2, {"001", "001", "002", "002", "010", "010"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fixture::RawLesson l;
        l.identities.clear();
        for (int i = 0; i < c.identities; ++i)
            l.identities.push_back({std::nullopt, "K" + std::to_string(i), "k2", "lekcja"});
        l.records = {{.lp = "010"}, {.lp = "001"}, {.lp = "002"}};
        fixture::writeLesson(path, l);
        const lesson::ListRows rows = lesson::readList(*open(path));
        EXPECT_EQ(lps(rows), c.expected);
        EXPECT_EQ(rows.identity().has_value(), c.identities > 0);
        if (rows.identity())
            EXPECT_EQ(rows.identity()->kod1, "K0");
    }
}

TEST_F(Read, ListCellsAreTheStoredBytes)
{
    fixture::RawLesson l;
    const std::string polish = fixture::kPolishLetters;
    l.records = {{.lp = "001", .werset1 = polish + "\xA0\r\n", .werset2 = std::nullopt,
                  .muzyk1 = "a\\b.mp3", .muzyk2 = "", .znak1 = "Zak", .znak2 = "x",
                  .picture = "not listed"}};
    fixture::writeLesson(path, l);
    const lesson::ListRows rows = lesson::readList(*open(path));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_GT(rows.id(0), 0);
    EXPECT_EQ(rows.cell(0, lesson::ListColumn::werset1), polish + "\xA0\r\n");
    EXPECT_EQ(rows.cell(0, lesson::ListColumn::werset2), "");
    EXPECT_EQ(rows.cell(0, lesson::ListColumn::muzyk1), "a\\b.mp3");
    EXPECT_EQ(rows.cell(0, lesson::ListColumn::znak1), "Zak");
    EXPECT_EQ(rows.cell(0, lesson::ListColumn::znak2), "x");
}

TEST_F(Read, RecordAndIdentityReads)
{
    fixture::RawLesson l;
    l.records = {{.id = 7, .lp = "001", .werset1 = "Ala", .werset2 = std::nullopt,
                  .picture = std::string("\xFF\xD8\0\xFF\xD9", 5)},
                 {.id = 8, .lp = "002", .picture = std::nullopt}};
    fixture::writeLesson(path, l);
    auto db = open(path);

    const auto r = lesson::readRecord(*db, 7);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->ID, 7);
    EXPECT_EQ(r->werset1, "Ala");
    EXPECT_EQ(r->werset2, "");
    EXPECT_EQ(r->picture, std::string("\xFF\xD8\0\xFF\xD9", 5));
    EXPECT_EQ(lesson::readRecord(*db, 8)->picture, "");
    EXPECT_FALSE(lesson::readRecord(*db, 9));

    const auto id = lesson::readIdentity(*db);
    ASSERT_TRUE(id);
    EXPECT_EQ(id->lekcja, "lekcja nr.001");
    fixture::rawExec(path, "DELETE FROM autor");
    EXPECT_FALSE(lesson::readIdentity(*db));
}

// The list as the programs' list query gives it, read with plain sqlite3 calls and the
// layer's reading rules (an integer ID as decimal text, NULL as empty, a text up to its
// first zero byte): ID and the seven texts of each row, in the query's order.
std::vector<std::string> listByQuery(const std::string &path)
{
    sqlite3 *db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt *st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, lesson::kListQueryAll, -1, &st, nullptr), SQLITE_OK);
    std::vector<std::string> out;
    const char *const names[] = {"ID", "lp", "werset1", "werset2", "muzyk1", "muzyk2", "znak1", "znak2"};
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::string row;
        for (const char *name : names) {
            int c = 0;
            while (sqlite3_stricmp(sqlite3_column_name(st, c), name) != 0)
                ++c;
            const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
            row += c == 0 ? std::to_string(sqlite3_column_int64(st, c)) : std::string(t ? t : "");
            row += '|';
        }
        out.push_back(row);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

std::vector<std::string> listRead(const std::string &path)
{
    const lesson::ListRows rows = lesson::readList(*open(path));
    std::vector<std::string> out;
    for (int r = 0; r < rows.size(); ++r) {
        std::string row;
        for (int c = 0; c < lesson::kListColumnCount; ++c)
            row += std::string(rows.cell(r, lesson::ListColumn(c))) + '|';
        out.push_back(row);
    }
    return out;
}

// A lesson written in one transaction without syncing (these tests write many): the
// given schema (the new-lesson tables and one identity row when empty), then the records.
void writeQuickly(const std::string &path, const std::string &schema, const std::vector<fixture::RawRecord> &records)
{
    std::filesystem::remove(path);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const std::string tables =
        schema.empty() ? std::string(fixture::kCreateMowa) + fixture::kCreateAutor +
                             "INSERT INTO autor VALUES (NULL, '9F0AC61B3D', 'A05F19C8', 'lekcja nr.001');"
                       : schema;
    ASSERT_EQ(sqlite3_exec(db, ("PRAGMA synchronous=OFF;" + tables + "BEGIN;").c_str(), nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_stmt *st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO mowa (ID, lp, werset1, werset2, muzyk1, picture) VALUES (?,?,?,?,?,?)",
                                 -1, &st, nullptr),
              SQLITE_OK);
    for (const auto &r : records) {
        sqlite3_bind_int64(st, 1, *r.id);
        const std::optional<std::string> *texts[] = {&r.lp, &r.werset1, &r.werset2, &r.muzyk1};
        for (int i = 0; i < 4; ++i) {
            if (*texts[i])
                sqlite3_bind_text(st, i + 2, (*texts[i])->data(), int((*texts[i])->size()), SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(st, i + 2);
        }
        if (r.picture)
            sqlite3_bind_blob(st, 6, r.picture->data(), int(r.picture->size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(st, 6);
        ASSERT_EQ(sqlite3_step(st), SQLITE_DONE) << sqlite3_errmsg(db);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    ASSERT_EQ(sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// Keys that meet at every rule of the order: NULL and empty, prefixes, digits against
// letters, capitals, bytes above 127, trailing blanks, and many equal keys.
std::optional<std::string> randomLp(std::mt19937 &rng)
{
    static const char *const pool[] = {"", "1", "10", "100", "9", "001", "010", "01", "a", "A", "Ab",
                                       "ab", "\xB9", "\xA5", "\xFF", "\x7F", "1 ", " 1", "z"};
    const unsigned pick = rng() % 24;
    if (pick == 23)
        return std::nullopt;
    if (pick >= 19)
        return std::to_string(rng() % 1000);
    return std::string(pool[pick]);
}

// The list read by the store is the list query's, row for row and in the same order
// (equal keys included), for many random lessons whose table order is not the order the
// records were written in.
TEST_F(Read, ListEqualsTheListQueryOnRandomLessons)
{
    std::mt19937 rng(2024);
    for (int lessonNo = 0; lessonNo < 150; ++lessonNo) {
        SCOPED_TRACE(lessonNo);
        std::vector<fixture::RawRecord> records;
        const int n = lessonNo < 145 ? int(rng() % 40) : 3000 + int(rng() % 3000);
        std::vector<std::int64_t> ids(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            ids[std::size_t(i)] = i * 3 + 1 + std::int64_t(rng() % 3);
        std::shuffle(ids.begin(), ids.end(), rng);
        for (int i = 0; i < n; ++i) {
            fixture::RawRecord r;
            r.id = ids[std::size_t(i)];
            r.lp = randomLp(rng);
            r.werset1 = "w" + std::to_string(i) + std::string(rng() % 200, 'x');
            if (rng() % 5)
                r.werset2 = "druga";
            r.muzyk1 = "m" + std::to_string(rng() % 7) + ".mp3";
            r.picture = std::string(rng() % 3000, 'p');
            records.push_back(r);
        }
        writeQuickly(path, "", records);
        ASSERT_EQ(listRead(path), listByQuery(path));
    }
}

// Lessons whose keys SQLite orders by rules other than the plain bytes, or whose join
// lists records more than once, are listed as the query lists them too.
TEST_F(Read, ListEqualsTheListQueryOnUnusualLessons)
{
    const std::string mowaNoCase =
        "CREATE TABLE mowa (ID INTEGER PRIMARY KEY,lp VARCHAR(5) COLLATE NOCASE, werset1 TEXT, "
        "werset2 TEXT, muzyk1 VARCHAR(120), muzyk2 VARCHAR(120), znak1 VARCHAR(3), znak2 VARCHAR(3), "
        "Picture BLOB);";
    const std::string identity = "INSERT INTO autor VALUES (NULL, '9F0AC61B3D', 'A05F19C8', 'lekcja nr.001');";
    const std::string usual = std::string(fixture::kCreateMowa) + fixture::kCreateAutor + identity;
    const struct {
        const char *name;
        std::string schema;   // empty: the new-lesson tables and one identity row
        std::string after;    // after the records are in
    } cases[] = {
        {"plain", "", ""},
        {"keys as blobs and numbers", "",
         "UPDATE mowa SET lp = CAST(lp AS BLOB) WHERE ID % 3 = 0;"
         "UPDATE mowa SET lp = 5 WHERE ID % 7 = 0; UPDATE mowa SET lp = x'00' WHERE ID = 4;"},
        {"a zero byte inside a key", "", "UPDATE mowa SET lp = 'a' || char(0) || 'b' WHERE ID % 4 = 0;"},
        {"keys compared without case", mowaNoCase + fixture::kCreateAutor + identity, ""},
        {"two identity rows", "", "INSERT INTO autor VALUES (NULL, 'x', 'y', 'druga');"},
        {"an index on the key", "", "CREATE INDEX lpx ON mowa(lp);"},
        {"UTF-16 file", "PRAGMA encoding = 'UTF-16le';" + usual, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(7);
        std::vector<fixture::RawRecord> records;
        for (int i = 0; i < 60; ++i) {
            fixture::RawRecord r;
            r.id = 100 - i;
            r.lp = randomLp(rng);
            r.werset1 = "w" + std::to_string(i);
            records.push_back(r);
        }
        writeQuickly(path, c.schema, records);
        if (!c.after.empty())
            fixture::rawExec(path, c.after);
        EXPECT_EQ(listRead(path), listByQuery(path));
        const auto rows = lesson::readList(*open(path));
        ASSERT_TRUE(rows.identity());
        EXPECT_EQ(rows.identity()->lekcja, "lekcja nr.001");
    }
}

} // namespace

// The identity table as the tool's check and import read it: whether autor is there,
// how many rows it holds and its first row by ID2, whatever order the rows were added in.
TEST_F(Read, IdentityTableCountsItsRowsAndGivesTheFirstByID2)
{
    const struct {
        const char *name;
        bool withAutor;
        std::vector<fixture::RawIdentity> identities;
        bool exists;
        int rows;
        const char *firstLekcja;   // nullptr: no first row
    } cases[] = {
        {"no table autor", false, {}, false, 0, nullptr},
        {"empty autor", true, {}, true, 0, nullptr},
        {"one row", true, {{5, "k1", "1k", "jedna"}}, true, 1, "jedna"},
        {"two rows, higher ID2 first", true, {{9, "b", "b", "druga"}, {3, "a", "a", "pierwsza"}}, true, 2, "pierwsza"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fixture::RawLesson l;
        l.withAutorTable = c.withAutor;
        l.identities = c.identities;
        fixture::writeLesson(path, l);
        const lesson::IdentityTable t = lesson::readIdentityTable(*open(path));
        EXPECT_EQ(t.exists, c.exists);
        EXPECT_EQ(t.rows, c.rows);
        ASSERT_EQ(bool(t.first), c.firstLekcja != nullptr);
        if (c.firstLekcja)
            EXPECT_EQ(t.first->lekcja, c.firstLekcja);
        // The identity row alone is the same first row; without autor it raises.
        if (c.exists)
            EXPECT_EQ(bool(lesson::readIdentity(*open(path))), bool(t.first));
        else
            EXPECT_THROW(lesson::readIdentity(*open(path)), ESQLiteException);
    }
}
