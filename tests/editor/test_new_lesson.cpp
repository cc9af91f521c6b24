// "Nowa baza" makes the whole lesson or nothing: a disk that fills up at any point
// leaves no file behind (so the retry works), and a made lesson is synced, renamed into
// place and its folder synced before the command ends.
#include "DiskFaults.h"
#include "Durable.h"
#include "DurableFile.h"
#include "LessonFixture.h"
#include "LessonSession.h"
#include "StoreErrors.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using editor::LessonSession;
using platform::FileEvent;

class NewLesson : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() /
              ("nowalekcja-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        lesson = (dir / "zerowa.db").string();
    }
    void TearDown() override
    {
        platform::setFileEventObserver({});
        std::filesystem::remove_all(dir);
    }
    std::vector<std::string> folderContents() const
    {
        std::vector<std::string> names;
        for (const auto &e : std::filesystem::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        return names;
    }
    void expectSeedLesson() const
    {
        EXPECT_EQ(fixture::countRows(lesson, "mowa"), 1);
        EXPECT_EQ(fixture::countRows(lesson, "autor"), 1);
        EXPECT_EQ(fixture::readValue(lesson, "mowa", "lp", 1).bytes, "111");
        EXPECT_EQ(fixture::readValue(lesson, "autor", "lekcja", 1).bytes, "lekcja nr.001");
    }

    std::filesystem::path dir;
    std::string lesson;
};

} // namespace

TEST_F(NewLesson, AFullDiskAtAnyPointLeavesNothingAndTheRetryWorks)
{
    bool madeUnderFault = false;
    for (int passing = 0; passing < 500 && !madeUnderFault; ++passing) {
        SCOPED_TRACE("the disk fills after " + std::to_string(passing) + " writes");
        diskfaults::FaultyDisk disk;
        disk.failAfter(diskfaults::Fault::AnyWrite, passing);
        try {
            LessonSession::CreateLesson(lesson);
            madeUnderFault = true;   // every write of the command fit
        } catch (const std::exception &e) {
            const std::string sentence = lesson::StoreErrorSentence(e);
            EXPECT_TRUE(sentence == lesson::StoreFailureSentence(lesson::StoreFailure::DiskFull) ||
                        sentence == lesson::StoreFailureSentence(lesson::StoreFailure::DiskError))
                << e.what();
            EXPECT_EQ(folderContents(), std::vector<std::string>{}) << "a failed new lesson left files";
            disk.fail(diskfaults::Fault::None);
            ASSERT_NO_THROW(LessonSession::CreateLesson(lesson)) << "the retry failed";
        }
        expectSeedLesson();
        EXPECT_EQ(folderContents(), std::vector<std::string>{"zerowa.db"});
        std::filesystem::remove(lesson);
    }
    EXPECT_TRUE(madeUnderFault);
}

TEST_F(NewLesson, IsSyncedThenRenamedIntoPlaceThenItsFolderSynced)
{
    std::vector<FileEvent> events;
    platform::setFileEventObserver([&](const FileEvent &e) { events.push_back(e); });
    LessonSession::CreateLesson(lesson);
    platform::setFileEventObserver({});

    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, FileEvent::Kind::SyncFile);
    EXPECT_EQ(events[1].kind, FileEvent::Kind::Rename);
    EXPECT_EQ(events[2].kind, FileEvent::Kind::SyncFolder);
    const std::string temp = events[0].path;
    EXPECT_NE(temp, lesson);
    EXPECT_EQ(std::filesystem::path(temp).parent_path(), dir) << "not beside the lesson";
    EXPECT_EQ(events[1].path, temp);
    EXPECT_EQ(events[1].to, lesson);
    EXPECT_EQ(std::filesystem::path(events[2].path), dir);
    expectSeedLesson();
    EXPECT_EQ(folderContents(), std::vector<std::string>{"zerowa.db"});

    // A file that appeared under the name meanwhile is never replaced.
    std::filesystem::remove(lesson);
    std::ofstream(lesson) << "cudzy plik";
    EXPECT_THROW(LessonSession::CreateLesson(lesson), std::runtime_error);
    std::ifstream in(lesson);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "cudzy plik");
    EXPECT_EQ(folderContents(), std::vector<std::string>{"zerowa.db"});
}

// A power cut or a kill while the lesson is made leaves its unfinished file under a
// name the next run's sweep knows, so it does not lie there for ever.
TEST_F(NewLesson, WhatAKilledRunLeftIsClearedByTheNextRun)
{
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // Killed once the unfinished lesson is on the disk, before it has its name.
        platform::setFileEventObserver([](const FileEvent &e) {
            if (e.kind == FileEvent::Kind::SyncFile)
                ::_exit(0);
        });
        LessonSession::CreateLesson(lesson);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run was not cut";
    ASSERT_EQ(folderContents().size(), 1u);
    EXPECT_NE(folderContents().front(), "zerowa.db");

    const QStringList removed = lekcja::removeLeftovers(QString::fromStdString(dir.string()));
    EXPECT_EQ(removed.size(), 1) << folderContents().front();
    EXPECT_EQ(folderContents(), std::vector<std::string>{});
    ASSERT_NO_THROW(LessonSession::CreateLesson(lesson));
    expectSeedLesson();
}
