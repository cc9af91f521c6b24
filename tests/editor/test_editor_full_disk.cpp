// A really full disk under the editor's writes: a lesson on a small tmpfs that a filler
// file takes up whole. Speaking, recording, copying a sound beside the lesson and adding
// a record each say first, in Polish, that the disk is full, with the tool's own words
// after; nothing unfinished stays; with room again the same command works. Where this
// machine refuses the mount the test says so and ctest shows it as not run.
#include "Edycja.h"

#include "FakeSpeech.h"
#include "LessonFixture.h"
#include "ProgramFolder.h"
#include "Recorder.h"
#include "ScriptedDialogs.h"
#include "SmallDisk.h"
#include "StoreErrors.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

class EditorFullDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A 512 KiB tmpfs holds the lesson; when it cannot be mounted the test is skipped with the
        // reason, not failed.
        disk = std::make_unique<robust::SmallDisk>(512 * 1024);
        if (!disk->mounted())
            GTEST_SKIP() << "no tmpfs can be mounted here (" << disk->why() << ")";
        ASSERT_TRUE(home.isValid());
        // Pointing XDG_CONFIG_HOME into the temporary home keeps any configuration the window
        // reads or writes out of the user's own.
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
        platform::setProgramFolder(home.path());
        // install returns the PATH to put back; TearDown restores it only when that value is not
        // null.
        oldPath = fakespeech::install(home.filePath(QStringLiteral("bin")), true);
        folder = QString::fromStdString(disk->folder()) + QStringLiteral("/lekcja");
        QDir().mkpath(folder);
        lesson = folder + QStringLiteral("/zerowa.db");
        fixture::RawLesson l;
        l.records = {{.lp = "001", .werset1 = "Kot pije mleko", .werset2 = "The cat drinks milk"}};
        fixture::writeLesson(lesson.toStdString(), l);
        w = std::make_unique<TFEdycja>();
        w->show();
        w->OpenLessonFile(lesson);
        // An empty author code opens the lock of a fixture lesson, and the next assertion checks
        // that it did before any command runs.
        find<QLineEdit>("edautor")->setText(QString());
        ASSERT_FALSE(w->Locked());
        // Lesson file "zerowa" with lp "002" and phrase 1 gives the sound names the cases expect,
        // such as "zerowa_002_1.mp3".
        w->findChild<QLineEdit *>(QStringLiteral("edLp"))->setText(QStringLiteral("002"));
        find<QPlainTextEdit>("memo1")->setPlainText(QStringLiteral("Pies je kość"));
        find<QPlainTextEdit>("Memo2")->setPlainText(QStringLiteral("The dog eats a bone"));
    }
    void TearDown() override
    {
        // The window goes before PATH is restored, while the fake speech tool is still first on
        // it.
        w.reset();
        if (!oldPath.isNull())
            qputenv("PATH", oldPath);
    }
    template <class T> T *find(const char *name) const
    {
        T *c = w->findChild<T *>(QLatin1String(name));
        // ADD_FAILURE rather than an ASSERT because this returns a value; the caller then gets
        // null.
        if (!c)
            ADD_FAILURE() << "no control " << name;
        return c;
    }
    QStringList unfinished() const
    {
        // Hidden files in the lesson folder matching ".*czesc*"; every command, failed or retried,
        // must leave none.
        return QDir(folder).entryList({QStringLiteral(".*czesc*")}, QDir::Files | QDir::Hidden);
    }

    std::unique_ptr<robust::SmallDisk> disk;
    QTemporaryDir home;
    QByteArray oldPath;
    QString folder, lesson;
    // Answers file dialogs from queued paths and keeps every message shown, read through d->.
    ScopedScriptedDialogs d;
    std::unique_ptr<TFEdycja> w;
};

// "Nagraj" until "Stop", the microphone read from a file by SDL's disk driver.
void recordPhrase1(TFEdycja &w, const QString &input)
{
    // SDL's disk driver reads the microphone from SDL_DISKAUDIOFILEIN with no delay between
    // buffers; these take effect only when SDL audio starts, hence the skip in the loop.
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILEIN", input.toLocal8Bit());
    qputenv("SDL_DISKAUDIODELAY", "0");
    auto *button = w.findChild<QPushButton *>(QStringLiteral("bitNagraj1"));
    button->click();
    // The status bar counts the seconds heard; the whole input is in after 0.9 s.
    static const QRegularExpression seconds(QStringLiteral("Nagrywanie frazy 1: ([0-9.]+) s"));
    // Waits up to 30 s until the status bar counts at least 1.0 s, past the 0.9 s of input, so the
    // whole file has been heard before Stop.
    if (!QTest::qWaitFor([&] {
            const auto m = seconds.match(w.statusBar()->currentMessage());
            return m.hasMatch() && m.captured(1).toDouble() >= 1.0;
        }, 30000))
        ADD_FAILURE() << "nothing heard: " << w.statusBar()->currentMessage().toStdString();
    button->click();
}

QString writeMicrophone(const QString &path)
{
    const int rate = media::Recorder::kRate;
    // 0.2 s of silence, 0.5 s of a sine at amplitude 9000, then 0.2 s of silence; at a rate of
    // 16000 that is 3200 + 8000 + 3200 = 14400 samples, 28800 bytes.
    std::vector<std::int16_t> heard(std::size_t(rate) / 5, 0);
    for (int i = 0; i < rate / 2; ++i)
        heard.push_back(std::int16_t(9000 * std::sin(i * 0.07)));
    heard.resize(heard.size() + std::size_t(rate) / 5, 0);
    QFile f(path);
    // If the file cannot be opened nothing is written, but the path is still returned.
    if (f.open(QIODevice::WriteOnly))
        f.write(reinterpret_cast<const char *>(heard.data()), qsizetype(heard.size() * 2));
    return path;
}

TEST_F(EditorFullDisk, EveryWriteSaysTheDiskIsFullInPolishFirst)
{
    // A 64 KiB sound outside the small disk, for the case that copies a sound beside the lesson.
    const QString elsewhere = home.filePath(QStringLiteral("nagrania/dom.wav"));
    QDir().mkpath(QFileInfo(elsewhere).absolutePath());
    QFile sound(elsewhere);
    ASSERT_TRUE(sound.open(QIODevice::WriteOnly));
    sound.write(QByteArray(64 * 1024, 'd'));
    sound.close();
    find<QAction>("mnuKopiujZawsze")->trigger();
    const QString microphone = writeMicrophone(home.filePath(QStringLiteral("mikrofon.raw")));
    const QString copies = QString::fromStdString(disk->folder()) + QStringLiteral("/kopie");
    const QString storeSentence = QString::fromUtf8(lesson::StoreFailureSentence(lesson::StoreFailure::DiskFull));
    struct Case {
        const char *what;
        std::function<void()> command;
        QString sentence;            // the first line
        std::function<bool()> done;  // what the command made, with room
    };
    // Each command starts from an empty sound field.
    const auto emptied = [&](std::function<void()> command) {
        // Clearing edMuzyk1 first lets the check after a failure demand an empty field: a failed
        // command must not name a file that is not there.
        return [this, command] {
            find<QLineEdit>("edMuzyk1")->clear();
            command();
        };
    };
    QLineEdit *sound1 = find<QLineEdit>("edMuzyk1");
    // A non-zero size is required, so an empty file left by a failed write does not count as made.
    const auto fileThere = [&](const QString &name) { return QFileInfo(folder + u'/' + name).size() > 0; };
    const Case cases[] = {
        {"speak", emptied([&] { find<QPushButton>("bitPowiedz1")->click(); }),
         QStringLiteral("Brak miejsca na dysku: nagranie frazy 1 nie zostało zapisane. Zwolnij miejsce na dysku "
                        "i powtórz polecenie."),
         [&] { return sound1->text() == QStringLiteral("zerowa_002_1.mp3") && fileThere(sound1->text()); }},
        {"record", emptied([&] { recordPhrase1(*w, microphone); }),
         QStringLiteral("Brak miejsca na dysku: nagranie frazy 1 nie zostało zapisane. Zwolnij miejsce na dysku "
                        "i powtórz polecenie."),
         [&] { return sound1->text().startsWith(QStringLiteral("zerowa_002_1")) && fileThere(sound1->text()); }},
        {"copy a sound", emptied([&] { d->pushOpenFile(elsewhere); find<QPushButton>("bitmuzyk1")->click(); }),
         QStringLiteral("Brak miejsca na dysku: plik „dom.wav” nie został skopiowany obok lekcji, pole dźwięku się "
                        "nie zmieniło. Zwolnij miejsce na dysku i powtórz polecenie."),
         [&] { return sound1->text() == QStringLiteral("dom.wav") && fileThere(QStringLiteral("dom.wav")); }},
        {"add a record", [&] { find<QPushButton>("bitDodaj")->click(); }, storeSentence,
         [&] { return fixture::countRows(lesson.toStdString(), "mowa") == 2; }},
        {"copy the lesson with its sounds",
         [&] {
             // The copies folder is on the same small disk, so the copy meets the full disk too;
             // its expected sentence names dom.wav because the field still holds it from the copy
             // case and the add case wrote it into the new record, so the cases must run in this
             // order.
             QDir().mkpath(copies);
             d->pushSaveFile(copies + QStringLiteral("/kopia.db"));
             find<QAction>("mnuZapiszKopie")->trigger();
         },
         QStringLiteral("Nie zapisano kopii lekcji. Brak miejsca na dysku: plik „%1” nie został zapisany. Zwolnij "
                        "miejsce na dysku i powtórz polecenie.")
             .arg(copies + QStringLiteral("/dom.wav")),   // the sound the added record names
         [&] { return QFileInfo::exists(copies + QStringLiteral("/kopia.db")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Skipped when SDL audio already started in this process, since the disk driver set in
        // recordPhrase1 would then be ignored.
        if (std::string(c.what) == "record" && SDL_WasInit(SDL_INIT_AUDIO))
            continue;   // the sound output was opened with another driver in this process
        // A snapshot of the lesson file before the command; after a failure it must be unchanged.
        const std::string lessonBefore = fixture::snapshot(lesson.toStdString());
        d->clear();
        // fill(0) leaves no free bytes for the command; unfill runs before the checks so they and
        // the retry have room.
        disk->fill(0);
        c.command();
        disk->unfill();
        ASSERT_FALSE(d->messages.empty()) << "nothing said";
        // The first line must be the Polish sentence and at least one more line must follow with
        // the tool's own words.
        const QStringList lines = d->lastText().split(u'\n');
        EXPECT_EQ(lines.first(), c.sentence) << d->lastText().toStdString();
        EXPECT_GE(lines.size(), 2) << "the tool's own words follow: " << d->lastText().toStdString();
        // The add and the lesson copy do not start from a cleared field, so the empty-field check
        // does not apply to them.
        if (std::string(c.what) != "add a record" && std::string(c.what).rfind("copy the lesson", 0) != 0)
            EXPECT_EQ(sound1->text(), QString()) << "the field names no file that is not there";
        EXPECT_EQ(unfinished(), QStringList());
        EXPECT_EQ(fixture::snapshot(lesson.toStdString()), lessonBefore);

        // Room again: the same command works.
        d->clear();
        // The same command again with room; done() checks what it should have made.
        c.command();
        EXPECT_TRUE(c.done()) << d->lastText().toStdString() << " / " << sound1->text().toStdString();
        EXPECT_EQ(unfinished(), QStringList());
    }
    // Sets the dummy driver so no later SDL start in this process reads the microphone file.
    qputenv("SDL_AUDIODRIVER", "dummy");
}

} // namespace
