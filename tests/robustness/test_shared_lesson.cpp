// The viewer and the editor on one lesson at once, in two processes: the editor adds
// records the way it does (texts, then picture) while the viewer reloads its list and
// loads records, for a few seconds. Nothing may fail on either side.
#include "Corpus.h"
#include "LessonFormat.h"
#include "MemoryStream.h"
#include "SQLiteTable3.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace {

// The editor's side adds this many records; the viewer's reads until it is done.
constexpr long kAdds = 60;

struct Tally {
    long done = 0;
    long failed = 0;
    char firstError[240] = {};
    void fail(const char *what)
    {
        if (failed++ == 0)
            std::snprintf(firstError, sizeof firstError, "%s", what);
    }
};

// The editor's side: adds kAdds records; its tally goes back through the pipe.
[[noreturn]] void editorAdds(const std::string &path, int fd)
{
    Tally t;
    const std::string picture = corpus::goodJpeg(32, 32).toStdString() + std::string(20000, 'E');
    try {
        TSQLiteDatabase db(path);
        for (long n = 0; n < kAdds; ++n) {
            lesson::RecordFields f{"9" + std::to_string(n), "Fraza \xB9 " + std::to_string(n),
                                   "Phrase", "a.wav", "b.wav", "Nie", "Nie"};
            try {
                const std::int64_t id = lesson::addRecord(db, f);
                lesson::savePicture(db, id, picture);
                ++t.done;
            } catch (const std::exception &e) {
                t.fail(e.what());
            }
        }
    } catch (const std::exception &e) {
        t.fail(e.what());
    }
    const ssize_t w = ::write(fd, &t, sizeof t);
    ::_exit(w == ssize_t(sizeof t) ? 0 : 3);
}

} // namespace

TEST(SharedLesson, ViewerAndEditorWorkAtOnceWithoutAFailure)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const std::string path = tmp.filePath("lekcja.db").toStdString();
    corpus::writeGoodLesson(path, 3);

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(fds[0]);
        editorAdds(path, fds[1]);
    }
    ::close(fds[1]);

    // The viewer's side: one open lesson, the list reloaded and records loaded, as its
    // show does, until the editor is done.
    Tally lists, records;
    long withoutPicture = 0;
    {
        TSQLiteDatabase db(path);
        int status = 0;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            std::vector<std::int64_t> ids;
            try {
                auto list = db.GetTable(lesson::kListQuery);
                for (list->MoveFirst(); !list->EOF_(); list->Next())
                    ids.push_back(list->FieldAsInteger(std::uint32_t(list->FieldIndex("ID"))));
                ++lists.done;
            } catch (const std::exception &e) {
                lists.fail(e.what());
            }
            // The newest record and one further up, as stepping through the list does.
            for (std::size_t i : {ids.size() - 1, ids.size() / 2}) {
                if (i >= ids.size())
                    continue;
                try {
                    auto t = db.GetTable(lesson::selectRecordSql(ids[i]));
                    if (t->Count() == 1 && !t->FieldAsBlob(std::uint32_t(t->FieldIndex("picture"))))
                        ++withoutPicture;
                    ++records.done;
                } catch (const std::exception &e) {
                    records.fail(e.what());
                }
            }
        }
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);
    }
    Tally adds;
    ASSERT_EQ(::read(fds[0], &adds, sizeof adds), ssize_t(sizeof adds));
    ::close(fds[0]);
    std::printf("[ shared   ] %ld adds, %ld list loads, %ld record loads; %ld records seen "
                "before their picture\n",
                adds.done, lists.done, records.done, withoutPicture);

    EXPECT_EQ(adds.failed, 0) << adds.firstError;
    EXPECT_EQ(lists.failed, 0) << lists.firstError;
    EXPECT_EQ(records.failed, 0) << records.firstError;
    EXPECT_GT(adds.done, 0);
    EXPECT_GT(lists.done, 0);

    // Every record the editor added has its picture, and the file is sound.
    TSQLiteDatabase db(path);
    EXPECT_EQ(db.GetTableValue("SELECT count(*) FROM mowa WHERE picture IS NULL"), 0);
    EXPECT_EQ(db.GetTableValue("SELECT count(*) FROM mowa"), 3 + adds.done);
    EXPECT_EQ(db.GetTableString("PRAGMA integrity_check"), "ok");
}
