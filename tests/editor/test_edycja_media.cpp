// The editor's quick commands driven through the real window: pictures of any kind, from
// the clipboard and from a drop; sounds copied beside the lesson; speech and playback;
// the next lp after an add; the guidance on screen. A record made in a few actions then
// plays in the viewer's core.
#include "Edycja.h"

#include "FakeMediaPlayer.h"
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
    // On: the next free number of the same width (111 is the seed's), empty phrases and sounds.
    action("mnuNastepnyNumer")->trigger();
    ASSERT_TRUE(action("mnuNastepnyNumer")->isChecked());
    edit("edMuzyk1")->setText(QStringLiteral("raz.wav"));
    button("bitDodaj")->click();
    EXPECT_EQ(edit("edLp")->text(), QStringLiteral("112"));
    EXPECT_TRUE(memo("memo1")->toPlainText().isEmpty());
    EXPECT_TRUE(edit("edMuzyk1")->text().isEmpty());
    EXPECT_TRUE(status().contains(QLatin1String("112")));
    EXPECT_EQ(fixture::countRows(path, "mowa"), 3);
    // Remembered for the next run.
    w = std::make_unique<TFEdycja>();
    EXPECT_TRUE(action("mnuNastepnyNumer")->isChecked());
}

TEST_F(EditorMediaTest, TheWindowSaysHowTheLessonUnlocks)
{
    EXPECT_TRUE(guidance().contains(QStringLiteral("Otwórz lekcję")));
    const std::string path = dir.filePath(QStringLiteral("lekcja/zerowa.db")).toStdString();
    QDir().mkpath(lessonFolder());
    d->pushSaveFile(QString::fromStdString(path));
    w->mnuNowaClick();
    ASSERT_TRUE(w->Locked());
    EXPECT_TRUE(guidance().contains(QStringLiteral("wyczyść pole „Wprowadź kod autora:”")));
    edit("edautor")->setText(QString());
    EXPECT_TRUE(guidance().contains(QStringLiteral("„Zapis zmian”")));
    edit("edautor")->setText(QStringLiteral("mojkod"));
    button("bitKoduj_autora")->click();
    EXPECT_TRUE(guidance().isEmpty());
    EXPECT_TRUE(status().contains(QLatin1String("Zapisano kod autora")));
    w->OpenLessonFile(QString::fromStdString(path));
    ASSERT_TRUE(w->Locked());
    EXPECT_TRUE(guidance().contains(QStringLiteral("wpisz jej kod autora")));
    edit("edautor")->setText(QStringLiteral("mojkod"));
    EXPECT_FALSE(w->Locked());
    EXPECT_TRUE(guidance().isEmpty());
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
