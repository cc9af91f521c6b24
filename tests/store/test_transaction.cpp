// The one transaction helper: committed when the work returns, rolled back when anything
// in it raises, the first error reaching the caller and the connection usable again.
#include "LessonFormat.h"
#include "SQLiteTable3.h"
#include "TempLesson.h"
#include "Transaction.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Transaction = TempLesson;

std::int64_t records(TSQLiteDatabase &db)
{
    return db.GetTableValue("SELECT count(*) FROM mowa");
}

void insert(TSQLiteDatabase &db)
{
    db.ExecSQL("INSERT INTO mowa (lp) VALUES ('001')");
}

} // namespace

TEST_F(Transaction, WorkThatReturnsIsCommittedAndItsResultGivenBack)
{
    TSQLiteDatabase db(path);
    lesson::createNewLesson(db);
    const std::int64_t before = records(db);
    const std::int64_t id = lesson::inTransaction(db, [&] {
        insert(db);
        return db.GetLastInsertRowID();
    });
    EXPECT_GT(id, 0);
    EXPECT_FALSE(db.InTransaction());
    TSQLiteDatabase other(path);   // another connection sees it: committed
    EXPECT_EQ(records(other), before + 1);
}

TEST_F(Transaction, WorkThatRaisesIsRolledBackAndTheErrorGoesOn)
{
    TSQLiteDatabase db(path);
    lesson::createNewLesson(db);
    const std::int64_t before = records(db);
    EXPECT_THROW(lesson::inTransaction(db,
                                       [&] {
                                           insert(db);
                                           throw std::runtime_error("przerwane");
                                       }),
                 std::runtime_error);
    EXPECT_FALSE(db.InTransaction()) << "the connection is usable again";
    EXPECT_EQ(records(db), before);
    // A failing statement rolls back what went before it in the same transaction.
    EXPECT_THROW(lesson::inTransaction(db,
                                       [&] {
                                           insert(db);
                                           db.ExecSQL("INSERT INTO brak VALUES (1)");
                                       }),
                 ESQLiteException);
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(records(db), before);
}

// Any connection names its own steps; a commit that fails is rolled back as well, and
// a rollback that fails too does not hide the first error.
TEST_F(Transaction, ACommitThatFailsIsRolledBackAndTheFirstErrorKept)
{
    const struct {
        const char *what;
        bool workFails, commitFails, rollbackFails;
        std::vector<std::string> steps;
        const char *error;   // what reaches the caller; empty: nothing
    } cases[] = {
        {"work returns", false, false, false, {"begin", "work", "commit"}, ""},
        {"work raises", true, false, false, {"begin", "work", "rollback"}, "work"},
        {"commit fails", false, true, false, {"begin", "work", "commit", "rollback"}, "commit"},
        {"rollback fails too", true, false, true, {"begin", "work", "rollback"}, "work"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> steps;
        const auto step = [&](const char *name, bool fails) {
            return [&steps, name, fails] {
                steps.push_back(name);
                if (fails)
                    throw std::runtime_error(name);
            };
        };
        std::string error;
        try {
            lesson::inTransaction(step("begin", false), step("commit", c.commitFails),
                                  step("rollback", c.rollbackFails), step("work", c.workFails));
        } catch (const std::runtime_error &e) {
            error = e.what();
        }
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(error, c.error);
    }
}

// A begin that fails runs neither the work nor a rollback.
TEST_F(Transaction, ABeginThatFailsRunsNothingElse)
{
    bool ran = false;
    EXPECT_THROW(lesson::inTransaction([] { throw std::runtime_error("zajęte"); }, [&] { ran = true; },
                                       [&] { ran = true; }, [&] { ran = true; }),
                 std::runtime_error);
    EXPECT_FALSE(ran);
}
