// A study sitting without any window: the lesson's own recordings are heard (found
// beside the lesson, as the show finds them), the phrase being learned is what listening
// plays, a missing recording is said once, and grades, undo and records put aside reach
// the learner's progress file.
#include "StudyCore.h"
#include "ViewerCore.h"

#include "Clock.h"
#include "FakeMediaPlayer.h"
#include "LessonFixture.h"
#include "Timer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Ignores every notification so ViewerCore can run without widgets. ListRow always answers 1 and
// PictureLoaded always reports success.
class NullView : public viewer::IViewerView {
public:
    void ListLoaded(const std::shared_ptr<const lesson::ListRows> &) override {}
    void ListFailed() override {}
    void LessonTitleChanged(const QString &) override {}
    void LessonNameChanged(const QString &) override {}
    void RowCounterChanged(const QString &) override {}
    void RowSelected(int) override {}
    void RowScrolledIntoView(int) override {}
    int ListRow() const override { return 1; }
    void SetListRow(int) override {}
    bool PictureLoaded(const std::string &) override { return true; }
    void ShowPicture(bool) override {}
    void PresentPhrase(int, const QString &) override {}
    void HidePhrase(int) override {}
    void DisplayTimeChanged(int) override {}
};

// Keeps everything the study core tells its view: every card in order (tests read the latest with
// back()), every notice, and only the most recent status.
class StudyLog : public viewer::IStudyView {
public:
    std::vector<viewer::StudyCard> cards;
    QStringList notices;
    QString status;
    void CardChanged(const viewer::StudyCard &card) override { cards.push_back(card); }
    void StatusChanged(const QString &text) override { status = text; }
    void Notice(const QString &text) override { notices << text; }
};

// A record with its two recordings' names; the picture's bytes do not matter here.
fixture::RawRecord rec(const char *lp, const char *w1, const char *w2, const char *m1, const char *m2)
{
    // Only lp, both phrases and both sound names vary. The picture is a fixed non-empty string.
    return {.lp = lp, .werset1 = w1, .werset2 = w2, .muzyk1 = m1, .muzyk2 = m2, .picture = "obraz"};
}

} // namespace

class StudyCoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::shared_ptr<FakeMedia> media;
    NullView viewerView;
    StudyLog log;
    std::unique_ptr<viewer::ViewerCore> core;
    std::unique_ptr<viewer::StudyCore> sitting;
    QString lessonDir;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Media is faked and the clock made manual before the core exists, and TearDown undoes
        // both only after the core is gone.
        media = FakeMedia::install();
        platform::useManualClock();
        // The wall clock is pinned to one fixed moment, so study code that reads it sees the same
        // time on every run.
        study::setWallClock([] { return QDateTime(QDate(2026, 3, 10), QTime(9, 0), Qt::UTC); });
        core = std::make_unique<viewer::ViewerCore>(viewerView);
        // The lesson in a folder of its own, the program elsewhere.
        lessonDir = dir.filePath(QStringLiteral("kurs/lekcja 1"));
        QDir().mkpath(lessonDir);
        // The program folder and the lesson folder (whose name contains a space) are kept apart,
        // so a recording can be found only by looking beside the lesson itself.
        core->SetLessonDir(dir.filePath(QStringLiteral("program")));
        fixture::RawLesson l;
        l.records = {rec("001", "Kot", "Cat", "pl_kot.wav", "en_cat.wav"),
                     rec("002", "Pies", "Dog", "pl_pies.wav", "brak_psa.wav"),
                     rec("003", "Ryba", "Fish", "nie_ma.wav", "en_fish.wav")};
        // The files are created empty. EN_CAT.WAV differs only in case from the record's
        // en_cat.wav, while brak_psa.wav and nie_ma.wav are never created.
        for (const char *s : {"pl_kot.wav", "EN_CAT.WAV", "pl_pies.wav", "en_fish.wav"}) {
            QFile f(QDir(lessonDir).filePath(QString::fromLatin1(s)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        const QString p = QDir(lessonDir).filePath(QStringLiteral("lekcja.db"));
        fixture::writeLesson(p.toStdString(), l);
        core->OpenChosen(p);
        // The program folder is what the list window sets; the study must not care.
        core->SetLessonDir(dir.filePath(QStringLiteral("program")));
    }

    void TearDown() override
    {
        // The sitting goes first because it was built from a reference to *core. The wall clock
        // and the fake media are restored last, so no later test inherits them.
        sitting.reset();
        core.reset();
        study::setWallClock({});
        FakeMedia::uninstall();
    }

    // Saves the options for this lesson into a fresh store first, then builds the sitting with
    // that store moved in. The lesson is read twice: once to get the lookup that yields the lesson
    // id, and once for the sitting itself. Clearing the media log makes played() count only what
    // the sitting plays.
    void start(const study::Options &o = {})
    {
        auto store = std::make_unique<study::ProgressStore>(dir.filePath(QStringLiteral("dane/postepy.db")));
        {
            viewer::StudyLesson l = viewer::readStudyLesson(*core);
            const std::int64_t id = store->openLesson(l.lookup, true).id;
            store->saveOptions(id, o);
        }
        sitting = std::make_unique<viewer::StudyCore>(*core, log, std::move(store), viewer::readStudyLesson(*core));
        media->log.clear();
        sitting->Start();
    }

    // Keeps only entries starting with "play:", drops those five characters, and reduces each path
    // to its file name.
    QStringList played() const
    {
        QStringList names;
        for (const QString &e : media->entries(QStringLiteral("play:")))
            names << QFileInfo(e.mid(5)).fileName();
        return names;
    }
};

TEST_F(StudyCoreTest, TheLessonsOwnRecordingsAreHeardAndAMissingOneIsSaidOnce)
{
    // The first card asks "Kot" and the answer waits. ShowAnswer plays both recordings of record
    // 001, and Replay adds a third play. Two more grades reach records 002 and 003, whose
    // brak_psa.wav and nie_ma.wav do not exist.
    start();
    ASSERT_TRUE(log.cards.back().open);
    EXPECT_EQ(log.cards.back().prompt, QStringLiteral("Kot"));
    EXPECT_TRUE(log.cards.back().answer.isEmpty()) << "the answer waits";
    sitting->ShowAnswer();
    EXPECT_EQ(log.cards.back().answer, QStringLiteral("Cat"));
    EXPECT_EQ(played(), (QStringList{"pl_kot.wav", "EN_CAT.WAV"})) << "found beside the lesson, case aside";
    sitting->Replay();
    EXPECT_EQ(played().size(), 3);
    sitting->Grade(study::kGood);
    sitting->ShowAnswer();
    sitting->Grade(study::kGood);
    sitting->ShowAnswer();
    // Only one notice is expected over both cards with absent recordings, and it names
    // brak_psa.wav and the lesson folder.
    EXPECT_EQ(log.notices.size(), 1) << log.notices.join(u'\n').toStdString();
    EXPECT_TRUE(log.notices.value(0).contains(QStringLiteral("brak_psa.wav")));
    EXPECT_TRUE(log.notices.value(0).contains(lessonDir));
}

TEST_F(StudyCoreTest, ListeningPlaysThePhraseBeingLearnedAndTheAnswerReplacesThePrompt)
{
    const struct {
        int learned;
        const char *heard;
        const char *phrase, *meaning;
    } cases[] = {{2, "EN_CAT.WAV", "Cat", "Kot"}, {1, "pl_kot.wav", "Kot", "Cat"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.learned);
        // Deleting the progress file gives each case a fresh store. The previous sitting was reset
        // at the end of the loop, so its store no longer holds the file.
        QFile::remove(dir.filePath(QStringLiteral("dane/postepy.db")));
        study::Options o;
        o.direction = study::Direction::Listening;
        o.learned = c.learned;
        start(o);
        const viewer::StudyCard asked = log.cards.back();
        EXPECT_TRUE(asked.listening);
        EXPECT_FALSE(asked.pictureShown);
        EXPECT_TRUE(asked.prompt.startsWith(QStringLiteral("Posłuchaj nagrania")));
        EXPECT_EQ(played(), QStringList{QString::fromLatin1(c.heard)});
        sitting->ShowAnswer();
        const viewer::StudyCard shown = log.cards.back();
        EXPECT_EQ(shown.prompt, QString::fromUtf8(c.phrase));
        EXPECT_EQ(shown.answer, QString::fromUtf8(c.meaning));
        EXPECT_TRUE(shown.pictureShown);
        // Releases the sitting, and with it the store, before the next case deletes the file.
        sitting.reset();
    }
}

TEST_F(StudyCoreTest, GradesUndoAndRecordsPutAsideReachTheProgressFile)
{
    // The walk goes Kot, grade, Pies, undo, back to Kot with no reviews yet. Suspending Kot leads
    // to Pies, putting Pies aside leads to Ryba, and releasing the one suspended record brings Kot
    // back.
    start();
    sitting->ShowAnswer();
    sitting->Grade(study::kGood);
    EXPECT_EQ(log.cards.back().prompt, QStringLiteral("Pies"));
    EXPECT_TRUE(sitting->CanUndo());
    sitting->Undo();
    EXPECT_EQ(log.cards.back().prompt, QStringLiteral("Kot"));
    EXPECT_TRUE(sitting->HistoryText().contains(QStringLiteral("jeszcze bez powtórek")));
    sitting->Suspend();
    EXPECT_EQ(log.cards.back().prompt, QStringLiteral("Pies"));
    EXPECT_EQ(sitting->SuspendedCount(), 1);
    sitting->PutAside();
    EXPECT_EQ(log.cards.back().prompt, QStringLiteral("Ryba"));
    EXPECT_EQ(sitting->ReleaseSuspended(), 1);
    EXPECT_EQ(log.cards.back().prompt, QStringLiteral("Kot"));
    // A record deleted while the sitting runs is passed over.
    fixture::rawExec(QDir(lessonDir).filePath(QStringLiteral("lekcja.db")).toStdString(), "DELETE FROM mowa WHERE lp = '003'");
    // Grading Kot would lead on to Ryba, which is now deleted, and Pies is put aside. The sitting
    // therefore closes with the "Na dziś to wszystko" card.
    sitting->ShowAnswer();
    sitting->Grade(study::kEasy);
    EXPECT_FALSE(log.cards.back().open);
    EXPECT_TRUE(log.cards.back().prompt.startsWith(QStringLiteral("Na dziś to wszystko")));
}
