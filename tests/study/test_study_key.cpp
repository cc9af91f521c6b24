// What the viewer and the lesson tool share about a lesson opened for study: the identity
// its progress is keyed by and the grades' names.
#include "Grades.h"
#include "LessonFixture.h"
#include "LessonMatch.h"
#include "LessonRead.h"
#include "SQLiteTable3.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

using namespace study;

namespace {

// Grades outside kAgain..kEasy take the name of the nearer end: 0 and -7 get the first name, 5 and
// 99 the last.
TEST(GradeNames, EachGradeHasItsNameAndAnyOtherNumberTheNearest)
{
    const struct {
        int grade;
        const char *name;
    } cases[] = {
        {kAgain, "Nie pamiętam"}, {kHard, "Trudne"}, {kGood, "Dobrze"}, {kEasy, "Łatwe"},
        {0, "Nie pamiętam"},      {-7, "Nie pamiętam"}, {5, "Łatwe"},    {99, "Łatwe"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(gradeName(c.grade), c.name) << c.grade;
}

TEST(GradeNames, NamesAreDistinct)
{
    // Checks each pair a < b once, stepping by one from kAgain to kEasy, so every grade in between
    // is compared too.
    for (int a = kAgain; a <= kEasy; ++a)
        for (int b = a + 1; b <= kEasy; ++b)
            EXPECT_STRNE(gradeName(a), gradeName(b)) << a << " " << b;
}

// kod2 is always B1, the same as the stored row's, so the rows differ only by id2, kod1 and
// lekcja.
lesson::IdentityRow row(std::string id2, std::string kod1, std::string lekcja)
{
    return {std::move(id2), std::move(kod1), "B1", std::move(lekcja)};
}

// Which identity studyIdentity picks: the list's row over the stored one, the stored one when the
// list has none, and nothing without either, whether or not the identity table exists.
TEST(StudyIdentity, TheListsRowElseTheStoredOneElseNone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char *what;
        bool autorTable, storedRow, listRow;
        std::optional<std::string> lekcja;   // of the identity found
    } cases[] = {
        {"the list's row wins", true, true, true, "z listy"},
        {"the stored row when the list has none", true, true, false, "zapisana"},
        {"an empty identity table", true, false, false, std::nullopt},
        {"no identity table", false, false, false, std::nullopt},
        {"the list's row without a table", false, false, true, "z listy"},
    };
    int n = 0;
    for (const auto &c : cases) {
        // Each case writes its own file (l1.db, l2.db and so on), so no case reads another case's
        // table.
        const std::string path = QDir(dir.path()).filePath(QStringLiteral("l%1.db").arg(++n)).toStdString();
        fixture::RawLesson l;
        l.withAutorTable = c.autorTable;
        // Cleared first so that the only stored identity is the one this case adds.
        l.identities.clear();
        if (c.storedRow)
            l.identities.push_back({7, "A0", "B1", "zapisana"});
        fixture::writeLesson(path, l);
        lesson::ListRows rows;
        if (c.listRow)
            rows.setIdentity(row("8", "C2", "z listy"));
        TSQLiteDatabase db(path);
        const std::optional<lesson::IdentityRow> found = studyIdentity(rows, db);
        ASSERT_EQ(found.has_value(), c.lekcja.has_value()) << c.what;
        if (found)
            EXPECT_EQ(found->lekcja, *c.lekcja) << c.what;
    }
}

} // namespace
