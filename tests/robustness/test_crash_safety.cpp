// Crash safety and two users of one lesson.
//
// A child process runs the editor's add path (add the record, store its picture, save
// its texts) in a loop and reports each completed ID through a pipe; the parent kills
// it with SIGKILL at varying moments, then checks that the lesson opens, is intact and
// holds every reported record. Then two connections (in one process and in two) work
// on one lesson while one of them holds a write lock.
#include "Corpus.h"
#include "LessonFixture.h"
#include "LessonFormat.h"
#include "LessonReader.h"
#include "MemoryStream.h"
#include "SQLiteTable3.h"
#include "ShortLockWait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <set>

namespace {

lesson::RecordFields fieldsFor(std::int64_t n)
{
    const std::string s = std::to_string(n);
    return {"r" + s, "Fraza pierwsza " + s, "Fraza druga " + s, s + "a.wav", s + "b.wav", "x", "y"};
}

std::string pictureFor(std::int64_t n, const std::string &base)
{
    // Distinct bytes per record, large enough that a write spans several pages.
    std::string p = base;
    p.append(std::string(20000 + size_t(n % 7) * 3000, char('A' + n % 26)));
    return p;
}

// The child: adds records until killed. Each line "ID n\n" on fd is a completed add.
[[noreturn]] void addLoop(const std::string &path, int fd, std::int64_t firstN, const std::string &jpeg)
{
    try {
        TSQLiteDatabase db(path);
        for (std::int64_t n = firstN;; ++n) {
            const lesson::RecordFields f = fieldsFor(n);
            const std::int64_t id = lesson::addRecord(db, f);
            lesson::savePicture(db, id, pictureFor(n, jpeg));
            lesson::saveRecord(db, id, f);
            const std::string line = std::to_string(id) + " " + std::to_string(n) + "\n";
            if (::write(fd, line.data(), line.size()) != ssize_t(line.size()))
                ::_exit(3);
        }
    } catch (const std::exception &e) {
        const std::string line = std::string("ERR ") + e.what() + "\n";
        ssize_t ignored = ::write(fd, line.data(), line.size());
        (void)ignored;
        ::_exit(2);
    }
}

// Reads whole lines from fd until `want` completed adds are seen (or the child ends).
void readCompleted(int fd, int want, std::map<std::int64_t, std::int64_t> &done, std::string &buf,
                   std::string &error)
{
    int seen = 0;
    while (seen < want) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20000) <= 0)
            return;
        char chunk[512];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0)
            return;
        buf.append(chunk, size_t(n));
        size_t nl;
        while ((nl = buf.find('\n')) != std::string::npos) {
            const std::string line = buf.substr(0, nl);
            buf.erase(0, nl + 1);
            if (line.rfind("ERR", 0) == 0) {
                error = line;
                return;
            }
            std::int64_t id = 0, num = 0;
            if (std::sscanf(line.c_str(), "%ld %ld", &id, &num) == 2) {
                done[id] = num;
                ++seen;
            }
        }
    }
}

TEST(CrashSafety, KilledAddsLoseNoCompletedRecord)
{
    QTemporaryDir tmp;
    const std::string path = tmp.filePath("lekcja.db").toStdString();
    fixture::writeLesson(path, fixture::RawLesson{});
    const std::string jpeg = corpus::goodJpeg(16, 16).toStdString();
    std::map<std::int64_t, std::int64_t> done;   // ID -> record number
    std::mt19937 rng(20261215);
    std::int64_t nextN = 1;
    const int rounds = 10;
    int killedMidWrite = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            addLoop(path, fds[1], nextN, jpeg);
        }
        ::close(fds[1]);
        std::string buf, error;
        // Let it complete a few adds, then kill it somewhere in the middle of the next.
        readCompleted(fds[0], 1 + int(rng() % 6), done, buf, error);
        const unsigned spin = rng() % 4000;   // microseconds into the next add
        ::usleep(spin);
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Lines already in the pipe are completed adds too.
        const int fl = ::fcntl(fds[0], F_GETFL);
        ::fcntl(fds[0], F_SETFL, fl | O_NONBLOCK);
        readCompleted(fds[0], 1 << 30, done, buf, error);
        ::close(fds[0]);
        ASSERT_EQ(error, "");
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own";
        if (::access((path + "-journal").c_str(), F_OK) == 0)
            ++killedMidWrite;   // a hot journal: the kill landed inside a write
        for (const auto &kv : done)
            nextN = std::max(nextN, kv.second + 1);
        nextN += 1;   // the killed add may have used the next number

        // The lesson opens, is intact and holds every completed record.
        TSQLiteDatabase db(path);
        EXPECT_EQ(db.GetTableString("PRAGMA integrity_check"), "ok");
        for (const auto &[id, num] : done) {
            auto t = db.GetTable(lesson::selectRecordSql(id));
            ASSERT_EQ(t->Count(), 1) << "record " << id << " lost";
            const lesson::RecordFields f = fieldsFor(num);
            EXPECT_EQ(t->FieldByName("werset1"), f.werset1);
            EXPECT_EQ(t->FieldByName("muzyk2"), f.muzyk2);
            TMemoryStream *pic = t->FieldAsBlob(std::uint32_t(t->FieldIndex("picture")));
            ASSERT_NE(pic, nullptr) << "picture of " << id << " lost";
            EXPECT_EQ(pic->Data(), pictureFor(num, jpeg));
        }
        // And it lists like any lesson.
        const robust::ReadReport r = robust::readLesson(path, 0);
        EXPECT_EQ(r.error, "");
        EXPECT_GE(r.listed, int(done.size()));
    }
    EXPECT_GE(done.size(), size_t(rounds));
    std::printf("[ crash    ] %d kills, %d inside a write, %zu completed adds kept\n", rounds,
                killedMidWrite, done.size());
}

class TwoUsers : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        path = tmp.filePath("lekcja.db").toStdString();
        corpus::writeGoodLesson(path, 2);
    }
    QTemporaryDir tmp;
    std::string path;
};

// One program in the middle of a save (write transaction open), the other reads and writes.
TEST_F(TwoUsers, WriterHoldsTransactionWhileOtherReadsAndWrites)
{
    TSQLiteDatabase editor(path), viewer(path);
    editor.BeginTransaction();
    editor.ExecSQL("UPDATE mowa SET werset1 = 'zmienione' WHERE ID = 1");

    // Readers see the last committed state.
    const robust::ReadReport r = robust::readLesson(path);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.listed, 2);
    EXPECT_NE(viewer.GetTableString("SELECT werset1 FROM mowa WHERE ID=1"), "zmienione");

    // A second writer is refused at once with the layer's message, and keeps no transaction.
    try {
        lesson::addRecord(viewer, fieldsFor(7));
        ADD_FAILURE() << "add succeeded during another write";
    } catch (const ESQLiteException &e) {
        EXPECT_NE(std::string(e.what()).find("locked"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(viewer.InTransaction());

    editor.Commit();
    // Nothing was lost, and the refused command works now.
    EXPECT_EQ(viewer.GetTableString("SELECT werset1 FROM mowa WHERE ID=1"), "zmienione");
    const std::int64_t id = lesson::addRecord(viewer, fieldsFor(7));
    EXPECT_EQ(editor.GetTableString("SELECT werset1 FROM mowa WHERE ID=" + std::to_string(id)),
              fieldsFor(7).werset1);
}

// Another process holds the lesson locked for writing (its commit in progress): every
// command fails with a clear message, nothing crashes, and all works once it lets go.
TEST_F(TwoUsers, OtherProcessHoldsExclusiveLock)
{
    int toChild[2], fromChild[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(fromChild), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(toChild[1]);
        ::close(fromChild[0]);
        try {
            TSQLiteDatabase other(path);
            other.ExecSQL("BEGIN EXCLUSIVE");
            other.ExecSQL("UPDATE mowa SET werset2 = 'z drugiego procesu' WHERE ID = 2");
            ssize_t w = ::write(fromChild[1], "L", 1);
            char c;
            ssize_t r = ::read(toChild[0], &c, 1);   // wait for the parent
            (void)w;
            (void)r;
            other.ExecSQL("COMMIT");
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    char c = 0;
    ASSERT_EQ(::read(fromChild[0], &c, 1), 1);

    // Opening needs the schema, so the lesson cannot even be opened: a clear message.
    const fixture::ShortLockWait shortWait;
    try {
        TSQLiteDatabase blocked(path);
        ADD_FAILURE() << "opened a lesson locked by another process";
    } catch (const ESQLiteException &e) {
        EXPECT_NE(std::string(e.what()).find("locked"), std::string::npos) << e.what();
    }
    EXPECT_NE(robust::readLesson(path).error, "");

    ASSERT_EQ(::write(toChild[1], "G", 1), 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // The other program's edit is there and ours goes through now.
    TSQLiteDatabase db(path);
    EXPECT_EQ(db.GetTableString("SELECT werset2 FROM mowa WHERE ID=2"), "z drugiego procesu");
    const std::int64_t id = lesson::addRecord(db, fieldsFor(9));
    EXPECT_GT(id, 2);
    EXPECT_EQ(robust::readLesson(path).listed, 3);
}

// A connection that is already open meets another connection's exclusive lock.
TEST_F(TwoUsers, OpenConnectionMeetsExclusiveLock)
{
    const fixture::ShortLockWait shortWait;
    TSQLiteDatabase db(path);
    {
        fixture::RawLock lock(path);
        EXPECT_THROW(db.GetTable(lesson::kListQuery), ESQLiteException);
        EXPECT_THROW(db.GetTable(lesson::selectRecordSql(1)), ESQLiteException);
        EXPECT_THROW(lesson::addRecord(db, fieldsFor(9)), ESQLiteException);
        EXPECT_FALSE(db.InTransaction());
        EXPECT_THROW(lesson::saveRecord(db, 1, fieldsFor(9)), ESQLiteException);
        EXPECT_FALSE(db.InTransaction());
        EXPECT_THROW(lesson::savePicture(db, 1, "xyz"), ESQLiteException);
    }
    // Nothing half-written, and the next command works.
    EXPECT_EQ(db.GetTableString("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(db.GetTable(lesson::kListQuery)->Count(), 2);
    lesson::saveRecord(db, 1, fieldsFor(9));
    EXPECT_EQ(db.GetTableString("SELECT werset1 FROM mowa WHERE ID=1"), fieldsFor(9).werset1);
}

} // namespace
