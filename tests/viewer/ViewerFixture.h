#pragma once
// The viewer's windows built in a temporary program folder, with scripted
// dialogs, the recording player and a hand-driven clock.
#include "Viewer.h"
#include "ViewerCore.h"

#include "Dialogs.h"
#include "FakeMediaPlayer.h"
#include "Fajny.h"
#include "LessonFixture.h"
#include "PhraseCipher.h"
#include "ProgramFolder.h"
#include "ScriptedDialogs.h"
#include "TextCodec.h"
#include "Timer.h"
#include "WavWriter.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class ViewerTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::shared_ptr<ScriptedDialogs> dlg;
    std::shared_ptr<FakeMedia> media;
    std::shared_ptr<FakeVolume> vol;
    platform::ManualClock *clock = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        platform::setProgramFolder(dir.path());
        dlg = ScriptedDialogs::install();
        media = FakeMedia::install();
        vol = FakeVolume::install();
        clock = &platform::useManualClock();
        platform::setModalHook([](QDialog *) { return int(QDialog::Rejected); });
    }

    void TearDown() override
    {
        destroyViewerWindows();
        platform::setModalHook({});
        FakeMedia::uninstall();
        FakeVolume::uninstall();
        ScriptedDialogs::uninstall();
    }

    // Builds the windows and shows the main window, which reopens the last lesson
    // once it has been drawn.
    void start()
    {
        createViewerWindows();
        FMain->show();
        for (int i = 0; i < 100 && FMain->LastLessonPending(); ++i)
            QCoreApplication::processEvents();
        ASSERT_FALSE(FMain->LastLessonPending()) << "the main window was never drawn";
        QCoreApplication::processEvents();   // the opening queued behind the drawing
    }

    QString path(const QString &name) const { return dir.filePath(name); }
    static std::string bytes(const QString &s) { return s.toStdString(); }

    void writeIni(const QString &text)
    {
        QFile f(path(QStringLiteral("Orlik.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }

    QString readIni() const
    {
        QFile f(dir.filePath(QStringLiteral("Orlik.ini")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll());
    }

    // A record with a picture and two phrases; sound names given.
    static fixture::RawRecord rec(const std::string &lp, const std::string &w1,
                                  const std::string &w2, const std::string &m1 = "",
                                  const std::string &m2 = "", bool picture = true)
    {
        fixture::RawRecord r;
        r.lp = lp;
        r.werset1 = w1;
        r.werset2 = w2;
        r.muzyk1 = m1;
        r.muzyk2 = m2;
        r.znak1 = "Nie";
        r.znak2 = "Nie";
        if (picture)
            r.picture = makeJpeg(64, 48).toStdString();
        return r;
    }

    // Writes a lesson into the temporary folder and opens it through the file dialog.
    QString openLesson(const fixture::RawLesson &l, const QString &name = QStringLiteral("lekcja.db"))
    {
        const QString p = path(name);
        fixture::writeLesson(bytes(p), l);
        dlg->pushOpenFile(p);
        act("mnuBaza")->trigger();
        return p;
    }

    void touch(const QString &name, int ms = 500)
    {
        ASSERT_TRUE(writeWav(path(name), ms));
    }

    TFajny *grid() const { return FPliki->findChild<TFajny *>(QStringLiteral("G1")); }
    static viewer::ViewerCore &core() { return FMain->Core(); }
    static viewer::RecordBuffer &buf() { return FMain->Core().Buffer(); }
    static const WindowLayout &layout() { return FMain->Layout(); }
    // A control of a window found by its name, as a user finds it by its caption.
    template <class T = QWidget> static T *ui(QObject *window, const char *name)
    {
        T *c = window->findChild<T *>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    static QAction *act(const char *name) { return ui<QAction>(FMain, name); }
};
