#include "LessonFixture.h"
#include "LessonRead.h"
#include "SQLiteTable3.h"
#include "TempLesson.h"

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

} // namespace
