// „Podgląd” through the real editor window: F5 plays what the fields hold now, saved
// or not, in a window of its own, and leaves the lesson file as it was.
#include "Edycja.h"

#include "AccessWalk.h"
#include "FakeMediaPlayer.h"
#include "Fajny.h"
#include "Jpeg.h"
#include "LessonFixture.h"
#include "ProgramFolder.h"
#include "ScriptedDialogs.h"
#include "Timer.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QByteArray fileBytes(const std::string &path)
{
    QFile f(QString::fromStdString(path));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

class PreviewWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
        platform::setProgramFolder(dir.filePath(QStringLiteral("program")));
        QDir().mkpath(dir.filePath(QStringLiteral("program")));
        clock = &platform::useManualClock();
        w = std::make_unique<TFEdycja>();
        w->show();
        QApplication::setActiveWindow(w.get());
    }
    void TearDown() override { w.reset(); }

    // One record: a wide red picture, sound 1 beside the lesson (3 s), sound 2 missing.
    std::string lesson()
    {
        QImage red(200, 100, QImage::Format_RGB32);
        red.fill(Qt::red);
        const QByteArray jpeg = platform::encodeJpeg(red);
        fixture::RawLesson l;
        l.records.push_back({.lp = "007", .werset1 = "Kot", .werset2 = "Cat", .muzyk1 = "kot.wav",
                             .muzyk2 = "nie_ma.wav", .picture = jpeg.toStdString()});
        const std::string path = dir.filePath(QStringLiteral("lekcja.db")).toStdString();
        fixture::writeLesson(path, l);
        QFile sound(dir.filePath(QStringLiteral("kot.wav")));
        EXPECT_TRUE(sound.open(QIODevice::WriteOnly));
        fakeMedia->lengths[sound.fileName()] = 3000;
        d->pushOpenFile(QString::fromStdString(path));
        w->mnuOpenClick();
        w->findChild<TFajny *>(QStringLiteral("G1"))->FocusCell(2, 1);
        w->mnuEdytujClick();
        return path;
    }
    template <class T> T *in(QWidget *parent, const char *name) const
    {
        T *c = parent->findChild<T *>(QLatin1String(name));
        if (!c)
            ADD_FAILURE() << "no control " << name;
        return c;
    }
    QWidget *preview() const { return w->findChild<QWidget *>(QStringLiteral("FPodglad")); }
    void pressF5() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5); }

    QTemporaryDir dir;
    ScopedScriptedDialogs d;
    ScopedFakeMedia fakeMedia;
    platform::ManualClock *clock = nullptr;
    std::unique_ptr<TFEdycja> w;
};

TEST_F(PreviewWindowTest, F5PlaysTheUnsavedFieldsAndWritesNothing)
{
    const std::string path = lesson();
    auto *memo1 = in<QPlainTextEdit>(w.get(), "memo1");
    ASSERT_EQ(TFEdycja::memoText(memo1), QStringLiteral("Kot"));
    TFEdycja::setMemoText(memo1, QStringLiteral("Pies"));
    TFEdycja::setMemoText(in<QPlainTextEdit>(w.get(), "Memo2"), QStringLiteral("Dog"));
    const QByteArray before = fileBytes(path);
    QAction *item = in<QAction>(w.get(), "mnuPodglad");
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(item->text(), QStringLiteral("Podgląd"));

    memo1->setFocus();
    pressF5();
    QWidget *p = preview();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->isVisible() && p->isWindow());
    EXPECT_EQ(p->windowTitle(), QStringLiteral("Podgląd – 007"));
    auto *fraza1 = in<QPlainTextEdit>(p, "Fraza1");
    auto *fraza2 = in<QPlainTextEdit>(p, "Fraza2");
    auto *uwagi = in<QLabel>(p, "lblUwagi");
    EXPECT_TRUE(fraza1->isVisible());
    EXPECT_FALSE(fraza2->isVisible());
    EXPECT_EQ(fraza1->toPlainText(), QStringLiteral("Pies"));
    EXPECT_TRUE(fraza1->isReadOnly());
    EXPECT_EQ(p->focusWidget(), fraza1);   // what a screen reader says as the phrase appears
    EXPECT_EQ(fakeMedia->playing, dir.filePath(QStringLiteral("kot.wav")));
    EXPECT_FALSE(uwagi->isVisible());
    EXPECT_TRUE(axs::namelessControls(p).empty());

    // The whole picture, its sides in proportion: full width, a band in the middle.
    auto *obraz = in<QLabel>(p, "obrazPodgladu");
    obraz->resize(300, 300);
    const QImage shot = obraz->grab().toImage();
    EXPECT_GT(shot.pixelColor(150, 150).red(), 200);
    EXPECT_LT(shot.pixelColor(150, 150).green(), 60);
    EXPECT_GT(shot.pixelColor(3, 150).red(), 200);
    EXPECT_NE(shot.pixelColor(150, 20), shot.pixelColor(150, 150));

    clock->advance(3200);
    EXPECT_FALSE(fraza1->isVisible());
    EXPECT_TRUE(fraza2->isVisible());
    EXPECT_EQ(fraza2->toPlainText(), QStringLiteral("Dog"));
    EXPECT_EQ(p->focusWidget(), fraza2);
    EXPECT_TRUE(uwagi->isVisible());
    EXPECT_TRUE(uwagi->text().contains(QStringLiteral("„nie_ma.wav”"))) << uwagi->text().toStdString();
    EXPECT_TRUE(d->messages.empty());

    // F5 in the preview starts it again; Escape ends it and its sound.
    QTest::keyClick(fraza2, Qt::Key_F5);
    EXPECT_TRUE(fraza1->isVisible());
    EXPECT_FALSE(fraza2->isVisible());
    EXPECT_FALSE(uwagi->isVisible());
    EXPECT_EQ(fakeMedia->playing, dir.filePath(QStringLiteral("kot.wav")));
    QTest::keyClick(fraza1, Qt::Key_Escape);
    EXPECT_FALSE(p->isVisible());
    EXPECT_TRUE(fakeMedia->playing.isEmpty());
    clock->advance(60000);
    EXPECT_FALSE(fraza2->isVisible());

    // F5 in the editor opens it again; the editor leaving the screen ends it.
    QApplication::setActiveWindow(w.get());
    memo1->setFocus();
    pressF5();
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(preview(), p);
    EXPECT_EQ(fraza1->toPlainText(), QStringLiteral("Pies"));
    EXPECT_FALSE(fakeMedia->playing.isEmpty());
    w->hide();
    EXPECT_FALSE(p->isVisible());
    EXPECT_TRUE(fakeMedia->playing.isEmpty());

    EXPECT_EQ(TFEdycja::memoText(memo1), QStringLiteral("Pies"));
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(fixture::readValue(path, "mowa", "werset1", 1).bytes, "Kot");
}

// With nothing in the fields (the lesson just opened) there is nothing to play: the
// window says what to do instead of opening an empty preview.
TEST_F(PreviewWindowTest, EmptyFieldsAreSaidNotPlayed)
{
    lesson();
    w->btnZerujClick();   // „Czyść”
    in<QPlainTextEdit>(w.get(), "memo1")->setFocus();
    pressF5();
    EXPECT_EQ(preview(), nullptr);
    EXPECT_TRUE(fakeMedia->playing.isEmpty());
    const QString said = w->statusBar()->currentMessage();
    EXPECT_TRUE(said.contains(QStringLiteral("pola rekordu są puste"))) << said.toStdString();
}

} // namespace
