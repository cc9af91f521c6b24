// The editor's window driven as a user drives it; lesson files checked through raw sqlite3.
#include "Edycja.h"
#include "DiskFaults.h"
#include "Guarded.h"
#include "StoreErrors.h"

#include "Fajny.h"
#include "Jpeg.h"
#include "PlaceholderJpeg.h"
#include "LessonCopy.h"
#include "LessonFixture.h"
#include "PhraseCipher.h"
#include "ProgramFolder.h"
#include "Rtf.h"
#include "ScriptedDialogs.h"
#include "ShortLockWait.h"
#include "SoundPath.h"
#include "asfind.h"
#include "multicrypt.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QStatusBar>
#include <QUrl>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTreeWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <random>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::MsgResult;

namespace {

std::string bytes(const QByteArray &a) { return std::string(a.constData(), size_t(a.size())); }

QByteArray makeJpeg(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return platform::encodeJpeg(img, 80);
}

// A picture of random pixels: its JPEG does not compress into a page or two.
QByteArray noisyJpeg(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    quint32 x = 12345;
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < w; ++i) {
            x = x * 1664525u + 1013904223u;
            img.setPixel(i, y, x >> 8);
        }
    return platform::encodeJpeg(img, 95);
}

// Runs a command with the real Qt dialogs. Every modal window it opens is handed to
// `answer` once, from the event loop of that window; `answer` must end the window
// through a queued call (a direct one would block this watcher inside the next box).
void withRealDialogs(const std::function<void()> &command, const std::function<void(QWidget *)> &answer)
{
    platform::setDialogs(nullptr);
    QTimer watcher;
    watcher.setInterval(10);
    int idle = 0;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QWidget *m = QApplication::activeModalWidget();
        if (!m)
            return;
        if (m->property("answered").toBool()) {
            if (++idle > 1000)   // a window nobody answers: give up rather than hang
                QTimer::singleShot(0, m, [m] { m->close(); });
            return;
        }
        idle = 0;
        m->setProperty("answered", true);
        answer(m);
    });
    watcher.start();
    command();
    watcher.stop();
}

// Presses one of a message box's buttons once its event loop runs.
void press(QMessageBox *box, QMessageBox::StandardButton which)
{
    QTimer::singleShot(0, box, [box, which] {
        if (QAbstractButton *b = box->button(which))
            b->click();
        else
            box->reject();
    });
}

void typeText(QWidget *w, const QString &text)
{
    for (QChar ch : text) {
        QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The editor's own preferences stay out of the user's real configuration.
        qputenv("XDG_CONFIG_HOME", (dir.path() + QStringLiteral("/config")).toLocal8Bit());
        programDir = dir.path() + QStringLiteral("/program");
        QDir().mkpath(programDir);
        platform::setProgramFolder(programDir);
        w = std::make_unique<TFEdycja>();
        w->show();
    }
    void TearDown() override
    {
        w.reset();
        platform::setModalHook({});
    }

    std::string lessonPath(const char *name = "lekcja.db") const
    {
        return (dir.path() + QLatin1Char('/') + QLatin1String(name)).toStdString();
    }
    void open(const std::string &path)
    {
        d->pushOpenFile(QString::fromStdString(path));
        w->mnuOpenClick();
    }
    // A new lesson made by the editor, opened and unlocked with the seed's empty code.
    std::string newUnlocked()
    {
        const std::string path = lessonPath("zerowa.db");
        d->pushSaveFile(QString::fromStdString(path));
        w->mnuNowaClick();
        edautor()->setText(QString());
        EXPECT_FALSE(w->Locked());
        return path;
    }
    // A lesson of plain records with lp 001..n, opened and unlocked.
    std::string lessonOf(int n)
    {
        fixture::RawLesson l;
        for (int i = 1; i <= n; ++i) {
            char lp[8];
            std::snprintf(lp, sizeof lp, "%03d", i);
            l.records.push_back({.lp = lp, .werset1 = "phrase " + std::to_string(i), .werset2 = "zwei"});
        }
        const std::string path = lessonPath();
        fixture::writeLesson(path, l);
        open(path);
        edautor()->setText(QString());
        return path;
    }
    void loadRow(int row)
    {
        G1()->FocusCell(2, row);
        w->mnuEdytujClick();
    }
    std::string raw(const std::string &path, const char *column, std::int64_t id)
    {
        return fixture::readValue(path, "mowa", column, id).bytes;
    }

    // The window's controls, found by their object names.
    template <class T> T *find(const char *name) const
    {
        T *c = w->findChild<T *>(QLatin1String(name));
        if (!c)
            ADD_FAILURE() << "no control " << name;
        return c;
    }
    TFajny *G1() const { return find<TFajny>("G1"); }
    QLabel *Image1() const { return find<QLabel>("Image1"); }
    QLabel *LabelCount() const { return find<QLabel>("LabelCount"); }
    QPlainTextEdit *Memo2() const { return find<QPlainTextEdit>("Memo2"); }
    QPushButton *bitDelete() const { return find<QPushButton>("bitDelete"); }
    QPushButton *bitDodaj() const { return find<QPushButton>("bitDodaj"); }
    QPushButton *bitKoduj1() const { return find<QPushButton>("bitKoduj1"); }
    QPushButton *bitKoduj2() const { return find<QPushButton>("bitKoduj2"); }
    QPushButton *bitMuzyk2() const { return find<QPushButton>("bitMuzyk2"); }
    QPushButton *bitPoprzedni() const { return find<QPushButton>("bitPoprzedni"); }
    QPushButton *bitRozkoduj1() const { return find<QPushButton>("bitRozkoduj1"); }
    QPushButton *bitRozkoduj2() const { return find<QPushButton>("bitRozkoduj2"); }
    QPushButton *bitmuzyk1() const { return find<QPushButton>("bitmuzyk1"); }
    QPushButton *btnFoto() const { return find<QPushButton>("btnFoto"); }
    QPushButton *btnUsuwa() const { return find<QPushButton>("btnUsuwa"); }
    QPushButton *btnWstaw() const { return find<QPushButton>("btnWstaw"); }
    QPushButton *btnZeruj() const { return find<QPushButton>("btnZeruj"); }
    QLineEdit *edID2() const { return find<QLineEdit>("edID2"); }
    QLineEdit *edLp() const { return find<QLineEdit>("edLp"); }
    QLineEdit *edMuzyk1() const { return find<QLineEdit>("edMuzyk1"); }
    QLineEdit *edSerial() const { return find<QLineEdit>("edSerial"); }
    QLineEdit *edZnak1() const { return find<QLineEdit>("edZnak1"); }
    QLineEdit *edZnak2() const { return find<QLineEdit>("edZnak2"); }
    QLineEdit *edautor() const { return find<QLineEdit>("edautor"); }
    QLineEdit *edkod1() const { return find<QLineEdit>("edkod1"); }
    QLineEdit *edkod2() const { return find<QLineEdit>("edkod2"); }
    QLineEdit *edlekcja() const { return find<QLineEdit>("edlekcja"); }
    QLineEdit *edmuzyk2() const { return find<QLineEdit>("edmuzyk2"); }
    QLabel *lblBaza() const { return find<QLabel>("lblBaza"); }
    QLabel *lblRekord() const { return find<QLabel>("lblRekord"); }
    QPlainTextEdit *memo1() const { return find<QPlainTextEdit>("memo1"); }
    QAction *mnuDodaj() const { return find<QAction>("mnuDodaj"); }
    QAction *mnuFind() const { return find<QAction>("mnuFind"); }
    QAction *mnuFind_Nast() const { return find<QAction>("mnuFind_Nast"); }
    QAction *mnuHelp() const { return find<QAction>("mnuHelp"); }
    QAction *mnuOpen() const { return find<QAction>("mnuOpen"); }
    QAction *mnuRegeneruj() const { return find<QAction>("mnuRegeneruj"); }
    QAction *mnuZapis_zmian() const { return find<QAction>("mnuZapis_zmian"); }
    QAction *mnuZniszcz() const { return find<QAction>("mnuZniszcz"); }

    QTemporaryDir dir;
    QString programDir;
    ScopedScriptedDialogs d;
    std::unique_ptr<TFEdycja> w;
};

// ---------------------------------------------------------------- window and files

TEST_F(EditorTest, WindowStartsLockedWithItsDefaults)
{
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Czeladnik wer.1.1"));
    // The designed 720 x 715, with the status bar's own room below it.
    EXPECT_EQ(w->width(), 720);
    EXPECT_GT(w->height(), 715);
    EXPECT_TRUE(w->Locked());
    EXPECT_FALSE(mnuDodaj()->isEnabled());
    EXPECT_FALSE(mnuRegeneruj()->isEnabled());
    EXPECT_EQ(edSerial()->text(), QString::fromUtf8(DefaultLessonKey()));
    EXPECT_EQ(edautor()->text(), QString::fromUtf8(editor::DefaultAuthorCode()));
    EXPECT_EQ(lblBaza()->text(), QStringLiteral("brak"));
    EXPECT_EQ(w->LastFolder(), programDir + QLatin1Char('/'));
    EXPECT_EQ(G1()->ColCount(), 9);
    EXPECT_EQ(G1()->ColWidths(1), 0);
    EXPECT_EQ(G1()->GridLineWidth(), 2);
    EXPECT_NE(w->windowType(), Qt::Tool);   // reachable from the task bar
    EXPECT_EQ(G1()->Cells(6, 0), QStringLiteral(" Plik dźwiękowy 2"));
    EXPECT_EQ(mnuZapis_zmian()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Insert));
    EXPECT_EQ(mnuZniszcz()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // Without a lesson an empty author code unlocks nothing.
    edautor()->setText(QString());
    EXPECT_TRUE(w->Locked());
    // Navigation and F2 on the empty list do nothing.
    w->mnuPierwszyClick();
    w->mnuOstatniClick();
    w->mnuEdytujClick();
    EXPECT_EQ(lblRekord()->text(), QStringLiteral("00"));
    EXPECT_TRUE(d->messages.empty());
}

TEST_F(EditorTest, NewLessonIsWrittenListedAndLocked)
{
    const std::string path = lessonPath("zerowa.db");
    d->pushSaveFile(QString::fromStdString(path));
    w->mnuNowaClick();
    ASSERT_EQ(d->fileRequests.size(), 1u);
    EXPECT_EQ(d->fileRequests[0].fileName, QStringLiteral("zerowa.db"));
    EXPECT_EQ(d->fileRequests[0].dir, programDir + QLatin1Char('/'));

    ASSERT_EQ(fixture::countRows(path, "mowa"), 1);
    EXPECT_EQ(raw(path, "lp", 1), "111");
    EXPECT_EQ(raw(path, "werset1", 1), "Fraza tekstu nr. 1");
    EXPECT_EQ(raw(path, "werset2", 1), "Fraza tekstu nr. 2");
    EXPECT_TRUE(fixture::readValue(path, "mowa", "muzyk1", 1).isNull());
    EXPECT_TRUE(fixture::readValue(path, "mowa", "picture", 1).isNull());
    EXPECT_EQ(fixture::readValue(path, "autor", "kod1", 1).bytes, "9F0AC61B3D");
    EXPECT_EQ(fixture::readValue(path, "autor", "kod2", 1).bytes, "A05F19C8");
    EXPECT_EQ(fixture::readValue(path, "autor", "lekcja", 1).bytes, "lekcja nr.001");

    // Opened at once: its seed record is listed, editing is locked.
    EXPECT_EQ(G1()->Cells(2, 1), QStringLiteral("111"));
    EXPECT_EQ(LabelCount()->text(), QStringLiteral("1"));
    EXPECT_EQ(lblBaza()->text(), QStringLiteral("zerowa.db"));
    EXPECT_EQ(edlekcja()->text(), QStringLiteral("lekcja nr.001"));
    EXPECT_TRUE(w->Locked());
    EXPECT_TRUE(mnuRegeneruj()->isEnabled());

    // "Sprawdź kod" shows the seed identity.
    edautor()->setText(QString());
    w->bitSprawdzenieClick();
    EXPECT_EQ(d->lastText(), QStringLiteral("9F0AC61B3DA05F19C8lekcja nr.001"));
}

TEST_F(EditorTest, NewLessonLeavesNothingOfThePreviousLessonToWrite)
{
    lessonOf(3);
    loadRow(1);
    memo1()->setPlainText(QStringLiteral("z poprzedniej lekcji"));
    const std::string path = lessonPath("zerowa.db");
    d->pushSaveFile(QString::fromStdString(path));
    w->mnuNowaClick();
    EXPECT_TRUE(w->Locked());
    EXPECT_EQ(w->CurrentID(), 0);
    EXPECT_EQ(LabelCount()->text(), QStringLiteral("1"));
    edautor()->setText(QString());
    d->clear();
    btnWstaw()->click();   // no record of the new lesson is loaded yet
    EXPECT_EQ(d->messages.size(), 1u);
    EXPECT_EQ(raw(path, "werset1", 1), "Fraza tekstu nr. 1");
}

TEST_F(EditorTest, NewLessonNeverOverwritesAFile)
{
    const std::string path = lessonPath("zerowa.db");
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a lesson");
    f.close();
    d->pushSaveFile(QString::fromStdString(path));
    w->mnuNowaClick();
    EXPECT_EQ(d->lastText(), QStringLiteral("Plik taki już istnieje - proszę podaj inną nazwę!"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("not a lesson"));
    EXPECT_FALSE(w->Session().IsOpen());
}

TEST_F(EditorTest, NewLessonNameWithoutExtensionGetsDb)
{
    d->pushSaveFile(dir.path() + QStringLiteral("/bez_rozszerzenia"));
    w->mnuNowaClick();
    EXPECT_EQ(fixture::countRows(lessonPath("bez_rozszerzenia.db"), "mowa"), 1);
    EXPECT_EQ(lblBaza()->text(), QStringLiteral("bez_rozszerzenia.db"));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/bez_rozszerzenia")));
    // The extension is added before the existence check, so that file is never touched.
    d->pushSaveFile(dir.path() + QStringLiteral("/bez_rozszerzenia"));
    w->mnuNowaClick();
    EXPECT_EQ(d->lastText(), QStringLiteral("Plik taki już istnieje - proszę podaj inną nazwę!"));
}

TEST_F(EditorTest, OpenListsInLpOrderAndSetsCaption)
{
    fixture::RawLesson l;
    for (const char *lp : {"2", "010", "1", "001"})
        l.records.push_back({.lp = lp, .werset1 = std::string("w") + lp});
    const std::string path = lessonPath();
    fixture::writeLesson(path, l);
    open(path);
    EXPECT_EQ(w->windowTitle(), QDir::toNativeSeparators(dir.path()));
    EXPECT_EQ(lblBaza()->text(), QStringLiteral("lekcja.db"));
    EXPECT_EQ(LabelCount()->text(), QStringLiteral("4"));
    const QStringList want{"001", "010", "1", "2"};
    for (int r = 1; r <= 4; ++r) {
        EXPECT_EQ(G1()->Cells(0, r), QString::number(r));
        EXPECT_EQ(G1()->Cells(2, r), want[r - 1]);
    }
    EXPECT_EQ(w->LastFileName(), QString::fromStdString(path));
    EXPECT_TRUE(d->messages.empty());
}

// The list shows the rows as read through the cell source the viewer's list uses, and a
// header click never reorders them: each edit puts its row where the session's order
// says, so a list filled by adds into an empty lesson takes no sort either.
TEST_F(EditorTest, ListShowsTheReadRowsAndKeepsTheSessionsOrder)
{
    fixture::RawLesson empty;
    const std::string path = lessonPath("pusta.db");
    fixture::writeLesson(path, empty);
    open(path);
    edautor()->setText(QString());
    ASSERT_FALSE(w->Locked());
    for (const char *lp : {"2", "1"}) {
        edLp()->setText(QString::fromLatin1(lp));
        bitDodaj()->click();
    }
    EXPECT_EQ(G1()->Cells(2, 1), QStringLiteral("1"));
    EXPECT_FALSE(G1()->SortOnClick());

    lessonOf(3);
    EXPECT_NE(G1()->CellSource(), nullptr);
    EXPECT_EQ(G1()->Cells(2, 3), QStringLiteral("003"));
    EXPECT_FALSE(G1()->SortOnClick());
}

TEST_F(EditorTest, LessonWithoutIdentityWarns)
{
    fixture::RawLesson l;
    l.identities.clear();
    l.records.push_back({.lp = "001"});
    const std::string path = lessonPath();
    fixture::writeLesson(path, l);
    open(path);
    EXPECT_EQ(d->lastText(), QStringLiteral("Błąd podczas odczytu bazy danych!"));
    EXPECT_EQ(d->messages.back().kind, platform::MsgKind::Warning);
}

TEST_F(EditorTest, EmptyOrRepairedLessonClearsListAndIdentity)
{
    // First a lesson with a known author code and records.
    const std::string first = lessonOf(2);
    edautor()->setText(QStringLiteral("Anna"));
    w->bitKoduj_autoraClick();

    // A lesson without records: the list empties and the lock tests its own identity.
    fixture::RawLesson empty;
    empty.identities[0].kod1 = EncryptIdentity(std::string(22, 'Q') + "Beata", IdentityKey());
    const std::string second = lessonPath("pusta.db");
    fixture::writeLesson(second, empty);
    open(second);
    EXPECT_TRUE(G1()->Cells(1, 1).isEmpty());
    EXPECT_EQ(LabelCount()->text(), QStringLiteral("0"));
    EXPECT_EQ(lblBaza()->text(), QStringLiteral("pusta.db"));
    edautor()->setText(QStringLiteral("Anna"));
    EXPECT_TRUE(w->Locked());
    edautor()->setText(QStringLiteral("Beata"));
    EXPECT_FALSE(w->Locked());

    // A lesson without mowa is repaired and listed empty.
    const std::string third = lessonPath("bez.db");
    fixture::rawExec(third, fixture::kCreateAutor);
    open(third);
    EXPECT_TRUE(fixture::query(third, "SELECT name FROM sqlite_master WHERE name='mowa'").size() == 1);
    EXPECT_TRUE(G1()->Cells(1, 1).isEmpty());
    EXPECT_TRUE(edkod1()->text().isEmpty());
}

TEST_F(EditorTest, RegenerateLoadsFirstRecordAndReports)
{
    const std::string path = newUnlocked();
    w->mnuRegenerujClick();
    EXPECT_EQ(d->lastText(), QStringLiteral("Plik bazowy  zerowa.db  został zregenerowany."));
    EXPECT_EQ(edLp()->text(), QStringLiteral("111"));
    EXPECT_EQ(w->CurrentID(), 1);
}

TEST_F(EditorTest, OpeningAFileThatIsNoLessonReportsAndKeepsWorking)
{
    const std::string good = lessonOf(2);
    const std::string bad = lessonPath("zly.db");
    QFile f(QString::fromStdString(bad));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    d->pushOpenFile(QString::fromStdString(bad));
    mnuOpen()->trigger();
    ASSERT_EQ(d->messages.size(), 1u);
    EXPECT_EQ(d->messages[0].kind, platform::MsgKind::Error);
    EXPECT_TRUE(G1()->Cells(1, 1).isEmpty());   // nothing of the previous lesson is left to act on
    EXPECT_TRUE(w->Locked());
    w->mnuPierwszyClick();
    EXPECT_EQ(w->CurrentID(), 0);
    open(good);
    EXPECT_EQ(LabelCount()->text(), QStringLiteral("2"));
}

TEST_F(EditorTest, RegenerateOfAnEmptyLessonStillReports)
{
    const std::string path = lessonPath("pusta.db");
    fixture::writeLesson(path, fixture::RawLesson{});
    open(path);
    mnuRegeneruj()->trigger();
    ASSERT_EQ(d->messages.size(), 1u);
    EXPECT_EQ(d->lastText(), QStringLiteral("Plik bazowy  pusta.db  został zregenerowany."));
}

// The menu's shortcuts reach their commands even while an edit field has the focus.
TEST_F(EditorTest, ShortcutsWinOverTheEditFields)
{
    const std::string path = lessonOf(2);
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w.get()))
        GTEST_SKIP() << "no active window on this platform";
    G1()->setFocus();
    G1()->FocusCell(2, 2);
    QTest::keyClick(G1(), Qt::Key_F2);
    EXPECT_EQ(w->CurrentID(), 2);
    memo1()->setFocus();
    memo1()->setPlainText(QStringLiteral("skrót"));
    d->pushAnswer(MsgResult::Yes);
    QTest::keyClick(memo1(), Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(raw(path, "werset1", 2), "skr\xF3t");
    d->pushAnswer(MsgResult::No);
    QTest::keyClick(memo1(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(d->lastText(), QStringLiteral("Zniszczyć rekord 2 (Lp. „002”)  jesteś tego pewny ?"));
    QTest::keyClick(edLp(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(fixture::countRows(path, "mowa"), 3);
}

TEST_F(EditorTest, DoubleQuoteArrivesAsApostrophe)
{
    newUnlocked();
    memo1()->clear();
    typeText(memo1(), QStringLiteral("a\"b"));
    EXPECT_EQ(memo1()->toPlainText(), QStringLiteral("a'b"));
    edLp()->clear();
    typeText(edLp(), QStringLiteral("\""));
    EXPECT_EQ(edLp()->text(), QStringLiteral("'"));
}

// ---------------------------------------------------------------- lock and identity

TEST_F(EditorTest, LockedWindowWritesNothing)
{
    const std::string path = lessonPath("zerowa.db");
    d->pushSaveFile(QString::fromStdString(path));
    w->mnuNowaClick();
    edautor()->setText(QStringLiteral("zły kod"));
    EXPECT_TRUE(w->Locked());
    EXPECT_FALSE(mnuDodaj()->isEnabled());
    EXPECT_FALSE(mnuZapis_zmian()->isEnabled());
    EXPECT_FALSE(mnuZniszcz()->isEnabled());
    bitDodaj()->click();
    btnWstaw()->click();
    bitDelete()->click();
    EXPECT_EQ(fixture::countRows(path, "mowa"), 1);
    EXPECT_TRUE(d->messages.empty());

    // Records can still be listed and loaded while locked.
    loadRow(1);
    EXPECT_EQ(edLp()->text(), QStringLiteral("111"));

    // The seed identity opens for an empty code; a later mismatch does not lock again.
    edautor()->setText(QString());
    EXPECT_FALSE(w->Locked());
    EXPECT_TRUE(mnuDodaj()->isEnabled());
    edautor()->setText(QStringLiteral("cokolwiek"));
    EXPECT_FALSE(w->Locked());
}

TEST_F(EditorTest, SavedAuthorCodeUnlocksOnlyItself)
{
    const std::string path = newUnlocked();
    edautor()->setText(QStringLiteral("Mistrz Jan"));
    edlekcja()->setText(QStringLiteral("Lekcja żółw"));
    w->bitKoduj_autoraClick();
    EXPECT_TRUE(d->messages.empty());

    const std::string kod1 = fixture::readValue(path, "autor", "kod1", 1).bytes;
    const std::string kod2 = fixture::readValue(path, "autor", "kod2", 1).bytes;
    ASSERT_EQ(kod1.size(), 3u * (22 + 10));
    EXPECT_EQ(kod2, std::string(kod1.rbegin(), kod1.rend()));
    const std::string plain = DecryptIdentity(kod1, IdentityKey());
    for (int i = 0; i < 22; ++i)
        EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(plain[i]))) << plain;
    EXPECT_EQ(plain.substr(22), "Mistrz Jan");
    EXPECT_EQ(fixture::readValue(path, "autor", "lekcja", 1).bytes, "Lekcja \xBF\xF3\xB3w");

    // A second save of the same code gives another kod1.
    w->bitKoduj_autoraClick();
    EXPECT_NE(fixture::readValue(path, "autor", "kod1", 1).bytes, kod1);

    open(path);
    EXPECT_TRUE(w->Locked());
    EXPECT_EQ(edautor()->text(), QString::fromUtf8(editor::DefaultAuthorCode()));
    for (const char *wrong : {"", "mistrz jan", "MISTRZ JAN", "Mistrz Ja", "Mistrz Jan "}) {
        edautor()->setText(QString::fromUtf8(wrong));
        EXPECT_TRUE(w->Locked()) << wrong;
    }
    edautor()->setText(QStringLiteral("Mistrz Jan"));
    EXPECT_FALSE(w->Locked());
    EXPECT_EQ(edlekcja()->text(), QStringLiteral("Lekcja żółw"));
}

// ---------------------------------------------------------------- add, save, delete

TEST_F(EditorTest, AddWithoutPictureStoresThePlaceholder)
{
    const std::string path = newUnlocked();
    ASSERT_EQ(platform::PlaceholderJpeg().size(), 632);
    EXPECT_EQ(platform::jpegSize(platform::PlaceholderJpeg()), QSize(3, 3));
    edLp()->setText(QStringLiteral("005"));
    memo1()->setPlainText(QStringLiteral("Ala"));
    Memo2()->setPlainText(QStringLiteral("Ola"));
    edMuzyk1()->setText(QStringLiteral("a.wav"));
    edmuzyk2()->setText(QStringLiteral("b.wav"));
    bitDodaj()->click();
    EXPECT_EQ(d->lastText(), QStringLiteral("Rekord dodany do bazy. "));
    // The new lesson's example record gave way to the first record of the teacher's own.
    ASSERT_EQ(fixture::countRows(path, "mowa"), 1);
    const std::int64_t id = w->CurrentID();
    EXPECT_EQ(id, 2);
    const auto pic = fixture::readValue(path, "mowa", "picture", id);
    EXPECT_TRUE(pic.isBlob());
    EXPECT_EQ(pic.bytes, bytes(platform::PlaceholderJpeg()));
    EXPECT_EQ(raw(path, "lp", id), "005");
    EXPECT_EQ(raw(path, "muzyk2", id), "b.wav");
    // The fields stay for the next similar record; the list shows the new one, marked.
    EXPECT_EQ(memo1()->toPlainText(), QStringLiteral("Ala"));
    EXPECT_EQ(G1()->Cells(2, 1), QStringLiteral("005"));
    EXPECT_EQ(LabelCount()->text(), QStringLiteral("1"));
    EXPECT_EQ(lblRekord()->text(), QStringLiteral("1"));
    // No temporary file beside the program.
    EXPECT_TRUE(QDir(programDir).entryList(QDir::Files).isEmpty());

    // Loading it shows the placeholder.
    loadRow(1);
    EXPECT_EQ(w->Image1Bytes(), platform::PlaceholderJpeg());
    EXPECT_EQ(Image1()->size(), QSize(3, 3));
}

// A photo larger than the picture box is shown whole, shrunk with its shape kept; one
// that fits is shown as it is. The bytes a save writes are the picture's own.
TEST_F(EditorTest, APictureIsShownWholeInItsBox)
{
    newUnlocked();
    const QSize room = find<QScrollArea>("ScrollBox1")->maximumViewportSize();
    const struct {
        QSize picture, shown;
    } cases[] = {
        {{40, 30}, {40, 30}},
        {{1600, 900}, QSize(1600, 900).scaled(room, Qt::KeepAspectRatio)},
        {{300, 1000}, QSize(300, 1000).scaled(room, Qt::KeepAspectRatio)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.picture.width()) + "x" + std::to_string(c.picture.height()));
        const QByteArray jpeg = makeJpeg(c.picture.width(), c.picture.height(), Qt::blue);
        const QString file = dir.path() + QStringLiteral("/obraz.jpg");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(jpeg);
        f.close();
        d->pushOpenFile(file);
        btnFoto()->click();
        EXPECT_EQ(Image1()->size(), c.shown);
        EXPECT_EQ(w->Image1Bytes(), jpeg);
    }
}

TEST_F(EditorTest, AddAndSaveWithAChosenPictureStoreItsBytes)
{
    const std::string path = newUnlocked();
    const QByteArray jpeg = makeJpeg(40, 30, Qt::red);
    const QString file = dir.path() + QStringLiteral("/zdjęcie.jpg");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(jpeg);
    f.close();
    d->pushOpenFile(file);
    btnFoto()->click();
    ASSERT_EQ(d->fileRequests.back().dir, QString::fromStdString(path));   // the lesson's path is offered
    EXPECT_EQ(Image1()->size(), QSize(40, 30));
    bitDodaj()->click();
    const std::int64_t id = w->CurrentID();
    EXPECT_EQ(fixture::readValue(path, "mowa", "picture", id).bytes, bytes(jpeg));

    // Saving a record whose picture came from the lesson writes the same bytes back.
    loadRow(1);   // the new record's empty lp sorts before the seed's "111"
    ASSERT_EQ(w->CurrentID(), id);
    memo1()->setPlainText(QStringLiteral("inna"));
    d->pushAnswer(MsgResult::Yes);
    btnWstaw()->click();
    EXPECT_EQ(raw(path, "werset1", id), "inna");
    EXPECT_EQ(fixture::readValue(path, "mowa", "picture", id).bytes, bytes(jpeg));
}

TEST_F(EditorTest, FotoRefusesWhatIsNotAJpeg)
{
    newUnlocked();
    d->pushAnswer(MsgResult::Yes);
    w->btnUsuwaClick();   // the placeholder shown
    const QByteArray before = w->Image1Bytes();
    struct Case { const char *name; QByteArray content; };
    QByteArray damaged("\xFF\xD8\xFF\xE0garbage", 11);
    const Case cases[] = {{"tekst.jpg", QByteArray("just text")},
                          {"uszkodzony.jpg", damaged},
                          {"pusty.jpg", QByteArray()}};
    for (const Case &c : cases) {
        const QString file = dir.path() + QLatin1Char('/') + QLatin1String(c.name);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        f.close();
        d->clear();
        d->pushOpenFile(file);
        btnFoto()->click();
        ASSERT_EQ(d->messages.size(), 1u) << c.name;
        EXPECT_EQ(d->messages[0].kind, platform::MsgKind::Error);
        EXPECT_EQ(w->Image1Bytes(), before) << c.name;
    }
    // Cancel of the file dialog changes nothing either.
    d->clear();
    btnFoto()->click();
    EXPECT_TRUE(d->messages.empty());
    EXPECT_EQ(w->Image1Bytes(), before);
}

TEST_F(EditorTest, UsunAsksAndPutsThePlaceholder)
{
    const std::string path = newUnlocked();
    loadRow(1);
    EXPECT_TRUE(w->Image1Empty());   // the seed has no picture
    d->pushAnswer(MsgResult::No);   // „Nie”, the default, keeps the picture
    btnUsuwa()->click();
    EXPECT_EQ(d->lastText(), QStringLiteral("Usunąć to zdjęcie z bazy?"));
    EXPECT_EQ(d->messages.back().buttons, platform::MsgButtons::YesNoDefaultNo);
    EXPECT_TRUE(w->Image1Empty());
    d->pushAnswer(MsgResult::Yes);
    btnUsuwa()->click();
    EXPECT_EQ(w->Image1Bytes(), platform::PlaceholderJpeg());
    d->pushAnswer(MsgResult::Yes);
    btnWstaw()->click();
    EXPECT_EQ(fixture::readValue(path, "mowa", "picture", 1).bytes, bytes(platform::PlaceholderJpeg()));
}

TEST_F(EditorTest, SoundButtonsPutTheBareFileName)
{
    newUnlocked();
    d->pushOpenFile(QStringLiteral("/gdzieś/daleko/Głos 1.WAV"));
    bitmuzyk1()->click();
    EXPECT_EQ(edMuzyk1()->text(), QStringLiteral("Głos 1.WAV"));
    d->pushOpenFile(QStringLiteral("/x/y.mp3"));
    bitMuzyk2()->click();
    EXPECT_EQ(edmuzyk2()->text(), QStringLiteral("y.mp3"));
    bitMuzyk2()->click();   // cancelled
    EXPECT_EQ(edmuzyk2()->text(), QStringLiteral("y.mp3"));
}

TEST_F(EditorTest, SaveAsksAndNoWritesNothing)
{
    const std::string path = lessonOf(3);
    loadRow(2);
    EXPECT_EQ(w->CurrentID(), 2);
    memo1()->setPlainText(QStringLiteral("nowa"));
    d->pushAnswer(MsgResult::No);
    w->mnuZapis_zmianClick();
    EXPECT_EQ(d->lastText(), QStringLiteral("Wstawić do tego rekordu nowe dane?"));
    // A save overwrites the record: Enter answers „Nie”.
    EXPECT_EQ(d->messages.back().buttons, platform::MsgButtons::YesNoDefaultNo);
    EXPECT_EQ(raw(path, "werset1", 2), "phrase 2");
    EXPECT_TRUE(fixture::readValue(path, "mowa", "picture", 2).isNull());

    d->pushAnswer(MsgResult::Yes);
    w->mnuZapis_zmianClick();
    EXPECT_EQ(raw(path, "werset1", 2), "nowa");
    EXPECT_EQ(fixture::readValue(path, "mowa", "picture", 2).bytes, bytes(platform::PlaceholderJpeg()));
    EXPECT_EQ(G1()->Cells(3, 2), QStringLiteral("nowa"));
    EXPECT_EQ(raw(path, "werset1", 1), "phrase 1");
}

TEST_F(EditorTest, DeleteAsksAboutTheRecordItDeletes)
{
    const std::string path = lessonOf(4);
    loadRow(1);
    // A click on row 2 brings its record into the fields: the question is about the
    // record shown, and „Nie” is its default.
    G1()->FocusCell(2, 2);
    EXPECT_EQ(lblRekord()->text(), QStringLiteral("2"));
    EXPECT_EQ(w->CurrentID(), 2);
    EXPECT_EQ(memo1()->toPlainText(), QStringLiteral("phrase 2"));
    EXPECT_TRUE(d->messages.empty());

    for (MsgResult answer : {MsgResult::No, MsgResult::Cancel}) {
        d->pushAnswer(answer);
        bitDelete()->click();
        EXPECT_EQ(d->lastText(), QStringLiteral("Zniszczyć rekord 2 (Lp. „002”)  jesteś tego pewny ?"));
        EXPECT_EQ(d->messages.back().buttons, platform::MsgButtons::YesNoCancelDefaultNo);
        EXPECT_EQ(fixture::countRows(path, "mowa"), 4);
        EXPECT_EQ(LabelCount()->text(), QStringLiteral("4"));
        EXPECT_EQ(lblRekord()->text(), QStringLiteral("2"));
    }
    d->pushAnswer(MsgResult::Yes);
    bitDelete()->click();
    EXPECT_EQ(fixture::countRows(path, "mowa"), 3);
    EXPECT_TRUE(fixture::query(path, "SELECT ID FROM mowa WHERE ID=2").empty());
    EXPECT_EQ(LabelCount()->text(), QStringLiteral("3"));
    EXPECT_EQ(G1()->Cells(2, 2), QStringLiteral("003"));
    // The record that took its row is in the fields and marked: a later save writes
    // the record shown, and no other.
    EXPECT_EQ(w->CurrentID(), 3);
    EXPECT_EQ(memo1()->toPlainText(), QStringLiteral("phrase 3"));
    EXPECT_EQ(lblRekord()->text(), QStringLiteral("2"));
    EXPECT_EQ(G1()->Row(), 2);
    memo1()->setPlainText(QStringLiteral("trzecia"));
    d->pushAnswer(MsgResult::Yes);
    w->mnuZapis_zmianClick();
    EXPECT_EQ(raw(path, "werset1", 3), "trzecia");
    EXPECT_EQ(raw(path, "werset1", 4), "phrase 4");
    EXPECT_EQ(fixture::countRows(path, "mowa"), 3);
}

// The marked row, "Aktualny rekord" and the record in the fields are one: a click loads
// its row's record (asking first, „Nie” by default, when the fields hold edits), and
// after a save or a delete the mark is on the record in the fields, wherever its lp
// has moved it.
TEST_F(EditorTest, SaveAndDeleteMarkTheRecordInTheFields)
{
    const std::string path = lessonOf(4);
    auto marked = [&] {
        return std::make_pair(lblRekord()->text(), G1()->Cells(1, G1()->Row()));
    };
    loadRow(2);
    d->pushAnswer(MsgResult::Yes);
    w->mnuZapis_zmianClick();
    EXPECT_EQ(marked(), std::make_pair(QStringLiteral("2"), QStringLiteral("2")));
    EXPECT_EQ(G1()->Selection().Top, 2);

    // A new lp moves the record to the end of the list: the mark follows it.
    edLp()->setText(QStringLiteral("zz"));
    d->pushAnswer(MsgResult::Yes);
    w->mnuZapis_zmianClick();
    EXPECT_EQ(G1()->Cells(2, 4), QStringLiteral("zz"));
    EXPECT_EQ(marked(), std::make_pair(QStringLiteral("4"), QStringLiteral("2")));

    // A click on another row while an edit is unsaved: asked; „Nie” keeps the edit and
    // the mark on its record.
    memo1()->setPlainText(QStringLiteral("niezapisana"));
    d->clear();
    d->pushAnswer(MsgResult::No);
    G1()->FocusCell(2, 1);
    ASSERT_EQ(d->messages.size(), 1u);
    EXPECT_TRUE(d->lastText().contains(QStringLiteral("Porzucić je i wczytać rekord 1 (Lp. „001”)")))
        << d->lastText().toStdString();
    EXPECT_EQ(d->messages.back().buttons, platform::MsgButtons::YesNoDefaultNo);
    EXPECT_EQ(marked(), std::make_pair(QStringLiteral("4"), QStringLiteral("2")));
    EXPECT_EQ(memo1()->toPlainText(), QStringLiteral("niezapisana"));
    EXPECT_EQ(w->CurrentID(), 2);

    d->pushAnswer(MsgResult::Yes);
    w->mnuZniszczClick();
    EXPECT_EQ(d->lastText(), QStringLiteral("Zniszczyć rekord 4 (Lp. „zz”)  jesteś tego pewny ?"));
    EXPECT_TRUE(fixture::query(path, "SELECT ID FROM mowa WHERE ID=2").empty());
    EXPECT_EQ(fixture::countRows(path, "mowa"), 3);
    // The last row went: the new last record is in the fields and marked.
    EXPECT_EQ(marked(), std::make_pair(QStringLiteral("3"), QStringLiteral("4")));
    EXPECT_EQ(w->CurrentID(), 4);
    EXPECT_EQ(edLp()->text(), QStringLiteral("004"));

    // „Tak” drops the edit and loads the row clicked.
    memo1()->setPlainText(QStringLiteral("porzucona"));
    d->pushAnswer(MsgResult::Yes);
    G1()->FocusCell(2, 1);
    EXPECT_EQ(w->CurrentID(), 1);
    EXPECT_EQ(memo1()->toPlainText(), QStringLiteral("phrase 1"));
    EXPECT_EQ(marked(), std::make_pair(QStringLiteral("1"), QStringLiteral("1")));
    EXPECT_EQ(raw(path, "werset1", 4), "phrase 4");
}

// Deleting the last record leaves an empty list, not a reading error.
TEST_F(EditorTest, DeletingTheLastRecordEmptiesTheList)
{
    const std::string path = lessonOf(1);
    loadRow(1);
    d->pushAnswer(MsgResult::Yes);
    bitDelete()->click();
    EXPECT_EQ(fixture::countRows(path, "mowa"), 0);
    ASSERT_EQ(d->messages.size(), 1u) << d->lastText().toStdString();   // only the question
    EXPECT_EQ(LabelCount()->text(), QStringLiteral("0"));
    EXPECT_TRUE(G1()->Cells(1, 1).isEmpty());
    EXPECT_EQ(lblRekord()->text(), QStringLiteral("00"));
    EXPECT_FALSE(edID2()->text().isEmpty());   // the identity can still be saved
    w->mnuNastepnyClick();
    w->mnuEdytujClick();
    EXPECT_EQ(w->CurrentID(), 0);
    bitDodaj()->click();
    EXPECT_EQ(d->lastText(), QStringLiteral("Rekord dodany do bazy. "));
    EXPECT_EQ(LabelCount()->text(), QStringLiteral("1"));
    EXPECT_EQ(G1()->Cells(2, 1), QStringLiteral("001"));
}

TEST_F(EditorTest, ClearPutsSpacesAndAddStoresThem)
{
    const std::string path = lessonOf(1);
    loadRow(1);
    btnZeruj()->click();
    for (QString t : {memo1()->toPlainText(), Memo2()->toPlainText(), edMuzyk1()->text(),
                      edmuzyk2()->text(), edZnak1()->text(), edZnak2()->text()})
        EXPECT_EQ(t, QStringLiteral(" "));
    EXPECT_EQ(edLp()->text(), QStringLiteral("001"));
    EXPECT_EQ(w->Image1Bytes(), platform::PlaceholderJpeg());
    w->mnuDodajClick();
    const std::int64_t id = w->CurrentID();
    for (const char *col : {"werset1", "werset2", "muzyk1", "muzyk2", "znak1", "znak2"})
        EXPECT_EQ(raw(path, col, id), " ") << col;
    EXPECT_EQ(fixture::readValue(path, "mowa", "picture", id).bytes, bytes(platform::PlaceholderJpeg()));
}

TEST_F(EditorTest, NavigationStopsAtTheEnds)
{
    lessonOf(3);
    w->mnuPierwszyClick();
    EXPECT_EQ(lblRekord()->text(), QStringLiteral("1"));
    EXPECT_EQ(edLp()->text(), QStringLiteral("001"));
    w->mnuPoprzedniClick();
    EXPECT_EQ(edLp()->text(), QStringLiteral("001"));
    w->mnuNastepnyClick();
    EXPECT_EQ(edLp()->text(), QStringLiteral("002"));
    EXPECT_EQ(w->CurrentID(), 2);
    w->mnuOstatniClick();
    EXPECT_EQ(lblRekord()->text(), QStringLiteral("3"));
    EXPECT_EQ(edLp()->text(), QStringLiteral("003"));
    w->mnuNastepnyClick();
    EXPECT_EQ(lblRekord()->text(), QStringLiteral("3"));
    EXPECT_EQ(w->CurrentID(), 3);
    bitPoprzedni()->click();
    EXPECT_EQ(edLp()->text(), QStringLiteral("002"));
    EXPECT_TRUE(d->messages.empty());
}

// A statement that fails inside the add's transaction leaves the lesson usable.
TEST_F(EditorTest, FailedAddRollsBackAndNextAddWorks)
{
    const fixture::ShortLockWait shortWait;
    const std::string path = lessonOf(1);
    {
        fixture::RawLock lock(path);
        bitDodaj()->click();
        ASSERT_EQ(d->messages.size(), 1u);
        EXPECT_EQ(d->messages[0].kind, platform::MsgKind::Error);
        EXPECT_TRUE(d->messages[0].text.startsWith(
            QString::fromUtf8(lesson::StoreFailureSentence(lesson::StoreFailure::Busy))))
            << d->messages[0].text.toStdString();
    }
    EXPECT_EQ(fixture::countRows(path, "mowa"), 1);
    ASSERT_FALSE(w->Session().Database().InTransaction());
    d->clear();
    bitDodaj()->click();
    EXPECT_EQ(d->lastText(), QStringLiteral("Rekord dodany do bazy. "));
    EXPECT_EQ(fixture::countRows(path, "mowa"), 2);
    d->pushAnswer(MsgResult::Yes);
    btnWstaw()->click();
    EXPECT_EQ(d->messages.size(), 2u);
}

// ---------------------------------------------------------------- encoding and text

TEST_F(EditorTest, EncodeAndDecodeRoundTrip)
{
    const std::string path = newUnlocked();
    loadRow(1);
    EXPECT_TRUE(bitKoduj1()->isEnabled());   // a plain phrase
    EXPECT_FALSE(bitRozkoduj1()->isEnabled());
    memo1()->setPlainText(QStringLiteral("Zażółć\ngęślą"));
    edMuzyk1()->clear();
    bitKoduj1()->click();
    const QString enc = memo1()->toPlainText();
    EXPECT_EQ(enc.size(), 2 + 2 * 13);   // CR LF counts as two bytes
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]+$")).match(enc).hasMatch()) << enc.toStdString();
    EXPECT_EQ(PhraseCipher("D", edMuzyk1()->text().toStdString(), DefaultLessonKey()), "brak");
    EXPECT_EQ(edZnak1()->text(), QStringLiteral("Zak"));
    EXPECT_FALSE(bitKoduj1()->isEnabled());
    EXPECT_TRUE(bitRozkoduj1()->isEnabled());

    d->pushAnswer(MsgResult::Yes);
    w->mnuZapis_zmianClick();
    EXPECT_EQ(raw(path, "znak1", 1), "Zak");
    EXPECT_EQ(PhraseCipher("D", raw(path, "werset1", 1), DefaultLessonKey()), "Za\xBF\xF3\xB3\xE6\r\ng\xEA\x9Cl\xB9");

    // Reloading probes the phrase as encoded; decoding restores both texts.
    loadRow(1);
    EXPECT_FALSE(bitKoduj1()->isEnabled());
    EXPECT_TRUE(bitRozkoduj1()->isEnabled());
    bitRozkoduj1()->click();
    EXPECT_EQ(memo1()->toPlainText(), QStringLiteral("Zażółć\ngęślą"));
    EXPECT_EQ(edMuzyk1()->text(), QStringLiteral("brak"));
    EXPECT_EQ(edZnak1()->text(), QStringLiteral("Nie"));
    EXPECT_TRUE(bitKoduj1()->isEnabled());

    // Phrase 2 alike, with a sound name kept.
    Memo2()->setPlainText(QStringLiteral("two"));
    edmuzyk2()->setText(QStringLiteral("b.wav"));
    bitKoduj2()->click();
    EXPECT_EQ(edZnak2()->text(), QStringLiteral("Zak"));
    bitRozkoduj2()->click();
    EXPECT_EQ(Memo2()->toPlainText(), QStringLiteral("two"));
    EXPECT_EQ(edmuzyk2()->text(), QStringLiteral("b.wav"));

    // A sound chosen after encoding is plain: decoding keeps it and finishes, so that
    // encoding takes both texts again.
    bitKoduj2()->click();
    d->pushOpenFile(QStringLiteral("/x/nowy.wav"));
    bitMuzyk2()->click();
    d->clear();
    bitRozkoduj2()->click();
    EXPECT_TRUE(d->messages.empty());
    EXPECT_EQ(Memo2()->toPlainText(), QStringLiteral("two"));
    EXPECT_EQ(edmuzyk2()->text(), QStringLiteral("nowy.wav"));
    EXPECT_EQ(edZnak2()->text(), QStringLiteral("Nie"));
    EXPECT_TRUE(bitKoduj2()->isEnabled());
    EXPECT_FALSE(bitRozkoduj2()->isEnabled());
    bitKoduj2()->click();
    EXPECT_EQ(PhraseCipher("D", edmuzyk2()->text().toStdString(), DefaultLessonKey()), "nowy.wav");

    // Empty phrase: nothing happens.
    memo1()->clear();
    edMuzyk1()->setText(QStringLiteral("x.wav"));
    bitKoduj1()->click();
    EXPECT_EQ(edMuzyk1()->text(), QStringLiteral("x.wav"));

    // Decoding a plain text is an error and changes nothing.
    d->clear();
    memo1()->setPlainText(QStringLiteral("plain"));
    bitRozkoduj1()->setEnabled(true);
    bitRozkoduj1()->click();
    EXPECT_EQ(d->messages.size(), 1u);
    EXPECT_EQ(memo1()->toPlainText(), QStringLiteral("plain"));
}

TEST_F(EditorTest, TrialDecodingChoosesTheButtons)
{
    fixture::RawLesson l;
    l.records.push_back({.lp = "001", .werset1 = "Fraza tekstu nr. 1",
                         .werset2 = PhraseCipher("E", "secret", "innyklucz")});
    l.records.push_back({.lp = "002", .werset1 = PhraseCipher("E", "x", DefaultLessonKey()), .werset2 = ""});
    const std::string path = lessonPath();
    fixture::writeLesson(path, l);
    open(path);
    edautor()->setText(QString());
    loadRow(1);
    EXPECT_TRUE(bitKoduj1()->isEnabled());
    EXPECT_FALSE(bitRozkoduj1()->isEnabled());
    EXPECT_FALSE(bitKoduj2()->isEnabled());   // encoded with any key
    EXPECT_TRUE(bitRozkoduj2()->isEnabled());
    loadRow(2);
    EXPECT_FALSE(bitKoduj1()->isEnabled());
    EXPECT_TRUE(bitKoduj2()->isEnabled());   // an empty phrase counts as plain
    EXPECT_FALSE(bitRozkoduj2()->isEnabled());
    EXPECT_TRUE(d->messages.empty());
}

TEST_F(EditorTest, PolishTextTravelsByteForByte)
{
    fixture::RawLesson l;
    const std::string polish = std::string("Za") + fixture::kPolishLetters + "\r\nx";
    l.records.push_back({.lp = "001", .werset1 = polish, .werset2 = "\xA3\xF3" "d\x9F",
                         .muzyk1 = "g\xB3os.wav"});
    const std::string path = lessonPath();
    fixture::writeLesson(path, l);
    open(path);
    edautor()->setText(QString());
    loadRow(1);
    EXPECT_EQ(memo1()->toPlainText(), QStringLiteral("Zaąćęłńóśźż\nx"));
    EXPECT_EQ(Memo2()->toPlainText(), QStringLiteral("Łódź"));
    EXPECT_EQ(edMuzyk1()->text(), QStringLiteral("głos.wav"));
    EXPECT_EQ(G1()->Cells(3, 1), QStringLiteral("Zaąćęłńóśźż\r\nx"));

    // Saved unchanged: the same bytes go back.
    d->pushAnswer(MsgResult::Yes);
    w->mnuZapis_zmianClick();
    EXPECT_EQ(raw(path, "werset1", 1), polish);
    EXPECT_EQ(raw(path, "muzyk1", 1), "g\xB3os.wav");
    EXPECT_TRUE(fixture::readValue(path, "mowa", "werset1", 1).isText());

    // Typed Polish letters are stored as Windows-1250 bytes (the sound of the record
    // before goes along, as answered).
    Memo2()->clear();
    typeText(Memo2(), QStringLiteral("ĄĆĘŁŃÓŚŹŻ"));
    d->pushAnswer(MsgResult::Yes);
    w->mnuDodajClick();
    EXPECT_EQ(raw(path, "werset2", w->CurrentID()), "\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF");
}

TEST_F(EditorTest, CharacterWithoutWindows1250FormIsRefused)
{
    const std::string path = lessonOf(1);
    loadRow(1);
    memo1()->setPlainText(QStringLiteral("Привет"));
    bitDodaj()->click();
    ASSERT_EQ(d->messages.size(), 1u);
    EXPECT_TRUE(d->messages[0].text.contains(QStringLiteral("П"))) << d->messages[0].text.toStdString();
    EXPECT_EQ(fixture::countRows(path, "mowa"), 1);
    d->pushAnswer(MsgResult::Yes);
    btnWstaw()->click();
    EXPECT_EQ(raw(path, "werset1", 1), "phrase 1");
    // Encoding refuses it too, and the field stays.
    bitKoduj1()->click();
    EXPECT_EQ(memo1()->toPlainText(), QStringLiteral("Привет"));
}

// ---------------------------------------------------------------- find, help, drawing

TEST_F(EditorTest, FindMovesTheCurrentCellAndFindNextGivesUp)
{
    lessonOf(3);
    platform::setModalHook([](QDialog *dlg) {
        auto *f = qobject_cast<Tfinddlg *>(dlg);
        if (!f)
            return int(QDialog::Rejected);
        f->Search->setText(QStringLiteral("phrase 2"));
        return int(QDialog::Accepted);
    });
    mnuFind()->trigger();
    EXPECT_EQ(G1()->Row(), 2);
    EXPECT_TRUE(mnuFind_Nast()->isEnabled());
    mnuFind_Nast()->trigger();
    EXPECT_EQ(d->lastText(), QStringLiteral("Takiej frazy już nie znalazłem"));
    EXPECT_FALSE(mnuFind_Nast()->isEnabled());
}

TEST_F(EditorTest, HelpOpensTheEditorsGuide)
{
    QString title;
    platform::setModalHook([&](QDialog *dlg) {
        title = dlg->windowTitle();
        return int(QDialog::Rejected);
    });
    mnuHelp()->trigger();
    EXPECT_EQ(title, QStringLiteral("Plik pomocy"));
}

TEST_F(EditorTest, OrderKeyColumnIsDrawnOnLime)
{
    lessonOf(2);
    w->resize(720, 715);
    const QImage shot = G1()->grab().toImage();
    const QRect lp = G1()->CellRect(2, 2);
    ASSERT_FALSE(lp.isEmpty());
    EXPECT_EQ(shot.pixelColor(lp.right() - 2, lp.bottom() - 2), QColor(0, 255, 0));
    const QRect phrase = G1()->CellRect(3, 2);
    EXPECT_NE(shot.pixelColor(phrase.right() - 2, phrase.bottom() - 2), QColor(0, 255, 0));
}

// ---------------------------------------------------------------- what is written is what was read

// After an open or a new lesson nothing of the previous lesson's record is left to write.
TEST_F(EditorTest, OpenAndNewLessonStartWithEmptyFields)
{
    const QByteArray jpeg = makeJpeg(20, 10, Qt::green);
    for (const bool viaNew : {false, true}) {
        SCOPED_TRACE(viaNew ? "Nowa baza" : "Otwórz bazę");
        fixture::RawLesson first;
        first.records.push_back({.lp = "007", .werset1 = "pierwsza", .werset2 = "druga",
                                 .muzyk1 = "a.wav", .muzyk2 = "b.wav", .znak1 = "Nie",
                                 .znak2 = "Zak", .picture = bytes(jpeg)});
        const std::string one = lessonPath("pierwsza.db");
        fixture::writeLesson(one, first);
        open(one);
        loadRow(1);
        ASSERT_EQ(w->Image1Bytes(), jpeg);
        ASSERT_EQ(lblRekord()->text(), QStringLiteral("1"));

        std::string two;
        if (viaNew) {
            two = lessonPath(("nowa" + std::to_string(d->fileRequests.size()) + ".db").c_str());
            d->pushSaveFile(QString::fromStdString(two));
            w->mnuNowaClick();
        } else {
            two = lessonPath("druga.db");
            fixture::writeLesson(two, fixture::RawLesson{});
            open(two);
        }
        for (QLineEdit *e : {edLp(), edMuzyk1(), edmuzyk2(), edZnak1(), edZnak2()})
            EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
        EXPECT_TRUE(memo1()->toPlainText().isEmpty());
        EXPECT_TRUE(Memo2()->toPlainText().isEmpty());
        EXPECT_TRUE(w->Image1Empty());
        EXPECT_EQ(Image1()->size(), QSize(0, 0));
        EXPECT_EQ(lblRekord()->text(), QStringLiteral("00"));

        // An add right away writes empty texts and the placeholder, nothing of the first lesson.
        edautor()->setText(QString());
        ASSERT_FALSE(w->Locked());
        bitDodaj()->click();
        const std::int64_t id = w->CurrentID();
        ASSERT_GT(id, 0);
        for (const char *col : {"lp", "werset1", "werset2", "muzyk1", "muzyk2", "znak1", "znak2"})
            EXPECT_EQ(raw(two, col, id), "") << col;
        EXPECT_TRUE(fixture::readValue(two, "mowa", "picture", id).bytes == bytes(platform::PlaceholderJpeg()));
    }
}

// A click on any cell of a data row, an empty one included, chooses that row's record.
TEST_F(EditorTest, ClickOnAnEmptyCellChoosesItsRow)
{
    lessonOf(5);   // no sound names: the sound columns are empty
    loadRow(5);
    ASSERT_EQ(w->CurrentID(), 5);
    const QRect empty = G1()->CellRect(6, 2);
    ASSERT_FALSE(empty.isEmpty());
    ASSERT_TRUE(G1()->Cells(6, 2).isEmpty());
    QTest::mouseClick(G1()->viewport(), Qt::LeftButton, {}, empty.center());
    EXPECT_EQ(lblRekord()->text(), QStringLiteral("2"));
    w->mnuEdytujClick();   // F2
    EXPECT_EQ(w->CurrentID(), 2);
    EXPECT_EQ(memo1()->toPlainText(), QStringLiteral("phrase 2"));

    // A double click on an empty cell loads its row at once.
    const QRect other = G1()->CellRect(5, 3);
    ASSERT_FALSE(other.isEmpty());
    QTest::mouseClick(G1()->viewport(), Qt::LeftButton, {}, other.center());
    QTest::mouseDClick(G1()->viewport(), Qt::LeftButton, {}, other.center());
    EXPECT_EQ(w->CurrentID(), 3);
    EXPECT_EQ(edLp()->text(), QStringLiteral("003"));
    EXPECT_EQ(lblRekord()->text(), QStringLiteral("3"));
    EXPECT_TRUE(d->messages.empty());
}

// Loading a record and saving it untouched leaves every byte of its row as it was.
TEST_F(EditorTest, SavingAnUnchangedRecordKeepsItsBytes)
{
    const std::string jpeg = bytes(makeJpeg(8, 6, Qt::blue));
    struct Case {
        const char *name;
        fixture::RawRecord record;
    };
    const std::string polish = std::string("Za") + fixture::kPolishLetters + " \xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF";
    const Case cases[] = {
        {"non-breaking spaces", {.lp = "01\xA0", .werset1 = "a\xA0" "b", .werset2 = "\xA0",
                                 .muzyk1 = "g\xA0" "1.wav", .muzyk2 = "x.wav", .znak1 = "Nie", .znak2 = "Nie"}},
        {"lone LF", {.lp = "02", .werset1 = "a\nb", .werset2 = "\n", .muzyk1 = "a.wav"}},
        {"lone CR", {.lp = "03", .werset1 = "a\rb", .werset2 = "c\r", .muzyk2 = "b.wav"}},
        {"CR LF", {.lp = "04", .werset1 = "a\r\nb\r\n", .werset2 = "\r\n\r\nc"}},
        {"mixed breaks", {.lp = "05", .werset1 = "a\r\n\nb\r\r\nc\n\r", .werset2 = "\n\r"}},
        {"DEL byte", {.lp = "06\x7F", .werset1 = "\x7F", .werset2 = "x\x7Fy", .muzyk1 = "\x7F.wav",
                      .znak1 = "\x7F"}},
        {"Polish letters", {.lp = "07", .werset1 = polish, .werset2 = "\xA3\xF3" "d\x9F\r\nx",
                            .muzyk1 = "g\xB3os.wav", .muzyk2 = "\x9F\xF3\xB3w.mp3"}},
        {"spaces and tabs", {.lp = " 08 ", .werset1 = "  a\t b  ", .werset2 = "\t", .znak2 = " "}},
        {"bytes without a letter", {.lp = "09", .werset1 = "\x81\x83\x88\x90\x98"}},
        {"NULL texts", {}},
    };
    fixture::RawLesson l;
    for (const Case &c : cases) {
        fixture::RawRecord r = c.record;
        r.picture = jpeg;
        l.records.push_back(r);
    }
    const std::string path = lessonPath();
    fixture::writeLesson(path, l);
    const char *const sql = "SELECT lp, werset1, werset2, muzyk1, muzyk2, znak1, znak2, picture FROM mowa WHERE ID=";
    const char *const columns[] = {"lp", "werset1", "werset2", "muzyk1", "muzyk2", "znak1", "znak2", "picture"};
    std::map<long long, std::vector<fixture::RawValue>> before;
    for (long long id = 1; id <= static_cast<long long>(std::size(cases)); ++id)
        before[id] = fixture::query(path, sql + std::to_string(id)).at(0);
    open(path);
    edautor()->setText(QString());
    ASSERT_FALSE(w->Locked());
    ASSERT_EQ(G1()->RowCount() - 1, int(std::size(cases)));

    for (int row = 1; row < G1()->RowCount(); ++row) {
        const long long id = G1()->Cells(1, row).toLongLong();
        SCOPED_TRACE(cases[id - 1].name);
        loadRow(row);
        ASSERT_EQ(w->CurrentID(), id);
        d->pushAnswer(MsgResult::Yes);
        w->mnuZapis_zmianClick();
        const auto after = fixture::query(path, sql + std::to_string(id)).at(0);
        for (size_t c = 0; c < after.size(); ++c) {
            const fixture::RawValue &was = before[id][c];
            EXPECT_TRUE(after[c].bytes == was.bytes) << columns[c] << ": " << after[c].bytes.substr(0, 40);
            if (was.isNull() && c < 7)
                EXPECT_TRUE(after[c].isText() || after[c].isNull()) << columns[c];   // NULL may come back empty
            else
                EXPECT_EQ(after[c].type, was.type) << columns[c];
        }
    }
    EXPECT_EQ(d->messages.size(), std::size(cases));   // the save questions only

    // An unchanged record added as a new one is a byte-exact copy.
    int first = 1;
    while (G1()->Cells(1, first) != QStringLiteral("1"))
        ++first;
    loadRow(first);
    w->mnuDodajClick();
    const auto copy = fixture::query(path, sql + std::to_string(w->CurrentID())).at(0);
    for (size_t c = 0; c < copy.size(); ++c)
        EXPECT_TRUE(copy[c].bytes == before[1][c].bytes) << columns[c];
}

// Typed text keeps its non-breaking spaces; an edited phrase takes CR LF line breaks.
TEST_F(EditorTest, TypedTextKeepsNonBreakingSpaces)
{
    const std::string path = lessonOf(1);
    loadRow(1);
    memo1()->clear();
    typeText(memo1(), QStringLiteral("a\u00A0b"));
    QTest::keyClick(memo1(), Qt::Key_Return);
    typeText(memo1(), QStringLiteral("ż\u00A0"));
    edMuzyk1()->clear();
    typeText(edMuzyk1(), QStringLiteral("g\u00A0.wav"));
    d->pushAnswer(MsgResult::Yes);
    w->mnuZapis_zmianClick();
    EXPECT_EQ(raw(path, "werset1", 1), "a\xA0" "b\r\n\xBF\xA0");
    EXPECT_EQ(raw(path, "muzyk1", 1), "g\xA0.wav");
    w->mnuDodajClick();
    EXPECT_EQ(raw(path, "werset1", w->CurrentID()), "a\xA0" "b\r\n\xBF\xA0");
}

// "Nowa baza" on the name of an existing file asks once: the program's own message.
TEST_F(EditorTest, NewLessonOnAnExistingNameAsksOnce)
{
    const std::string path = lessonPath("zerowa.db");
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a lesson");
    f.close();
    QStringList boxes;
    bool sawFileDialog = false;
    withRealDialogs([&] { w->mnuNowaClick(); },
                    [&](QWidget *m) {
                        if (auto *fd = qobject_cast<QFileDialog *>(m)) {
                            sawFileDialog = true;
                            fd->selectFile(QString::fromStdString(path));
                            QTimer::singleShot(0, fd, [fd] { QMetaObject::invokeMethod(fd, "accept"); });
                        } else if (auto *box = qobject_cast<QMessageBox *>(m)) {
                            boxes << box->text();
                            press(box, box->button(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok);
                        } else {
                            QTimer::singleShot(0, m, [m] { m->close(); });
                        }
                    });
    ASSERT_TRUE(sawFileDialog);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Plik taki już istnieje - proszę podaj inną nazwę!")});
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("not a lesson"));
}

// "Sprawdź kod" shows the whole stored identity: no line is wider than the box's text.
TEST_F(EditorTest, CheckCodeMessageIsReadableInFull)
{
    const std::string path = newUnlocked();
    edautor()->setText(QStringLiteral("kaligrafowy autor lekcji angielskiego"));
    edlekcja()->setText(QStringLiteral("Lekcja pierwsza"));
    w->bitKoduj_autoraClick();
    const QString stored = edkod1()->text() + edkod2()->text() + edlekcja()->text();
    ASSERT_GT(stored.size(), 300);
    QString shown;
    int widest = 0, room = 0;
    withRealDialogs([&] { w->bitSprawdzenieClick(); },
                    [&](QWidget *m) {
                        auto *box = qobject_cast<QMessageBox *>(m);
                        if (!box) {
                            QTimer::singleShot(0, m, [m] { m->close(); });
                            return;
                        }
                        shown = box->text();
                        if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
                            room = label->contentsRect().width();
                            for (const QString &line : shown.split(QLatin1Char('\n')))
                                widest = qMax(widest, label->fontMetrics().horizontalAdvance(line));
                        }
                        press(box, QMessageBox::Ok);
                    });
    EXPECT_EQ(QString(shown).remove(QLatin1Char('\n')), stored);
    ASSERT_GT(room, 0);
    EXPECT_LE(widest, room);
}

// Add and save write a record's texts and picture together or not at all.
TEST_F(EditorTest, AddAndSaveOnAFullDiskWriteNothing)
{
    const std::string path = lessonOf(1);
    loadRow(1);
    const QString file = dir.path() + QStringLiteral("/duzy.jpg");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(noisyJpeg(300, 300));
    f.close();
    d->pushOpenFile(file);
    btnFoto()->click();
    ASSERT_GT(w->Image1Bytes().size(), 40000);
    // The lesson may not grow by a page: the small texts fit, the picture does not.
    const auto pages = fixture::query(path, "PRAGMA page_count").at(0).at(0).bytes;
    w->Session().Database().GetTable("PRAGMA max_page_count = " + pages);

    memo1()->setPlainText(QStringLiteral("nowa fraza"));
    d->clear();
    bitDodaj()->click();
    ASSERT_EQ(d->messages.size(), 1u);
    EXPECT_EQ(d->messages[0].kind, platform::MsgKind::Error);
    EXPECT_EQ(fixture::countRows(path, "mowa"), 1);
    EXPECT_EQ(w->CurrentID(), 1);

    // Room again: the next Ctrl+D works on the same connection, no reopening needed.
    const std::string roomy = "PRAGMA max_page_count = 1000000";
    w->Session().Database().GetTable(roomy);
    d->clear();
    mnuDodaj()->trigger();
    EXPECT_EQ(d->lastText(), QStringLiteral("Rekord dodany do bazy. "));
    ASSERT_EQ(fixture::countRows(path, "mowa"), 2);
    const std::int64_t added = w->CurrentID();
    EXPECT_EQ(raw(path, "werset1", added), "nowa fraza");
    EXPECT_EQ(fixture::readValue(path, "mowa", "picture", added).bytes, bytes(w->Image1Bytes()));

    d->clear();
    w->Session().Close();   // a fresh connection: nothing of the failed add stays open
    open(path);
    edautor()->setText(QString());
    loadRow(1);
    d->pushOpenFile(file);
    btnFoto()->click();
    memo1()->setPlainText(QStringLiteral("zmieniona"));
    const auto nowPages = fixture::query(path, "PRAGMA page_count").at(0).at(0).bytes;
    w->Session().Database().GetTable("PRAGMA max_page_count = " + nowPages);
    d->pushAnswer(MsgResult::Yes);
    btnWstaw()->click();
    ASSERT_EQ(d->messages.size(), 2u);
    EXPECT_EQ(d->messages[1].kind, platform::MsgKind::Error);
    EXPECT_EQ(raw(path, "werset1", 1), "phrase 1");
    EXPECT_TRUE(fixture::readValue(path, "mowa", "picture", 1).isNull());
    EXPECT_EQ(fixture::query(path, "PRAGMA integrity_check").at(0).at(0).bytes, "ok");

    // And the next save, with room again, writes both.
    w->Session().Database().GetTable(roomy);
    d->clear();
    d->pushAnswer(MsgResult::Yes);
    mnuZapis_zmian()->trigger();
    EXPECT_EQ(d->messages.size(), 1u);
    EXPECT_EQ(raw(path, "werset1", 1), "zmieniona");
    EXPECT_EQ(fixture::readValue(path, "mowa", "picture", 1).bytes, bytes(w->Image1Bytes()));
}

// Saving a record that another program deleted says so and keeps the fields for an add.
TEST_F(EditorTest, SavingARecordDeletedElsewhereSaysSo)
{
    const std::string path = lessonOf(3);
    loadRow(2);
    memo1()->setPlainText(QStringLiteral("moja zmiana"));
    d->pushAnswer(MsgResult::Yes);
    w->btnUsuwaClick();   // the placeholder
    fixture::rawExec(path, "DELETE FROM mowa WHERE ID=2");

    d->clear();
    d->pushAnswer(MsgResult::Yes);
    btnWstaw()->click();
    ASSERT_EQ(d->messages.size(), 2u);
    EXPECT_EQ(d->messages[1].text,
              QStringLiteral("Rekord 002 już nie istnieje w bazie – zapisz go jako nowy rekord (Ctrl+D)."));
    EXPECT_EQ(fixture::countRows(path, "mowa"), 2);
    EXPECT_TRUE(fixture::query(path, "SELECT ID FROM mowa WHERE werset1='moja zmiana'").empty());
    EXPECT_EQ(memo1()->toPlainText(), QStringLiteral("moja zmiana"));
    EXPECT_EQ(edLp()->text(), QStringLiteral("002"));
    EXPECT_EQ(w->Image1Bytes(), platform::PlaceholderJpeg());

    // Ctrl+D then stores the edit as a new record.
    bitDodaj()->click();
    EXPECT_EQ(fixture::countRows(path, "mowa"), 3);
    EXPECT_EQ(raw(path, "werset1", w->CurrentID()), "moja zmiana");

    // A record without an order key is named by its ID.
    loadRow(1);
    edLp()->clear();
    fixture::rawExec(path, "DELETE FROM mowa WHERE ID=1");
    d->clear();
    d->pushAnswer(MsgResult::Yes);
    btnWstaw()->click();
    EXPECT_EQ(d->lastText(),
              QStringLiteral("Rekord o ID 1 już nie istnieje w bazie – zapisz go jako nowy rekord (Ctrl+D)."));
}

// After each add, save and delete the list shows what reading it whole shows: rows in
// lp order (equal lp by ID), the numbering and the count; and the row of the record now
// in the fields, marked and in view. The first and the last row and moving lp values
// included.
TEST_F(EditorTest, ListAfterEditsEqualsAFullRead)
{
    const QStringList lps{"", "001", "002", "002", "01", "1", "\u00A0", "zz"};
    struct Shown {
        QStringList cells;
        int row, col, top;
        TGridRect selection;
        QString count, rekord;
        bool operator==(const Shown &) const = default;
    };
    auto snapshot = [&] {
        Shown v{{}, G1()->Row(), G1()->Col(), G1()->TopRow(), G1()->Selection(), LabelCount()->text(),
                lblRekord()->text()};
        for (int r = 0; r < G1()->RowCount(); ++r)
            v.cells << G1()->Rows(r).mid(0, 9).join(QLatin1Char('|'));
        return v;
    };
    for (unsigned seed : {7u, 8u, 9u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
        fixture::RawLesson l;
        for (int i = 0; i < 9; ++i)
            l.records.push_back({.lp = lps[pick(int(lps.size()))].toStdString(), .werset1 = "w" + std::to_string(i)});
        l.records.push_back({.werset1 = "bez lp"});   // NULL lp sorts first
        const std::string path = lessonPath(("lista" + std::to_string(seed) + ".db").c_str());
        fixture::writeLesson(path, l);
        open(path);
        edautor()->setText(QString());
        ASSERT_FALSE(w->Locked());
        for (int step = 0; step < 40; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            const int rows = G1()->RowCount() - 1;
            const int op = rows > 0 && !G1()->Cells(1, 1).isEmpty() ? pick(3) : 0;
            if (op != 0 || pick(2) == 0)
                loadRow(step % 3 == 0 ? 1 : step % 3 == 1 ? rows : 1 + pick(rows));
            G1()->FocusCell(2, 1 + pick(std::max(rows, 1)));   // a click loads that row's record
            edLp()->setText(lps[pick(int(lps.size()))]);
            memo1()->setPlainText(QStringLiteral("krok %1").arg(step));
            d->clear();
            if (op == 0) {
                w->mnuDodajClick();
            } else {
                d->pushAnswer(MsgResult::Yes);
                op == 1 ? w->mnuZapis_zmianClick() : w->mnuZniszczClick();
            }
            ASSERT_FALSE(d->messages.empty());
            EXPECT_NE(d->messages.back().kind, platform::MsgKind::Error) << d->lastText().toStdString();
            const Shown edited = snapshot();
            w->LoadGrid();
            const Shown read = snapshot();
            ASSERT_EQ(edited.cells, read.cells);
            ASSERT_EQ(edited.count, read.count);
            // Each command marks the record now in the fields, in view.
            if (G1()->Cells(1, 1).isEmpty()) {
                ASSERT_EQ(edited.rekord, QStringLiteral("00"));
                continue;
            }
            ASSERT_EQ(G1()->Cells(1, edited.row), QString::number(w->CurrentID()));
            ASSERT_EQ(edited.rekord, QString::number(edited.row));
            ASSERT_EQ(edited.selection.Top, edited.row);
            ASSERT_EQ(edited.selection.Bottom, edited.row);
            ASSERT_GE(edited.row, edited.top);
            ASSERT_LT(edited.row, edited.top + G1()->VisibleRowCount());
            ASSERT_EQ(d->messages.size(), 1u) << "no other question: " << d->texts().join(u'|').toStdString();
        }
    }
}

// ---------------------------------------------------------------- read-only lessons

// A lesson that cannot be written is said to be read-only when it opens, stays locked
// with its own author code and writes nothing; "Zapisz kopię jako…" writes a copy with
// the sounds its records name, where the viewer finds them, and opens the copy, which
// unlocks and saves. A process run as root writes whatever the mode bits say, so there
// the check reads the mode bits instead of asking the system.
TEST_F(EditorTest, ReadOnlyLessonStaysLockedAndItsCopyIsEditable)
{
    if (::geteuid() == 0)
        editor::SetWritableProbe([](const QString &path) {
            struct stat file {}, folder {};
            return ::stat(QFile::encodeName(path).constData(), &file) == 0 &&
                   ::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &folder) == 0 &&
                   (file.st_mode & S_IWUSR) && (folder.st_mode & S_IWUSR);
        });
    struct Case {
        const char *name;
        bool folderReadOnly;
    };
    const std::string key = DefaultLessonKey();
    const std::string encodedSound = PhraseCipher("E", "pies.wav", key);
    for (const Case &c : {Case{"plik", false}, Case{"katalog", true}}) {
        SCOPED_TRACE(c.name);
        const QString folder = dir.filePath(QStringLiteral("ro_") + QLatin1String(c.name));
        const QString copies = dir.filePath(QStringLiteral("kopie_") + QLatin1String(c.name));
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Audio")));
        ASSERT_TRUE(QDir().mkpath(copies));
        const std::map<QString, QByteArray> files = {
            {QStringLiteral("Kot.WAV"), "kot"}, {QStringLiteral("Audio/dom.wav"), "dom"},
            {QStringLiteral("pies.wav"), "pies"}, {QStringLiteral("obcy.wav"), "nie z lekcji"}};
        for (const auto &[name, content] : files) {
            QFile f(folder + QLatin1Char('/') + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        fixture::RawLesson l;
        l.records = {{.lp = "001", .werset1 = "Kot", .muzyk1 = "kot.wav", .muzyk2 = "audio\\dom.wav"},
                     {.lp = "002", .werset1 = "Pies", .muzyk1 = encodedSound, .muzyk2 = "brak.wav"}};
        const std::string path = (folder + QStringLiteral("/lekcja.db")).toStdString();
        fixture::writeLesson(path, l);
        const std::string before = fixture::snapshot(path);
        QFile lessonFile(QString::fromStdString(path));
        ASSERT_TRUE(lessonFile.open(QIODevice::ReadOnly));
        const QByteArray lessonBytes = lessonFile.readAll();
        lessonFile.close();
        ASSERT_TRUE(QFile::setPermissions(c.folderReadOnly ? folder : QString::fromStdString(path),
                                          QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                              QFile::ExeGroup));

        d->clear();
        open(path);
        ASSERT_EQ(d->messages.size(), 1u);
        EXPECT_EQ(d->messages[0].kind, platform::MsgKind::Information);
        EXPECT_TRUE(d->lastText().contains(QStringLiteral("tylko do odczytu")));
        EXPECT_TRUE(d->lastText().contains(QStringLiteral("„Zapisz kopię jako…”")));
        EXPECT_EQ(lblBaza()->text(), QStringLiteral("lekcja.db (tylko do odczytu)"));
        edautor()->setText(QStringLiteral("zły"));
        edautor()->setText(QString());   // the lesson's own code
        EXPECT_TRUE(w->Locked());
        EXPECT_FALSE(mnuDodaj()->isEnabled());
        EXPECT_FALSE(mnuRegeneruj()->isEnabled());
        loadRow(1);
        EXPECT_EQ(memo1()->toPlainText(), QStringLiteral("Kot"));
        EXPECT_EQ(fixture::snapshot(path), before);

        const QString copy = copies + QStringLiteral("/lekcja.db");
        d->clear();
        d->pushSaveFile(copy);
        find<QAction>("mnuZapiszKopie")->trigger();
        ASSERT_FALSE(d->messages.empty());
        EXPECT_EQ(d->messages.back().kind, platform::MsgKind::Information) << d->lastText().toStdString();
        EXPECT_TRUE(d->lastText().contains(QStringLiteral("brak.wav"))) << "the missing sound is named";
        QFile copied(copy);
        ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
        EXPECT_EQ(copied.readAll(), lessonBytes);
        // Each sound is found in the copy's folder as the viewer looks it up.
        for (const auto &[stored, content] : {std::pair{QStringLiteral("kot.wav"), QByteArray("kot")},
                                              {QStringLiteral("audio\\dom.wav"), QByteArray("dom")},
                                              {QStringLiteral("pies.wav"), QByteArray("pies")}}) {
            const QString found = platform::resolveSoundFile(copies, stored);
            ASSERT_FALSE(found.isEmpty()) << stored.toStdString();
            QFile f(found);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), content) << stored.toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(copies + QStringLiteral("/obcy.wav"))) << "only what the records name";
        EXPECT_EQ(QDir(copies).entryList(QDir::Files | QDir::Hidden).size(), 3) << "no temporary file stays";

        // The copy is the open lesson now: it unlocks with its code and takes a save.
        EXPECT_EQ(w->LastFileName(), copy);
        EXPECT_EQ(lblBaza()->text(), QStringLiteral("lekcja.db"));
        EXPECT_TRUE(w->Locked());
        edautor()->setText(QStringLiteral("zły"));
        edautor()->setText(QString());
        ASSERT_FALSE(w->Locked());
        EXPECT_TRUE(mnuRegeneruj()->isEnabled());
        loadRow(2);
        memo1()->setPlainText(QStringLiteral("Pies w kopii"));
        d->pushAnswer(MsgResult::Yes);
        w->mnuZapis_zmianClick();
        EXPECT_EQ(raw(copy.toStdString(), "werset1", 2), "Pies w kopii");
        EXPECT_EQ(fixture::snapshot(path), before);

        // A second copy into the same folder would overwrite: refused.
        d->clear();
        d->pushSaveFile(copy);
        find<QAction>("mnuZapiszKopie")->trigger();
        EXPECT_EQ(d->lastText(), QStringLiteral("Plik taki już istnieje - proszę podaj inną nazwę!"));

        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(QString::fromStdString(path), QFile::ReadOwner | QFile::WriteOwner);
    }
    editor::SetWritableProbe({});
}

// A sound file of the same name but other content in the chosen folder is not
// overwritten: the copy stops before writing anything.
TEST_F(EditorTest, CopyNeverOverwritesAnotherSoundFile)
{
    fixture::RawLesson l;
    l.records = {{.lp = "001", .werset1 = "Kot", .muzyk1 = "kot.wav"}};
    const std::string path = lessonPath();
    fixture::writeLesson(path, l);
    QFile sound(dir.filePath(QStringLiteral("kot.wav")));
    ASSERT_TRUE(sound.open(QIODevice::WriteOnly));
    sound.write("kot");
    sound.close();
    const QString copies = dir.filePath(QStringLiteral("kopie"));
    ASSERT_TRUE(QDir().mkpath(copies));
    QFile other(copies + QStringLiteral("/kot.wav"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("inny kot");
    other.close();
    open(path);
    d->clear();
    d->pushSaveFile(copies + QStringLiteral("/kopia.db"));
    find<QAction>("mnuZapiszKopie")->trigger();
    ASSERT_EQ(d->messages.size(), 1u);
    EXPECT_EQ(d->messages[0].kind, platform::MsgKind::Error);
    EXPECT_TRUE(d->lastText().contains(QStringLiteral("jest już inny plik „kot.wav”"))) << d->lastText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(copies + QStringLiteral("/kopia.db")));
    QFile kept(copies + QStringLiteral("/kot.wav"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("inny kot"));
    EXPECT_EQ(w->LastFileName(), QString::fromStdString(path));
}

// The copy command: enabled with a lesson open, named for assistive technology, and
// on a key that no other command of the window uses.
TEST_F(EditorTest, CopyCommandHasANameAndAKeyOfItsOwn)
{
    QAction *copy = find<QAction>("mnuZapiszKopie");
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->isEnabled());
    lessonOf(1);
    EXPECT_TRUE(copy->isEnabled());
    EXPECT_EQ(copy->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    const QKeySequence editorKeys[] = {
        QKeySequence(Qt::Key_F2),           QKeySequence(Qt::CTRL | Qt::Key_P),
        QKeySequence(Qt::CTRL | Qt::Key_D), QKeySequence(Qt::CTRL | Qt::Key_Insert),
        QKeySequence(Qt::CTRL | Qt::Key_Delete), QKeySequence(Qt::CTRL | Qt::Key_F),
        QKeySequence(Qt::Key_F3),           QKeySequence(Qt::Key_F1)};
    for (const QKeySequence &k : editorKeys)
        EXPECT_NE(copy->shortcut(), k) << k.toString().toStdString();
    for (QAction *a : w->findChildren<QAction *>())
        if (a != copy)
            EXPECT_NE(a->shortcut(), copy->shortcut()) << a->objectName().toStdString();

    QAccessibleInterface *menu = QAccessible::queryAccessibleInterface(find<QMenu>("mnuBaza"));
    ASSERT_NE(menu, nullptr);
    QStringList names;
    for (int i = 0; i < menu->childCount(); ++i)
        names << menu->child(i)->text(QAccessible::Name);
    EXPECT_TRUE(names.contains(QStringLiteral("Zapisz kopię jako…"))) << names.join(u'|').toStdString();
}

// ---------------------------------------------------------------- questions that destroy

// Every question whose „Tak” deletes or replaces something has „Nie” as its default
// button in the real message box: Enter keeps what is there.
TEST_F(EditorTest, EveryDestructiveQuestionAnswersNoToEnter)
{
    fixture::RawLesson l;
    l.records = {{.lp = "001", .werset1 = "Kot", .muzyk1 = "pies.wav", .picture = bytes(makeJpeg(8, 8, Qt::red))},
                 {.lp = "002", .werset1 = "Pies"}};
    const std::string path = lessonPath();
    fixture::writeLesson(path, l);
    QFile sound(dir.filePath(QStringLiteral("pies.wav")));
    ASSERT_TRUE(sound.open(QIODevice::WriteOnly));
    sound.write("stary pies");
    sound.close();
    QDir().mkpath(dir.filePath(QStringLiteral("inne")));
    QFile other(dir.filePath(QStringLiteral("inne/pies.wav")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("inny pies");
    other.close();
    const auto dropSound = [&] {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(dir.filePath(QStringLiteral("inne/pies.wav")))});
        QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edMuzyk1(), &enter);
        QDropEvent dropped(QPointF(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edMuzyk1(), &dropped);
    };
    struct Case {
        const char *what;
        std::function<void()> command;
    };
    const Case cases[] = {
        {"delete the record", [&] { bitDelete()->click(); }},
        {"save over the record", [&] { memo1()->setPlainText(QStringLiteral("zmiana")); btnWstaw()->click(); }},
        {"remove the picture", [&] { btnUsuwa()->click(); }},
        {"replace a sound file", dropSound},
        {"add with the record before's picture and sound",
         [&] { memo1()->setPlainText(QStringLiteral("Ryba")); bitDodaj()->click(); }},
        {"drop the edits for another row",
         [&] { memo1()->setPlainText(QStringLiteral("niezapisana")); G1()->FocusCell(2, 2); }},
    };
    find<QAction>("mnuKopiujZawsze")->trigger();   // the copy itself is not asked about
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        open(path);
        edautor()->setText(QString());
        loadRow(1);
        ASSERT_EQ(w->CurrentID(), 1);
        const std::string before = fixture::snapshot(path);
        const QByteArray picture = w->Image1Bytes();
        int boxes = 0;
        bool defaultNo = false;
        withRealDialogs(c.command, [&](QWidget *m) {
            auto *box = qobject_cast<QMessageBox *>(m);
            ++boxes;
            defaultNo = box && box->defaultButton() == box->button(QMessageBox::No);
            QTimer::singleShot(0, m, [m] { QTest::keyClick(m, Qt::Key_Return); });
        });
        platform::setDialogs(d.dialogs);
        EXPECT_EQ(boxes, 1);
        EXPECT_TRUE(defaultNo);
        EXPECT_EQ(fixture::snapshot(path), before);
        EXPECT_EQ(w->CurrentID(), 1);
        EXPECT_EQ(w->Image1Bytes(), picture);
        QFile kept(dir.filePath(QStringLiteral("pies.wav")));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("stary pies"));
    }
}

// An add that would take over the picture or a sound file of the record the fields
// came from asks first and names what; „Tak” adds all the same.
TEST_F(EditorTest, AnAddThatTakesOverThePictureOrASoundAsksFirst)
{
    const QByteArray jpeg = makeJpeg(8, 8, Qt::blue);
    fixture::RawLesson l;
    l.records = {{.lp = "001", .werset1 = "Kot", .muzyk1 = "kot.mp3", .muzyk2 = "cat.mp3", .picture = bytes(jpeg)}};
    const std::string path = lessonPath();
    fixture::writeLesson(path, l);
    const QString picture = dir.filePath(QStringLiteral("nowy.jpg"));
    QFile f(picture);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(makeJpeg(9, 9, Qt::green));
    f.close();
    struct Case {
        const char *what;
        bool newPicture;
        const char *sound1, *sound2;   // nullptr: kept
        const char *named;             // what the question names; nullptr: not asked
    };
    const Case cases[] = {
        {"everything kept", false, nullptr, nullptr, "obraz, nagranie frazy 1 („kot.mp3”), nagranie frazy 2 („cat.mp3”)"},
        {"a new picture", true, nullptr, "", "nagranie frazy 1 („kot.mp3”)"},
        {"new sounds", false, "ryba.mp3", "fish.mp3", "obraz"},
        {"nothing kept", true, "", "", nullptr},
    };
    for (const Case &c : cases) {
        for (MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
            SCOPED_TRACE(std::string(c.what) + (answer == MsgResult::Yes ? ", Tak" : ", Nie"));
            open(path);
            edautor()->setText(QString());
            loadRow(1);
            edLp()->setText(QStringLiteral("002"));
            memo1()->setPlainText(QStringLiteral("Ryba"));
            if (c.newPicture) {
                d->pushOpenFile(picture);
                btnFoto()->click();
            }
            if (c.sound1)
                edMuzyk1()->setText(QString::fromUtf8(c.sound1));
            if (c.sound2)
                edmuzyk2()->setText(QString::fromUtf8(c.sound2));
            const std::int64_t records = fixture::countRows(path, "mowa");
            d->clear();
            d->pushAnswer(answer);
            bitDodaj()->click();
            const bool added = !c.named || answer == MsgResult::Yes;
            EXPECT_EQ(fixture::countRows(path, "mowa"), records + (added ? 1 : 0));
            if (c.named) {
                ASSERT_FALSE(d->messages.empty());
                EXPECT_EQ(d->messages[0].buttons, platform::MsgButtons::YesNoDefaultNo);
                EXPECT_TRUE(d->messages[0].text.startsWith(
                    QStringLiteral("Nowy rekord ma to samo, co poprzedni rekord (Lp. „001”): %1.")
                        .arg(QString::fromUtf8(c.named))))
                    << d->messages[0].text.toStdString();
            }
            EXPECT_EQ(d->lastText() == QStringLiteral("Rekord dodany do bazy. "), added);
        }
    }
}

// Unfinished files a killed run left beside the lesson (the lesson tool's form, their
// process gone) are cleared when the lesson opens, as the tool's import clears them:
// one a record names and misses is put in place, the others are removed; a live
// process's and any other name stay.
TEST_F(EditorTest, OpeningALessonClearsTheUnfinishedFilesOfDeadRuns)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);   // gone: its ID names a dead run
    const QString dead = QStringLiteral(".kot.mp3.%1-Ab12Cd.czesc").arg(child);
    const QString named = QStringLiteral(".Pies.mp3.%1-Zz99Yy.czesc").arg(child);
    const QString alive = QStringLiteral(".kot.mp3.%1-Ab12Cd.czesc").arg(::getpid());
    const QStringList stay = {alive, QStringLiteral(".kot.mp3.czesc"), QStringLiteral("kot.mp3")};
    for (const QString &name : QStringList{dead, named} + stay) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(name.toUtf8());
    }
    fixture::RawLesson l;
    l.records = {{.lp = "001", .werset1 = "Kot", .muzyk1 = "kot.mp3"},
                 {.lp = "002", .werset1 = "Pies", .muzyk2 = "pies.mp3"}};
    const std::string path = lessonPath();
    fixture::writeLesson(path, l);
    open(path);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(dead)));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(named)));
    QFile restored(dir.filePath(QStringLiteral("pies.mp3")));
    ASSERT_TRUE(restored.open(QIODevice::ReadOnly)) << "the file a record names is put in place";
    EXPECT_EQ(restored.readAll(), named.toUtf8());
    for (const QString &name : stay)
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(name))) << name.toStdString();
    const QString said = w->statusBar()->currentMessage();
    EXPECT_TRUE(said.contains(dead)) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Przywrócono"))) << said.toStdString();
    EXPECT_TRUE(d->messages.empty());
}

// The teacher's guide describes the program as it is.
TEST(EditorGuide, DescribesWhatTheProgramDoes)
{
    QFile f(QStringLiteral(ORLIK_HELP_DIR "/Czeladnik.rtf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QTextDocument doc;
    QString error;
    ASSERT_TRUE(platform::loadRtf(doc, f.readAll(), &error)) << error.toStdString();
    const QString text = doc.toPlainText().simplified();
    // No temporary picture file is written anywhere.
    EXPECT_FALSE(text.contains(QStringLiteral("001.jpg")));
    EXPECT_FALSE(text.contains(QStringLiteral("zapisywalny")));
    // "Nowa baza" opens the new lesson at once.
    EXPECT_FALSE(text.contains(QStringLiteral("otwórz nowy plik"), Qt::CaseInsensitive));
    EXPECT_FALSE(text.contains(QStringLiteral("„Nowa baza”, potem „Otwórz bazę”")));
    EXPECT_FALSE(text.contains(QStringLiteral("Okno dalej pokazuje poprzednią lekcję")));
    // A click loads the record; destructive questions default to „Nie”; the seed goes;
    // WAV, unfinished files and a full disk are told.
    EXPECT_FALSE(text.contains(QStringLiteral("Samo kliknięcie tylko wybiera wiersz")));
    for (const char *needle : {"Kliknięcie wiersza", "domyślnie „Nie”", "znika sam, gdy dodasz (Ctrl+D)",
                               "ten sam obraz albo to samo nagranie", "nazywa nagranie innego rekordu",
                               "raz na sesję", ".czesc", "Brak miejsca na dysku"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(needle))) << needle;
}

// The lesson-tool commands sit in the window's "Baza" menu after its own items, and a
// problem chosen in the check's list loads its record into the window.
TEST_F(EditorTest, CheckFromTheBazaMenuLoadsTheChosenProblemsRecord)
{
    fixture::RawLesson l;
    const std::string jpeg = platform::PlaceholderJpeg().toStdString();
    l.records = {{.lp = "001", .werset1 = "Kot", .werset2 = "Cat", .picture = jpeg},
                 {.lp = "002", .werset1 = "Pies", .werset2 = "Dog", .muzyk1 = "brak.mp3",
                  .picture = jpeg}};
    const std::string path = lessonPath();
    fixture::writeLesson(path, l);
    open(path);

    QStringList captions;
    for (QAction *a : find<QMenu>("mnuBaza")->actions())
        if (!a->isSeparator())
            captions << a->text();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Nowa baza"), QStringLiteral("Otwórz bazę"),
                                     QStringLiteral("Zapisz kopię jako…"), QStringLiteral("Regeneruj bazę"),
                                     QStringLiteral("Importuj z tabeli…"),
                                     QStringLiteral("Eksportuj do tabeli…"),
                                     QStringLiteral("Sprawdź lekcję")}));

    find<QAction>("mnuSprawdz")->trigger();
    auto *tree = find<QTreeWidget>("lstProblemy");
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("002"));
    emit tree->itemActivated(tree->topLevelItem(0), 0);
    EXPECT_EQ(w->CurrentID(), 2);
    EXPECT_EQ(find<QLineEdit>("edLp")->text(), QStringLiteral("002"));
}

} // namespace

TEST_F(EditorTest, SaveOrDeleteBeforeAnyRecordIsLoadedSaysWhatToDo)
{
    lessonOf(2);
    for (void (TFEdycja::*command)() : {&TFEdycja::mnuZapis_zmianClick, &TFEdycja::mnuZniszczClick}) {
        d->clear();
        (w.get()->*command)();
        ASSERT_EQ(d->messages.size(), 1u);
        EXPECT_EQ(d->lastText(), QStringLiteral("Nie wczytano żadnego rekordu tej bazy – wybierz rekord z "
                                                "listy i naciśnij F2."));
    }
}

// A full disk met by any write of the editor is said in Polish, what happened and what
// to do, with the store's own text below it; the lesson is as it was, and once there is
// room the same command works.
TEST_F(EditorTest, AFullDiskIsSaidInPolishForEveryWrite)
{
    diskfaults::FaultyDisk disk;
    const std::string path = lessonOf(2);
    loadRow(1);
    const QString sentence = QString::fromUtf8(lesson::StoreFailureSentence(lesson::StoreFailure::DiskFull));
    const std::vector<std::pair<const char *, std::function<void()>>> commands = {
        {"add", [&] { bitDodaj()->click(); }},
        {"save", [&] { d->pushAnswer(MsgResult::Yes); btnWstaw()->click(); }},
        {"delete", [&] { d->pushAnswer(MsgResult::Yes); bitDelete()->click(); }},
    };
    for (const auto &[name, command] : commands) {
        SCOPED_TRACE(name);
        const std::string before = fixture::snapshot(path);
        d->clear();
        disk.fail(diskfaults::Fault::JournalWrite);
        command();
        disk.fail(diskfaults::Fault::None);
        ASSERT_FALSE(d->messages.empty());
        const RecordedMessage &m = d->messages.back();
        EXPECT_EQ(m.kind, platform::MsgKind::Error);
        const QStringList lines = m.text.split(u'\n');
        EXPECT_EQ(lines.first(), sentence);
        EXPECT_TRUE(lines.last().startsWith(QStringLiteral("Error executing SQL statement"))) << m.text.toStdString();
        EXPECT_EQ(fixture::snapshot(path), before);
        d->clear();
        command();
        EXPECT_NE(fixture::snapshot(path), before);
        loadRow(1);
    }
    // A new lesson on a full disk: the sentence, and no file left to refuse the retry.
    const std::string fresh = lessonPath("zerowa.db");
    d->clear();
    disk.fail(diskfaults::Fault::DatabaseWrite);
    d->pushSaveFile(QString::fromStdString(fresh));
    platform::guarded([&] { w->mnuNowaClick(); });
    disk.fail(diskfaults::Fault::None);
    ASSERT_FALSE(d->messages.empty());
    EXPECT_TRUE(d->messages.back().text.startsWith(sentence)) << d->messages.back().text.toStdString();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(fresh)));
    d->clear();
    d->pushSaveFile(QString::fromStdString(fresh));
    w->mnuNowaClick();
    EXPECT_TRUE(d->messages.empty()) << d->lastText().toStdString();
    EXPECT_EQ(fixture::countRows(fresh, "mowa"), 1);
}
