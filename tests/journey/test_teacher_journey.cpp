// A teacher makes a new lesson of three records the new way in Czeladnik's real window:
// for each, the picture pasted from the clipboard, the two phrases typed, the missing
// recordings spoken (Ctrl+Shift+M) and the record added (Ctrl+D), the next number coming
// by itself. The lesson then holds exactly those records, each with its own picture,
// its own two recordings and its lp; a learner opens it in Orlik's real windows, sees
// each phrase and hears each recording (SDL's disk driver writes what is played).
#include "Edycja.h"
#include "Heard.h"
#include "Main.h"
#include "Viewer.h"
#include "ViewerCore.h"

#include "Dialogs.h"
#include "Jpeg.h"
#include "LessonFixture.h"
#include "ProgramFolder.h"
#include "ScriptedDialogs.h"
#include "Timer.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

double loudness(const QString &heard, qint64 from)
{
    return journey::loudness(journey::heardSince(heard, from));
}

using journey::listen;

QImage picture(int w, int h, const QColor &c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    QPainter p(&img);
    p.drawEllipse(5, 5, w - 10, h - 10);
    return img;
}

struct Made {
    const char *lp, *phrase1, *phrase2;
    QSize picture;
    QColor colour;
};
const Made kRecords[] = {
    {"001", "Jabłko", "Apple", {120, 90}, Qt::red},
    {"002", "Gruszka", "Pear", {130, 90}, Qt::green},
    {"003", "Śliwka", "Plum", {140, 90}, Qt::blue},
};

// Typed one character at a time, Polish letters included (the ASCII key table has none).
void type(QWidget *w, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

QString shown(const char *label)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *l = w->findChild<QLabel *>(QLatin1String(label)))
            return w->isVisible() ? l->text() : QString();
    return QString();
}

} // namespace

class TeacherJourney : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::shared_ptr<ScriptedDialogs> dlg;
    QString lesson, heard;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        heard = journey::useScratchHome(dir.path());
        dlg = ScriptedDialogs::install();
        platform::setModalHook([](QDialog *) { return int(QDialog::Rejected); });
        const QString folder = dir.filePath(QStringLiteral("kurs/owoce"));
        QDir().mkpath(folder);
        lesson = QDir(folder).filePath(QStringLiteral("owoce.db"));
    }

    void TearDown() override
    {
        destroyViewerWindows();
        platform::setModalHook({});
        ScriptedDialogs::uninstall();
    }

    // The new way, by the keys a teacher presses; true when the window could take keys.
    bool makeLesson()
    {
        TFEdycja editor;
        editor.show();
        dlg->pushSaveFile(lesson);
        editor.mnuNowaClick();
        editor.findChild<QLineEdit *>(QStringLiteral("edautor"))->setText(QString());
        EXPECT_FALSE(editor.Locked());
        QAction *next = editor.findChild<QAction *>(QStringLiteral("mnuNastepnyNumer"));
        if (!next->isChecked())
            next->trigger();
        editor.activateWindow();
        if (!QTest::qWaitForWindowActive(&editor))
            return false;
        auto *lp = editor.findChild<QLineEdit *>(QStringLiteral("edLp"));
        auto *memo1 = editor.findChild<QPlainTextEdit *>(QStringLiteral("memo1"));
        auto *memo2 = editor.findChild<QPlainTextEdit *>(QStringLiteral("Memo2"));
        lp->setFocus();
        lp->selectAll();
        type(lp, QStringLiteral("001"));
        for (const Made &r : kRecords) {
            SCOPED_TRACE(r.lp);
            EXPECT_EQ(lp->text(), QString::fromLatin1(r.lp)) << "the next number came by itself";
            QApplication::clipboard()->setImage(picture(r.picture.width(), r.picture.height(), r.colour));
            QTest::keyClick(lp, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
            memo1->setFocus();
            memo1->selectAll();
            type(memo1, QString::fromUtf8(r.phrase1));
            memo2->setFocus();
            memo2->selectAll();
            type(memo2, QString::fromUtf8(r.phrase2));
            QTest::keyClick(memo2, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
            QTest::keyClick(memo2, Qt::Key_D, Qt::ControlModifier);
        }
        return true;
    }
};

TEST_F(TeacherJourney, MakesThreeRecordsTheNewWayAndTheLearnerSeesAndHearsThem)
{
    if (QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty())
        GTEST_SKIP() << "espeak-ng is not installed";
    if (!makeLesson())
        GTEST_SKIP() << "no active window on this platform";

    // ---- the lesson: the three records and nothing else, each with its own media ----
    const std::string path = lesson.toStdString();
    ASSERT_EQ(fixture::countRows(path, "mowa"), 3) << "the starter record is dropped with the first real one";
    std::set<std::string> sounds, lps;
    for (std::int64_t id = 1; id <= 6; ++id) {
        std::string lpValue;
        try {
            lpValue = fixture::readValue(path, "mowa", "lp", id).bytes;
        } catch (const std::exception &) {
            continue;   // the starter record's ID, gone
        }
        const Made *made = nullptr;
        for (const Made &r : kRecords)
            if (lpValue == r.lp)
                made = &r;
        ASSERT_NE(made, nullptr) << "a record with lp " << lpValue;
        lps.insert(lpValue);
        SCOPED_TRACE(made->lp);
        const QImage pic = platform::decodeJpeg(QByteArray::fromStdString(fixture::readValue(path, "mowa", "picture", id).bytes));
        EXPECT_EQ(pic.size(), made->picture) << "its own picture";
        for (const char *column : {"muzyk1", "muzyk2"}) {
            const std::string name = fixture::readValue(path, "mowa", column, id).bytes;
            EXPECT_TRUE(QFileInfo::exists(QFileInfo(lesson).dir().filePath(QString::fromStdString(name)))) << name;
            EXPECT_TRUE(sounds.insert(name).second) << name << " is another record's recording";
        }
    }
    EXPECT_EQ(lps.size(), 3u);
    EXPECT_EQ(sounds.size(), 6u);

    // ---- the learner: each record seen and heard in Orlik ----
    platform::ManualClock &clock = platform::useManualClock();
    createViewerWindows();
    FMain->show();
    dlg->pushOpenFile(lesson);
    FMain->findChild<QAction *>(QStringLiteral("mnuBaza"))->trigger();
    ASSERT_EQ(FMain->Core().LessonFile(), lesson);
    FMain->findChild<QAction *>(QStringLiteral("mnuPierwszy"))->trigger();
    for (const Made &r : kRecords) {
        SCOPED_TRACE(r.lp);
        qint64 before = QFileInfo(heard).size();
        QCoreApplication::processEvents();
        EXPECT_EQ(shown("lblNapis1"), QString::fromUtf8(r.phrase1));
        listen(700);
        EXPECT_GT(loudness(heard, before), 0.01) << "phrase 1's recording is heard";
        before = QFileInfo(heard).size();
        clock.fireNext();   // phrase 1's time is up
        QCoreApplication::processEvents();
        EXPECT_EQ(shown("lblNapis2"), QString::fromUtf8(r.phrase2));
        listen(700);
        EXPECT_GT(loudness(heard, before), 0.01) << "phrase 2's recording is heard";
        clock.fireNext();
        FMain->findChild<QAction *>(QStringLiteral("mnuNastepny"))->trigger();
    }
}
