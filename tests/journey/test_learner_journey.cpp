// A learner and a teacher share one lesson kept in a folder of its own. The learner
// studies it in Orlik's real windows and hears its recordings (SDL's disk driver writes
// what is played); the teacher then re-saves the author data, deletes a record and adds
// one in Czeladnik's real window; the learner's next sitting still knows every old
// record and introduces the new one.
#include "Edycja.h"
#include "Heard.h"
#include "Main.h"
#include "Nauka.h"
#include "Pliki.h"
#include "Obraz.h"
#include "Viewer.h"
#include "ViewerCore.h"

#include "Clock.h"
#include "Dialogs.h"
#include "Fajny.h"
#include "LessonIdentity.h"
#include "LessonFixture.h"
#include "ProgramFolder.h"
#include "ScriptedDialogs.h"
#include "Store.h"
#include "Timer.h"
#include "WavWriter.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

fixture::RawRecord rec(const char *lp, const char *w1, const char *w2, const char *m1, const char *m2)
{
    return {.lp = lp, .werset1 = w1, .werset2 = w2, .muzyk1 = m1, .muzyk2 = m2, .znak1 = "Nie", .znak2 = "Nie"};
}

} // namespace

class LearnerJourney : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::shared_ptr<ScriptedDialogs> dlg;
    QDateTime now = QDateTime(QDate(2026, 3, 10), QTime(9, 0), Qt::UTC);
    QString lesson, heard;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        heard = journey::useScratchHome(dir.path());
        dlg = ScriptedDialogs::install();
        platform::useManualClock();
        platform::setModalHook([](QDialog *) { return int(QDialog::Rejected); });
        study::setWallClock([this] { return now; });
        // The lesson in a course folder of its own: recordings beside it, tones the
        // disk driver will show.
        const QString folder = dir.filePath(QStringLiteral("kurs/zwierzeta"));
        QDir().mkpath(folder);
        lesson = QDir(folder).filePath(QStringLiteral("zwierzeta.db"));
        fixture::RawLesson l;
        const identity::IdentityRow id = identity::MakeIdentityRow("nauczyciel", "Zwierzęta");
        l.identities = {fixture::RawIdentity{std::nullopt, id.kod1, id.kod2, id.lekcja}};
        l.records = {rec("001", "Kot", "Cat", "pl_kot.wav", "en_cat.wav"),
                     rec("002", "Pies", "Dog", "pl_pies.wav", "en_dog.wav"),
                     rec("003", "Ryba", "Fish", "pl_ryba.wav", "en_fish.wav")};
        for (const char *s : {"pl_kot", "en_cat", "pl_pies", "en_dog", "pl_ryba", "en_fish"})
            ASSERT_TRUE(writeWav(QDir(folder).filePath(QString::fromLatin1(s) + ".wav"), 250, 440));
        fixture::writeLesson(lesson.toStdString(), l);
    }

    void TearDown() override
    {
        destroyViewerWindows();
        platform::setModalHook({});
        ScriptedDialogs::uninstall();
        study::setWallClock({});
    }

    void openInViewer()
    {
        dlg->pushOpenFile(lesson);
        act("mnuBaza")->trigger();
        ASSERT_EQ(FMain->Core().LessonFile(), lesson);
    }

    static QAction *act(const char *name) { return FMain->findChild<QAction *>(QLatin1String(name)); }

    static void listen(int ms) { journey::listen(ms); }
    QByteArray heardSince(qint64 from) const { return journey::heardSince(heard, from); }
    static double loudness(const QByteArray &raw) { return journey::loudness(raw); }

    // One sitting: every card answered Good; returns the fronts in the order met.
    QStringList sitting(TFNauka *n, QStringList *newOnes = nullptr)
    {
        QStringList fronts;
        for (int i = 0; i < 20 && !n->Session().finished(); ++i) {
            const viewer::StudyCard card = n->Core().Card();
            fronts << card.prompt;
            if (newOnes && card.isNew)
                *newOnes << card.prompt;
            QTest::keyClick(n, Qt::Key_Space);
            QTest::keyClick(n, Qt::Key_3);
        }
        return fronts;
    }
};

TEST_F(LearnerJourney, StudiesHearsTheLessonAndKeepsProgressThroughTheTeachersEdits)
{
    createViewerWindows();
    FMain->show();
    QCoreApplication::processEvents();
    openInViewer();
    FPliki->show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(FPliki->isVisible());

    // ---- the first sitting: heard, nothing else in view, fits the screen ----
    act("mnuUcz")->trigger();
    TFNauka *n = FMain->StudyWindow();
    ASSERT_NE(n, nullptr);
    EXPECT_FALSE(FPliki->isVisible()) << "the list shows every answer";
    EXPECT_FALSE(FObraz->isVisible()) << "the picture window shows another record";
    const QRect screen = n->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(n->frameGeometry())) << "the study window is on the screen";
    EXPECT_LE(n->minimumSizeHint().height(), 540) << "it fits 1920x1080 at scale 2";
    EXPECT_LE(n->minimumSizeHint().width(), 960);

    listen(600);
    const qint64 before = QFileInfo(heard).size();
    EXPECT_GT(loudness(heardSince(0)), 0.01) << "phrase 1's recording is heard";
    QTest::keyClick(n, Qt::Key_Space);
    listen(600);
    EXPECT_GT(loudness(heardSince(before)), 0.01) << "phrase 2's recording is heard";
    QTest::keyClick(n, Qt::Key_3);
    const QStringList first = QStringList{QStringLiteral("Kot")} + sitting(n);
    EXPECT_EQ(first, (QStringList{"Kot", "Pies", "Ryba"}));
    dlg->pushAnswer(platform::MsgResult::Ok);
    QTest::keyClick(n, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(FPliki->isVisible()) << "the list comes back after the sitting";

    // ---- the teacher: author data re-saved, the last record deleted, another added ----
    const std::string kod1Before = fixture::readValue(lesson.toStdString(), "autor", "kod1", 1).bytes;
    {
        TFEdycja editor;
        editor.show();
        dlg->pushOpenFile(lesson);
        editor.mnuOpenClick();
        editor.findChild<QLineEdit *>(QStringLiteral("edautor"))->setText(QStringLiteral("nauczyciel"));
        ASSERT_FALSE(editor.Locked());
        // The author data saved again, nothing changed: new random letters in the row.
        editor.bitKoduj_autoraClick();
        auto *grid = editor.findChild<TFajny *>(QStringLiteral("G1"));
        grid->FocusCell(2, 3);
        editor.mnuEdytujClick();
        dlg->pushAnswer(platform::MsgResult::Yes);
        editor.findChild<QPushButton *>(QStringLiteral("bitDelete"))->click();
        editor.findChild<QPlainTextEdit *>(QStringLiteral("memo1"))->setPlainText(QStringLiteral("Koń"));
        editor.findChild<QPlainTextEdit *>(QStringLiteral("Memo2"))->setPlainText(QStringLiteral("Horse"));
        dlg->pushAnswer(platform::MsgResult::Yes);
        editor.findChild<QAction *>(QStringLiteral("mnuDodaj"))->trigger();
    }
    EXPECT_NE(fixture::readValue(lesson.toStdString(), "autor", "kod1", 1).bytes, kod1Before)
        << "re-saving writes new random letters";
    ASSERT_EQ(fixture::countRows(lesson.toStdString(), "mowa"), 3);

    // ---- the next sitting, two days later: old records due, the new one introduced ----
    now = now.addDays(2);
    openInViewer();
    act("mnuUcz")->trigger();
    n = FMain->StudyWindow();
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->Session().dueLeft(), 2) << "Kot and Pies are remembered";
    EXPECT_EQ(n->Session().newLeft(), 1);
    QStringList newOnes;
    const QStringList second = sitting(n, &newOnes);
    EXPECT_EQ(second, (QStringList{"Kot", "Pies", "Koń"}));
    EXPECT_EQ(newOnes, QStringList{QStringLiteral("Koń")});
    dlg->pushAnswer(platform::MsgResult::Ok);
    QTest::keyClick(n, Qt::Key_Escape);
}
