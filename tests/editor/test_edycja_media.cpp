// The editor's quick commands driven through the real window: pictures of any kind, from
// the clipboard and from a drop; sounds copied beside the lesson; speech and playback;
// the next lp after an add; the guidance on screen. A record made in a few actions then
// plays in the viewer's core.
#include "Edycja.h"

#include "DurableFile.h"
#include "FakeMediaPlayer.h"
#include "FakeSpeech.h"
#include "Fajny.h"
#include "Jpeg.h"
#include "LessonFixture.h"
#include "ProgramFolder.h"
#include "Rtf.h"
#include "ScriptedDialogs.h"
#include "Recorder.h"
#include "ViewerCore.h"
#include "WavWriter.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QUrl>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>

#include <sys/stat.h>
#include <unistd.h>

using platform::MsgResult;

namespace {

std::string bytes(const QByteArray &a) { return std::string(a.constData(), size_t(a.size())); }

QImage picture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixelColor(x, y, QColor(x % 256, y % 256, 90));
    return img;
}

// Qt reads GIF but does not write it: a 1 x 1 GIF with a transparent pixel, byte by byte.
const QByteArray kGif = QByteArray::fromHex("47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b");

QByteArray encoded(const QImage &img, const char *format)
{
    if (QByteArray(format) == "gif")
        return kGif;
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    QImageWriter(&b, format).write(img);
    return out;
}

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

class EditorMediaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("SDL_AUDIODRIVER", "dummy");
        platform::setProgramFolder(dir.filePath(QStringLiteral("program")));
        QDir().mkpath(dir.filePath(QStringLiteral("program")));
        w = std::make_unique<TFEdycja>();
        w->show();
    }
    void TearDown() override
    {
        w.reset();
        platform::setModalHook({});
    }
    std::string newUnlocked()
    {
        const std::string path = dir.filePath(QStringLiteral("lekcja/zerowa.db")).toStdString();
        QDir().mkpath(dir.filePath(QStringLiteral("lekcja")));
        d->pushSaveFile(QString::fromStdString(path));
        w->mnuNowaClick();
        edit("edautor")->setText(QString());
        EXPECT_FALSE(w->Locked());
        return path;
    }
    // The same lesson in a new run of the window.
    void reopenUnlocked(const std::string &path)
    {
        w->OpenLessonFile(QString::fromStdString(path));
        edit("edautor")->setText(QString());
        EXPECT_FALSE(w->Locked());
    }
    template <class T> T *find(const char *name) const
    {
        T *c = w->findChild<T *>(QLatin1String(name));
        if (!c)
            ADD_FAILURE() << "no control " << name;
        return c;
    }
    QLineEdit *edit(const char *name) const { return find<QLineEdit>(name); }
    QPushButton *button(const char *name) const { return find<QPushButton>(name); }
    QAction *action(const char *name) const { return find<QAction>(name); }
    QPlainTextEdit *memo(const char *name) const { return find<QPlainTextEdit>(name); }
    QString status() const { return w->statusBar()->currentMessage(); }
    QString guidance() const { return find<QLabel>("lblPorada")->text(); }
    QString lessonFolder() const { return dir.filePath(QStringLiteral("lekcja")); }
    static bool canSpeak() { return !QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty(); }

    QTemporaryDir dir;
    ScopedScriptedDialogs d;
    ScopedFakeMedia fakeMedia;
    std::unique_ptr<TFEdycja> w;
};

// ---------------------------------------------------------------- pictures

// Foto takes the kinds a teacher has at hand and stores a JPEG the viewer decodes.
TEST_F(EditorMediaTest, FotoTakesEveryPictureKindAndStoresJpeg)
{
    const std::string path = newUnlocked();
    for (const char *format : {"gif", "png", "bmp", "tiff", "webp"}) {
        SCOPED_TRACE(format);
        const QString file = dir.filePath(QStringLiteral("obrazy/kot.") + QLatin1String(format));
        writeFile(file, encoded(picture(60, 40), format));
        d->clear();
        d->pushOpenFile(file);
        button("btnFoto")->click();
        EXPECT_TRUE(d->messages.empty()) << d->lastText().toStdString();
        EXPECT_TRUE(platform::looksLikeJpeg(w->Image1Bytes()));
        EXPECT_EQ(find<QLabel>("Image1")->size(), QByteArray(format) == "gif" ? QSize(1, 1) : QSize(60, 40));
        EXPECT_TRUE(d->fileRequests.back().filter.contains(QLatin1String("*.webp")));
    }
    button("bitDodaj")->click();
    const auto stored = fixture::readValue(path, "mowa", "picture", w->CurrentID()).bytes;
    EXPECT_EQ(stored, bytes(w->Image1Bytes()));
    EXPECT_EQ(platform::decodeJpeg(QByteArray::fromStdString(stored)).size(), QSize(60, 40));
}

// The size the teacher sets is kept for the next run; a small JPEG still goes in byte for byte.
TEST_F(EditorMediaTest, PicturesShrinkToTheSizeTheTeacherSets)
{
    const std::string path = newUnlocked();
    platform::setModalHook([](QDialog *dlg) {
        static_cast<QInputDialog *>(dlg)->setIntValue(100);
        return int(QDialog::Accepted);
    });
    action("mnuRozmiarObrazu")->trigger();
    platform::setModalHook({});
    EXPECT_TRUE(status().contains(QLatin1String("100")));

    QApplication::clipboard()->setImage(picture(400, 300));
    action("mnuWklejObraz")->trigger();
    EXPECT_EQ(find<QLabel>("Image1")->size(), QSize(100, 75));

    const QByteArray small = platform::encodeJpeg(picture(80, 20), 70);
    writeFile(dir.filePath(QStringLiteral("maly.jpg")), small);
    d->pushOpenFile(dir.filePath(QStringLiteral("maly.jpg")));
    button("btnFoto")->click();
    EXPECT_EQ(w->Image1Bytes(), small);

    // Next run: the same size, read from the user's configuration folder.
    w = std::make_unique<TFEdycja>();
    reopenUnlocked(path);
    QApplication::clipboard()->setImage(picture(50, 400));
    action("mnuWklejObraz")->trigger();
    EXPECT_EQ(find<QLabel>("Image1")->size(), QSize(12, 100));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("config/orlik/Czeladnik.ini"))));
}

TEST_F(EditorMediaTest, PasteWithoutAPictureSaysSoAndChangesNothing)
{
    const std::string path = newUnlocked();
    const QByteArray before = w->Image1Bytes();
    QApplication::clipboard()->setText(QStringLiteral("tylko tekst"));
    action("mnuWklejObraz")->trigger();
    ASSERT_EQ(d->messages.size(), 1u);
    EXPECT_TRUE(d->lastText().contains(QLatin1String("nie ma obrazu")));
    EXPECT_EQ(w->Image1Bytes(), before);
    // Locked: the command is off, like the other writing commands.
    w->OpenLessonFile(QString::fromStdString(path));
    EXPECT_TRUE(w->Locked());
    EXPECT_FALSE(action("mnuWklejObraz")->isEnabled());
}

// A file or a browser's image dropped on the picture box is taken like Foto's.
TEST_F(EditorMediaTest, DroppingAPictureOnThePictureBoxTakesIt)
{
    newUnlocked();
    QWidget *box = find<QScrollArea>("ScrollBox1")->viewport();
    const auto drop = [&](QMimeData *mime) {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &dropped);
    };
    const QString file = dir.filePath(QStringLiteral("z przegladarki.webp"));
    writeFile(file, encoded(picture(30, 20), "webp"));
    QMimeData fromFiles;
    fromFiles.setUrls({QUrl::fromLocalFile(file)});
    drop(&fromFiles);
    EXPECT_EQ(find<QLabel>("Image1")->size(), QSize(30, 20));
    QMimeData fromBrowser;
    fromBrowser.setImageData(picture(44, 33));
    fromBrowser.setUrls({QUrl(QStringLiteral("https://example.invalid/kot.png"))});
    drop(&fromBrowser);
    EXPECT_EQ(find<QLabel>("Image1")->size(), QSize(44, 33));
    EXPECT_TRUE(platform::looksLikeJpeg(w->Image1Bytes()));
}

// ---------------------------------------------------------------- sounds beside the lesson

TEST_F(EditorMediaTest, ChosenSoundsAreCopiedBesideTheLessonAskedOncePerSession)
{
    newUnlocked();
    const QString elsewhere = dir.filePath(QStringLiteral("nagrania"));
    writeFile(elsewhere + QStringLiteral("/dom.wav"), QByteArray(1000, 'a'));
    writeFile(elsewhere + QStringLiteral("/kot.wav"), QByteArray(1000, 'b'));
    writeFile(elsewhere + QStringLiteral("/pies.wav"), QByteArray(1000, 'c'));
    int asked = 0;
    platform::setModalHook([&](QDialog *box) {
        ++asked;
        EXPECT_EQ(box->objectName(), QStringLiteral("PytanieKopiuj"));
        box->findChild<QPushButton *>(QStringLiteral("btnKopiuj"))->click();
        return box->result();
    });
    d->pushOpenFile(elsewhere + QStringLiteral("/dom.wav"));
    button("bitmuzyk1")->click();
    EXPECT_EQ(edit("edMuzyk1")->text(), QStringLiteral("dom.wav"));   // bare name, as the format wants
    EXPECT_TRUE(QFileInfo::exists(lessonFolder() + QStringLiteral("/dom.wav")));
    d->pushOpenFile(elsewhere + QStringLiteral("/kot.wav"));
    button("bitMuzyk2")->click();
    EXPECT_EQ(asked, 1);   // once per session
    EXPECT_TRUE(QFileInfo::exists(lessonFolder() + QStringLiteral("/kot.wav")));
    EXPECT_TRUE(status().contains(QLatin1String("Skopiowano")));

    // A different file of the same name: asked first; No changes neither file nor field.
    writeFile(lessonFolder() + QStringLiteral("/pies.wav"), QByteArray(5, 'x'));
    d->pushAnswer(MsgResult::No);
    d->pushOpenFile(elsewhere + QStringLiteral("/pies.wav"));
    button("bitmuzyk1")->click();
    EXPECT_TRUE(d->lastText().contains(QStringLiteral("inny plik „pies.wav”"))) << d->lastText().toStdString();
    EXPECT_EQ(QFileInfo(lessonFolder() + QStringLiteral("/pies.wav")).size(), 5);
    EXPECT_EQ(edit("edMuzyk1")->text(), QStringLiteral("dom.wav"));
    d->pushAnswer(MsgResult::Yes);
    d->pushOpenFile(elsewhere + QStringLiteral("/pies.wav"));
    button("bitmuzyk1")->click();
    EXPECT_EQ(QFileInfo(lessonFolder() + QStringLiteral("/pies.wav")).size(), 1000);
    EXPECT_EQ(edit("edMuzyk1")->text(), QStringLiteral("pies.wav"));
    EXPECT_TRUE(QDir(lessonFolder()).entryList({QStringLiteral(".*czesc")}, QDir::Hidden | QDir::Files).isEmpty());
}

// "Kopiuj zawsze" holds for the next runs; a drop on a sound field copies the same way.
TEST_F(EditorMediaTest, CopyAlwaysIsRememberedAndDropsCopyToo)
{
    const std::string path = newUnlocked();
    const QString source = dir.filePath(QStringLiteral("inne/mowa.mp3"));
    writeFile(source, QByteArray(700, 'm'));
    platform::setModalHook([](QDialog *box) {
        box->findChild<QPushButton *>(QStringLiteral("btnKopiujZawsze"))->click();
        return box->result();
    });
    d->pushOpenFile(source);
    button("bitmuzyk1")->click();
    EXPECT_TRUE(action("mnuKopiujZawsze")->isChecked());

    w = std::make_unique<TFEdycja>();
    w->show();
    reopenUnlocked(path);
    platform::setModalHook([](QDialog *) -> int {
        ADD_FAILURE() << "asked again";
        return 0;
    });
    QFile::remove(lessonFolder() + QStringLiteral("/mowa.mp3"));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(source)});
    QLineEdit *field = edit("edmuzyk2");
    QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field, &enter);
    QDropEvent dropped(QPointF(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field, &dropped);
    EXPECT_EQ(field->text(), QStringLiteral("mowa.mp3"));
    EXPECT_TRUE(QFileInfo::exists(lessonFolder() + QStringLiteral("/mowa.mp3")));
}

// ---------------------------------------------------------------- speak, listen, the next record

TEST_F(EditorMediaTest, SpeakMakesTheNamedFileAndListenPlaysIt)
{
    if (!canSpeak())
        GTEST_SKIP() << "espeak-ng is not installed";
    newUnlocked();
    edit("edLp")->setText(QStringLiteral("007"));
    memo("memo1")->setPlainText(QStringLiteral("Dzień dobry"));
    EXPECT_EQ(edit("edGlos1")->text(), QStringLiteral("pl"));
    EXPECT_EQ(edit("edGlos2")->text(), QStringLiteral("en"));
    button("bitPowiedz1")->click();
    ASSERT_TRUE(d->messages.empty()) << d->lastText().toStdString();
    const QString name = edit("edMuzyk1")->text();
    EXPECT_TRUE(name == QStringLiteral("zerowa_007_1.mp3") || name == QStringLiteral("zerowa_007_1.wav"))
        << name.toStdString();
    EXPECT_GT(QFileInfo(lessonFolder() + u'/' + name).size(), 0);
    // Speaking again replaces the field's own file rather than numbering a new one.
    button("bitPowiedz1")->click();
    EXPECT_EQ(edit("edMuzyk1")->text(), name);
    button("bitOdsluchaj1")->click();
    EXPECT_EQ(fakeMedia->playing, lessonFolder() + u'/' + name);
    // An empty phrase 2 and an unknown voice each say what to do.
    button("bitPowiedz2")->click();
    EXPECT_TRUE(d->lastText().contains(QStringLiteral("Fraza 2 jest pusta")));
    memo("Memo2")->setPlainText(QStringLiteral("Hello"));
    edit("edGlos2")->setText(QStringLiteral("xx-nieznany"));
    button("bitPowiedz2")->click();
    EXPECT_TRUE(d->lastText().contains(QStringLiteral("sprawdź nazwę głosu"))) << d->lastText().toStdString();
    EXPECT_TRUE(edit("edmuzyk2")->text().isEmpty());
}

// "Nagraj" records until "Stop"; SDL's disk driver plays the microphone from a file.
TEST_F(EditorMediaTest, RecordUntilStopStoresTheTrimmedRecordingBesideTheLesson)
{
    if (SDL_WasInit(SDL_INIT_AUDIO))
        GTEST_SKIP() << "sound already opened with another driver in this process";
    const int rate = media::Recorder::kRate;
    std::vector<std::int16_t> heard(std::size_t(rate) * 3 / 10, 0);
    for (int i = 0; i < rate * 4 / 10; ++i)
        heard.push_back(std::int16_t(9000 * std::sin(i * 0.07)));
    heard.resize(heard.size() + std::size_t(rate) * 3 / 10, 0);
    const QString input = dir.filePath(QStringLiteral("mikrofon.raw"));
    writeFile(input, QByteArray(reinterpret_cast<const char *>(heard.data()), qsizetype(heard.size() * 2)));
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILEIN", input.toLocal8Bit());
    qputenv("SDL_DISKAUDIODELAY", "0");

    newUnlocked();
    edit("edLp")->setText(QStringLiteral("003"));
    button("bitNagraj1")->click();
    ASSERT_TRUE(d->messages.empty()) << d->lastText().toStdString();
    EXPECT_EQ(button("bitNagraj1")->text(), QStringLiteral("Stop"));
    EXPECT_FALSE(button("bitNagraj2")->isEnabled());
    // The status bar counts the seconds heard; wait until the whole input has come in.
    const auto seconds = [&] {
        static const QRegularExpression re(QStringLiteral("Nagrywanie frazy 1: ([0-9.]+) s"));
        const auto m = re.match(status());
        return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return seconds() >= 1.2; }, 60000)) << status().toStdString();
    button("bitNagraj1")->click();
    EXPECT_EQ(button("bitNagraj1")->text(), QStringLiteral("Nagraj"));
    EXPECT_TRUE(button("bitNagraj2")->isEnabled());
    ASSERT_TRUE(d->messages.empty()) << d->lastText().toStdString();
    const QString name = edit("edMuzyk1")->text();
    EXPECT_EQ(name.chopped(4), QStringLiteral("zerowa_003_1"));
    EXPECT_GT(QFileInfo(lessonFolder() + u'/' + name).size(), 0);
    // 0.4 s of voice and a short margin at each end: the quiet around it is gone.
    EXPECT_TRUE(status().contains(QStringLiteral("(0.5 s)"))) << status().toStdString();
    qputenv("SDL_AUDIODRIVER", "dummy");
}

TEST_F(EditorMediaTest, NextNumberAfterAddIsOptIn)
{
    const std::string path = newUnlocked();
    // Off: the fields stay, as they always did.
    edit("edLp")->setText(QStringLiteral("110"));
    memo("memo1")->setPlainText(QStringLiteral("raz"));
    button("bitDodaj")->click();
    EXPECT_EQ(edit("edLp")->text(), QStringLiteral("110"));
    EXPECT_EQ(memo("memo1")->toPlainText(), QStringLiteral("raz"));
    // On: the next free number of the same width (the seed's 111 went with the first
    // add), empty phrases and sounds.
    action("mnuNastepnyNumer")->trigger();
    ASSERT_TRUE(action("mnuNastepnyNumer")->isChecked());
    edit("edMuzyk1")->setText(QStringLiteral("raz.wav"));
    button("bitDodaj")->click();
    EXPECT_EQ(edit("edLp")->text(), QStringLiteral("111"));
    EXPECT_TRUE(memo("memo1")->toPlainText().isEmpty());
    EXPECT_TRUE(edit("edMuzyk1")->text().isEmpty());
    EXPECT_TRUE(status().contains(QLatin1String("111")));
    EXPECT_EQ(fixture::countRows(path, "mowa"), 2);
    // The fields start the next record: a save does not write them over the one added.
    EXPECT_EQ(w->CurrentID(), 0);
    EXPECT_EQ(find<QLabel>("lblRekord")->text(), QStringLiteral("00"));
    d->clear();
    button("btnWstaw")->click();
    EXPECT_TRUE(d->lastText().startsWith(QStringLiteral("Nie wczytano"))) << d->lastText().toStdString();
    EXPECT_EQ(fixture::readValue(path, "mowa", "muzyk1", 3).bytes, "raz.wav");
    // Remembered for the next run.
    w = std::make_unique<TFEdycja>();
    EXPECT_TRUE(action("mnuNastepnyNumer")->isChecked());
}

// The list "clicks" as it loses the focus: that brings no record into the fields. After
// Ctrl+D with the next number, from the list, the fields stay the next record's.
TEST_F(EditorMediaTest, TheListLosingTheFocusLoadsNothing)
{
    const std::string path = newUnlocked();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w.get()))
        GTEST_SKIP() << "no active window on this platform";
    action("mnuNastepnyNumer")->trigger();
    edit("edLp")->setText(QStringLiteral("001"));
    memo("memo1")->setPlainText(QStringLiteral("Kot"));
    auto *list = find<QWidget>("G1");
    list->setFocus();
    ASSERT_TRUE(list->hasFocus());
    QTest::keyClick(list, Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(fixture::countRows(path, "mowa"), 1);
    EXPECT_FALSE(list->hasFocus());
    EXPECT_EQ(edit("edLp")->text(), QStringLiteral("002"));
    EXPECT_TRUE(memo("memo1")->toPlainText().isEmpty());
    EXPECT_EQ(w->CurrentID(), 0);
    list->setFocus();
    edit("edLp")->setFocus();
    EXPECT_EQ(edit("edLp")->text(), QStringLiteral("002"));
    EXPECT_EQ(w->CurrentID(), 0);
}

// The line at the bottom says what to do next, in the two lines it keeps: what to type
// where on the first screen, how the lesson unlocks, that the starter record is only
// an example until the teacher's own record replaces it.
TEST_F(EditorMediaTest, TheWindowSaysHowTheLessonUnlocks)
{
    QLabel *line = find<QLabel>("lblPorada");
    const auto inTwoLines = [&] { return line->heightForWidth(line->width()) <= line->minimumHeight(); };
    EXPECT_TRUE(guidance().contains(QStringLiteral("Otwórz lekcję")));
    EXPECT_TRUE(guidance().contains(QStringLiteral("kod autora w zielonym polu u góry")));
    EXPECT_TRUE(guidance().contains(QStringLiteral("nazwy nagrań zamiast „edMuzyk1”, „edmuzyk2”")));
    EXPECT_TRUE(inTwoLines()) << guidance().toStdString();
    const std::string path = dir.filePath(QStringLiteral("lekcja/zerowa.db")).toStdString();
    QDir().mkpath(lessonFolder());
    d->pushSaveFile(QString::fromStdString(path));
    w->mnuNowaClick();
    ASSERT_TRUE(w->Locked());
    EXPECT_TRUE(guidance().contains(QStringLiteral("wyczyść pole „Wprowadź kod autora:”")));
    EXPECT_TRUE(inTwoLines()) << guidance().toStdString();
    const QString seedNote = QStringLiteral("Rekord 111 to tylko przykład – zniknie, gdy dodasz (Ctrl+D) pierwszy "
                                            "własny rekord.");
    edit("edautor")->setText(QString());
    EXPECT_TRUE(guidance().contains(QStringLiteral("„Zapis zmian”")));
    EXPECT_TRUE(guidance().endsWith(seedNote)) << guidance().toStdString();
    EXPECT_TRUE(inTwoLines()) << guidance().toStdString();
    edit("edautor")->setText(QStringLiteral("mojkod"));
    button("bitKoduj_autora")->click();
    EXPECT_EQ(guidance(), seedNote);
    EXPECT_TRUE(status().contains(QLatin1String("Zapisano kod autora")));
    w->OpenLessonFile(QString::fromStdString(path));
    ASSERT_TRUE(w->Locked());
    EXPECT_TRUE(guidance().contains(QStringLiteral("wpisz jej kod autora")));
    EXPECT_TRUE(inTwoLines()) << guidance().toStdString();
    edit("edautor")->setText(QStringLiteral("mojkod"));
    EXPECT_FALSE(w->Locked());
    EXPECT_EQ(guidance(), seedNote);
    // Once the teacher's own record is in, nothing is left to say.
    memo("memo1")->setPlainText(QStringLiteral("Kot"));
    button("bitDodaj")->click();
    EXPECT_TRUE(guidance().isEmpty()) << guidance().toStdString();
}

// ---------------------------------------------------------------- the next record's sounds

// After Ctrl+D the fields keep the record just added. „Nagraj mową brakujące” speaks
// anew every phrase whose sound is another record's (named for another lp, or made for
// other words), never overwriting that record's file; an add that would still take over
// the record before's sounds asks first, „Nie” by default.
TEST_F(EditorMediaTest, SpeakingTheMissingOnesNeverTakesTheRecordingsOfTheRecordBefore)
{
    const QByteArray oldPath = fakespeech::install(dir.filePath(QStringLiteral("bin")), true);
    struct Case {
        const char *what;
        const char *lp, *phrase1, *phrase2;   // typed for the next record
        const char *sound1, *sound2;          // the next record's sounds: "<lesson>_" + this
        bool asked;                           // Ctrl+D asks about the record before's sounds
    };
    const Case cases[] = {
        {"a new lp and new words", "002", "Pies je kość", "The dog eats a bone", "002_1.mp3", "002_2.mp3", false},
        {"the same lp, new words in phrase 1", "001", "Ryba pływa", "The cat drinks milk", "001_1_2.mp3",
         "001_2.mp3", true},
        {"a new lp, the same words", "005", "Kot pije mleko", "The cat drinks milk", "005_1.mp3", "005_2.mp3", false},
        {"nothing changed", "001", "Kot pije mleko", "The cat drinks milk", "001_1.mp3", "001_2.mp3", true},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("lekcja%1").arg(++n);
        const std::string path = (lessonFolder() + u'/' + name + QStringLiteral(".db")).toStdString();
        QDir().mkpath(lessonFolder());
        d->clear();
        d->pushSaveFile(QString::fromStdString(path));
        w->mnuNowaClick();
        edit("edautor")->setText(QString());
        ASSERT_FALSE(w->Locked());
        edit("edLp")->setText(QStringLiteral("001"));
        memo("memo1")->setPlainText(QStringLiteral("Kot pije mleko"));
        memo("Memo2")->setPlainText(QStringLiteral("The cat drinks milk"));
        action("mnuNagrajBrakujace")->trigger();
        button("bitDodaj")->click();
        ASSERT_EQ(d->lastText(), QStringLiteral("Rekord dodany do bazy. "));
        const QString first1 = lessonFolder() + u'/' + name + QStringLiteral("_001_1.mp3");
        const QString first2 = lessonFolder() + u'/' + name + QStringLiteral("_001_2.mp3");
        ASSERT_EQ(fakespeech::said(first1), QStringLiteral("Kot pije mleko"));

        edit("edLp")->setText(QString::fromUtf8(c.lp));
        memo("memo1")->setPlainText(QString::fromUtf8(c.phrase1));
        memo("Memo2")->setPlainText(QString::fromUtf8(c.phrase2));
        d->clear();
        action("mnuNagrajBrakujace")->trigger();
        EXPECT_TRUE(d->messages.empty()) << d->lastText().toStdString();
        EXPECT_EQ(edit("edMuzyk1")->text(), name + u'_' + QString::fromUtf8(c.sound1));
        EXPECT_EQ(edit("edmuzyk2")->text(), name + u'_' + QString::fromUtf8(c.sound2));
        EXPECT_EQ(fakespeech::said(lessonFolder() + u'/' + edit("edMuzyk1")->text()), QString::fromUtf8(c.phrase1));
        EXPECT_EQ(fakespeech::said(lessonFolder() + u'/' + edit("edmuzyk2")->text()), QString::fromUtf8(c.phrase2));
        // The first record's files say what they said.
        EXPECT_EQ(fakespeech::said(first1), QStringLiteral("Kot pije mleko"));
        EXPECT_EQ(fakespeech::said(first2), QStringLiteral("The cat drinks milk"));
        if (c.asked && std::string(c.what) == "nothing changed")
            EXPECT_TRUE(status().contains(QStringLiteral("ma już swój plik dźwiękowy"))) << status().toStdString();

        d->clear();
        d->pushAnswer(MsgResult::No);   // a question's default answer
        button("bitDodaj")->click();
        if (c.asked) {
            ASSERT_EQ(d->messages.size(), 1u);
            EXPECT_EQ(d->messages[0].buttons, platform::MsgButtons::YesNoDefaultNo);
            EXPECT_TRUE(d->lastText().contains(QStringLiteral("poprzedni rekord (Lp. „001”)"))) << d->lastText().toStdString();
            EXPECT_TRUE(d->lastText().contains(QStringLiteral("nagranie frazy 2"))) << d->lastText().toStdString();
            EXPECT_EQ(fixture::countRows(path, "mowa"), 1);
        } else {
            EXPECT_EQ(d->lastText(), QStringLiteral("Rekord dodany do bazy. "));
            ASSERT_EQ(fixture::countRows(path, "mowa"), 2);
            EXPECT_EQ(fixture::readValue(path, "mowa", "muzyk1", w->CurrentID()).bytes,
                      (name + u'_' + QString::fromUtf8(c.sound1)).toStdString());
        }
    }
    qputenv("PATH", oldPath);
}

// Without lame the recordings are WAV files, fifteen times larger: said once a session.
// Every file the editor writes beside the lesson is made under the lesson tool's
// unfinished name, which the next run removes should this one be cut short.
TEST_F(EditorMediaTest, WithoutLameWavIsSaidOnceAndEveryFileIsMadeUnderAnUnfinishedName)
{
    const QByteArray oldPath = fakespeech::install(dir.filePath(QStringLiteral("bin")), false);
    newUnlocked();
    QStringList synced;
    platform::setFileEventObserver([&](const platform::FileEvent &e) {
        if (e.kind == platform::FileEvent::Kind::SyncFile)
            synced << QFile::decodeName(QByteArray::fromStdString(e.path));
    });
    edit("edLp")->setText(QStringLiteral("001"));
    memo("memo1")->setPlainText(QStringLiteral("Kot"));
    memo("Memo2")->setPlainText(QStringLiteral("Cat"));
    button("bitPowiedz1")->click();
    EXPECT_EQ(edit("edMuzyk1")->text(), QStringLiteral("zerowa_001_1.wav"));
    EXPECT_TRUE(status().contains(QStringLiteral("jako WAV"))) << status().toStdString();
    EXPECT_TRUE(status().contains(QStringLiteral("zainstaluj pakiet lame"))) << status().toStdString();
    button("bitPowiedz2")->click();
    EXPECT_EQ(edit("edmuzyk2")->text(), QStringLiteral("zerowa_001_2.wav"));
    EXPECT_FALSE(status().contains(QStringLiteral("WAV"))) << "said once: " << status().toStdString();
    action("mnuKopiujZawsze")->trigger();
    writeFile(dir.filePath(QStringLiteral("nagrania/dom.wav")), QByteArray(300, 'd'));
    d->pushOpenFile(dir.filePath(QStringLiteral("nagrania/dom.wav")));
    button("bitmuzyk1")->click();
    EXPECT_EQ(edit("edMuzyk1")->text(), QStringLiteral("dom.wav"));
    platform::setFileEventObserver({});
    qputenv("PATH", oldPath);
    EXPECT_TRUE(d->messages.empty()) << d->lastText().toStdString();

    const QRegularExpression unfinished(QStringLiteral("^\\.(zerowa_001_1\\.wav|zerowa_001_2\\.wav|dom\\.wav)\\.%1-"
                                                       "[A-Za-z0-9]{6}\\.czesc$")
                                            .arg(::getpid()));
    QStringList made;
    for (const QString &file : synced)
        if (QFileInfo(file).absolutePath() == lessonFolder() && QFileInfo(file).fileName().startsWith(u'.')) {
            EXPECT_TRUE(unfinished.match(QFileInfo(file).fileName()).hasMatch()) << file.toStdString();
            made << unfinished.match(QFileInfo(file).fileName()).captured(1);
        }
    made.sort();
    EXPECT_EQ(made, (QStringList{QStringLiteral("dom.wav"), QStringLiteral("zerowa_001_1.wav"),
                                 QStringLiteral("zerowa_001_2.wav")}));
    EXPECT_TRUE(QDir(lessonFolder()).entryList({QStringLiteral(".*czesc")}, QDir::Hidden | QDir::Files).isEmpty());
    // The finished files have the rights of any new file, not a temporary file's.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    for (const char *name : {"zerowa_001_1.wav", "dom.wav"}) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(lessonFolder() + u'/' + QLatin1String(name)).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << name;
    }
}

// Every control the quick commands add has a name a screen reader says and a key or Tab stop.
TEST_F(EditorMediaTest, NewControlsAreNamedAndReachable)
{
    for (const char *name : {"edGlos1", "edGlos2", "bitPowiedz1", "bitPowiedz2", "bitNagraj1", "bitNagraj2",
                             "bitOdsluchaj1", "bitOdsluchaj2"}) {
        QWidget *c = find<QWidget>(name);
        ASSERT_TRUE(c);
        EXPECT_FALSE(c->accessibleName().isEmpty()) << name;
        EXPECT_TRUE(c->focusPolicy() & Qt::TabFocus) << name;
    }
    // New keys: none of the keys the editor already has.
    const QList<QKeySequence> old = {QKeySequence(Qt::Key_F2),          QKeySequence(Qt::CTRL | Qt::Key_P),
                                     QKeySequence(Qt::CTRL | Qt::Key_D), QKeySequence(Qt::CTRL | Qt::Key_Insert),
                                     QKeySequence(Qt::CTRL | Qt::Key_Delete), QKeySequence(Qt::CTRL | Qt::Key_F),
                                     QKeySequence(Qt::Key_F3),          QKeySequence(Qt::Key_F1)};
    for (const char *name : {"mnuWklejObraz", "mnuNagrajBrakujace"}) {
        EXPECT_FALSE(action(name)->shortcut().isEmpty());
        EXPECT_FALSE(old.contains(action(name)->shortcut())) << name;
    }
    EXPECT_EQ(action("mnuWklejObraz")->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    EXPECT_EQ(action("mnuNagrajBrakujace")->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
    QList<QKeySequence> all;
    for (QAction *a : w->findChildren<QAction *>())
        if (!a->shortcut().isEmpty()) {
            EXPECT_FALSE(all.contains(a->shortcut())) << a->text().toStdString();
            all << a->shortcut();
        }
}

// ---------------------------------------------------------------- a record in a few actions

namespace {

class SilentView : public viewer::IViewerView {
public:
    QStringList phrases;
    int listRow = 1;
    viewer::ViewerCore *core = nullptr;
    void ListLoaded(const std::shared_ptr<const lesson::ListRows> &) override {}
    void ListFailed() override { phrases << QStringLiteral("list failed"); }
    void LessonTitleChanged(const QString &) override {}
    void LessonNameChanged(const QString &) override {}
    void RowCounterChanged(const QString &) override {}
    void RowSelected(int row) override { listRow = row; }
    void RowScrolledIntoView(int) override {}
    int ListRow() const override { return listRow; }
    void SetListRow(int row) override
    {
        if (row == listRow)
            return;
        listRow = row;
        core->ListClick(row);
    }
    bool PictureLoaded(const std::string &jpeg) override { return !platform::decodeJpeg(QByteArray::fromStdString(jpeg)).isNull(); }
    void ShowPicture(bool) override {}
    void PresentPhrase(int window, const QString &text) override { phrases << QStringLiteral("%1 %2").arg(window).arg(text); }
    void HidePhrase(int) override {}
    void DisplayTimeChanged(int) override {}
};

} // namespace

// Lp, a pasted picture, two phrases spoken into files beside the lesson, added: every key
// press, click and message answered is counted (the letters of the texts are the content,
// not actions). Then the viewer's core plays the record and both its files.
TEST_F(EditorMediaTest, ARecordWithAPictureAndTwoRecordingsInAtMostEightActions)
{
    if (!canSpeak())
        GTEST_SKIP() << "espeak-ng is not installed";
    const std::string path = newUnlocked();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w.get()))
        GTEST_SKIP() << "no active window on this platform";
    QApplication::clipboard()->setImage(picture(120, 90));   // "Kopiuj obraz" in the browser
    int actions = 0;
    d->onMessage = [&](const RecordedMessage &) { ++actions; };   // each box answered
    const auto click = [&](QWidget *target) {
        ++actions;
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(5, 5));
    };
    const auto key = [&](Qt::Key k, Qt::KeyboardModifiers m) {
        ++actions;
        QTest::keyClick(QApplication::focusWidget(), k, m);
    };

    click(edit("edLp"));
    QTest::keyClicks(edit("edLp"), QStringLiteral("001"));
    key(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    click(memo("memo1")->viewport());
    QTest::keyClicks(memo("memo1"), QStringLiteral("Kot pije mleko"));
    click(memo("Memo2")->viewport());
    QTest::keyClicks(memo("Memo2"), QStringLiteral("The cat drinks milk"));
    key(Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    key(Qt::Key_D, Qt::ControlModifier);

    EXPECT_LE(actions, 8);
    ASSERT_EQ(d->lastText(), QStringLiteral("Rekord dodany do bazy. "));
    const std::int64_t id = w->CurrentID();
    const std::string sound1 = fixture::readValue(path, "mowa", "muzyk1", id).bytes;
    const std::string sound2 = fixture::readValue(path, "mowa", "muzyk2", id).bytes;
    EXPECT_EQ(QString::fromStdString(sound1).chopped(4), QStringLiteral("zerowa_001_1"));
    EXPECT_EQ(QString::fromStdString(sound2).chopped(4), QStringLiteral("zerowa_001_2"));
    EXPECT_EQ(fixture::readValue(path, "mowa", "werset1", id).bytes, "Kot pije mleko");

    // The viewer: the record with its picture, each phrase with its own file playing.
    fakeMedia->requireExistingFiles = true;
    fakeMedia->measureRealFiles = true;
    SilentView view;
    viewer::ViewerCore core(view);
    view.core = &core;
    core.SetDisplayTime(4);
    core.setLblSpin(QStringLiteral("4"));
    core.OpenChosen(QString::fromStdString(path));
    core.mnuPierwszyClick();   // lp 001 sorts before the seed's 111
    core.Timer22Timer();
    EXPECT_TRUE(view.phrases.contains(QStringLiteral("1 Kot pije mleko"))) << view.phrases.join('|').toStdString();
    EXPECT_TRUE(view.phrases.contains(QStringLiteral("2 The cat drinks milk"))) << view.phrases.join('|').toStdString();
    EXPECT_TRUE(fakeMedia->log.contains(QStringLiteral("play:") + lessonFolder() + u'/' + QString::fromStdString(sound1)));
    EXPECT_TRUE(fakeMedia->log.contains(QStringLiteral("play:") + lessonFolder() + u'/' + QString::fromStdString(sound2)));
    const auto pictureBytes = fixture::readValue(path, "mowa", "picture", id).bytes;
    EXPECT_EQ(platform::decodeJpeg(QByteArray::fromStdString(pictureBytes)).size(), QSize(120, 90));
}

} // namespace

// The teacher's guide tells the new way and lists the new keys.
TEST(EditorGuideQuickCommands, TellsTheNewWayAndItsKeys)
{
    QFile f(QStringLiteral(ORLIK_HELP_DIR "/Czeladnik.rtf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QTextDocument doc;
    QString error;
    ASSERT_TRUE(platform::loadRtf(doc, f.readAll(), &error)) << error.toStdString();
    const QString text = doc.toPlainText().simplified();
    for (const char *needle : {"Ctrl+Shift+V", "Ctrl+Shift+M", "„Wklej obraz”", "„Powiedz”", "„Nagraj”",
                               "„Odsłuchaj”", "„Kopiuj zawsze”", "„Następny numer po dodaniu”", "WebP"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(needle))) << needle;
    EXPECT_FALSE(text.contains(QStringLiteral("plik nie jest kopiowany")));
}

// What comes in from the clipboard: a photo fits 1920x1080 unless the teacher set
// otherwise, and image data nothing can read gets its reason, not "no picture".
TEST_F(EditorMediaTest, PastedPicturesFitTheDefaultBoxAndUnreadableDataIsNamed)
{
    newUnlocked();
    QApplication::clipboard()->setImage(picture(3000, 2000));
    action("mnuWklejObraz")->trigger();
    EXPECT_EQ(platform::decodeJpeg(w->Image1Bytes()).size(), QSize(1620, 1080));

    const QByteArray before = w->Image1Bytes();
    auto *mime = new QMimeData();
    mime->setData(QStringLiteral("image/png"), QByteArray("\x89PNG\r\n\x1A\n-zepsuty-", 18));
    QApplication::clipboard()->setMimeData(mime);
    action("mnuWklejObraz")->trigger();
    ASSERT_FALSE(d->messages.empty());
    EXPECT_FALSE(d->lastText().contains(QLatin1String("nie ma obrazu"))) << d->lastText().toStdString();
    EXPECT_TRUE(d->lastText().contains(QStringLiteral("nie nadaje się na obraz"))) << d->lastText().toStdString();
    EXPECT_EQ(w->Image1Bytes(), before);
}
