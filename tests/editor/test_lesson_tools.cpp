// The "Baza" menu's import, export and check, driven through the menu with a fake window,
// scripted dialogs, and lesson files read back through raw sqlite3.
#include "LessonTools.h"

#include "Import.h"
#include "LessonFixture.h"
#include "PhraseCipher.h"
#include "PlaceholderJpeg.h"
#include "ScriptedDialogs.h"
#include "TextCodec.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QDialog>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using platform::MsgKind;

namespace {

// Stands in for the editor window. It returns whatever the test puts in its public fields, counts
// each lessonChanged call and records each id passed to showRecord, so tests can check that the
// window was asked to list the lesson again or to load a record.
class FakeHost : public ILessonToolsHost {
public:
    QWidget *hostWindow() override { return &window; }
    QString lessonPath() const override { return path; }
    bool editingUnlocked() const override { return unlocked; }
    QString authorCode() const override { return code; }
    QString lessonKey() const override { return key; }
    void lessonChanged() override { ++changed; }
    void showRecord(std::int64_t id) override { shown.push_back(id); }

    // Parent for the tools' dialogs; problemList looks for the check's list among this widget's
    // children.
    QWidget window;
    QString path;
    bool unlocked = true;
    // Same author code that SetUp gives the import, so the seeded lesson and the host agree on the
    // author.
    QString code = QStringLiteral("autor");
    QString key = QString::fromUtf8(DefaultLessonKey());
    int changed = 0;
    std::vector<std::int64_t> shown;
};

// Converts to std::string for the fixture helpers, which take the lesson path as std::string.
std::string bytes(const QString &s) { return s.toStdString(); }

class LessonTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the menu is built, so any audio opened under test uses SDL's dummy driver.
        qputenv("SDL_AUDIODRIVER", "dummy");
        ASSERT_TRUE(dir.isValid());
        host.path = path(QStringLiteral("lekcja.db"));
        // A lesson of one record by the author "autor", made by the lesson tool.
        writeText(QStringLiteral("pierwsza.csv"), QStringLiteral("lp;fraza1;fraza2\n001;Kot;Cat\n"));
        // Seeds the lesson through the real import with record lp 001, Kot / Cat, so every test
        // starts with records() == 1 and ID 1 taken.
        lekcja::ImportOptions o;
        o.table = path(QStringLiteral("pierwsza.csv"));
        o.lesson = host.path;
        o.authorCode = QStringLiteral("autor");
        o.cancelled = [] { return false; };
        lekcja::NoProgress none;
        lekcja::runImport(o, none);
        // Removes the seed table so snapshot and the folder hold only the lesson and what the
        // tools write.
        QFile::remove(path(QStringLiteral("pierwsza.csv")));

        // The menu's own item goes in first, so MenuGainsThreeItems can check that it is kept and
        // that the tools follow a separator.
        menu.addAction(QStringLiteral("Nowa baza"));
        addLessonToolsMenu(&menu, host);
        // Modal dialogs don't run an event loop. Each one's object name is recorded, the test's
        // setUpDialog may fill its widgets, and acceptDialog decides whether it counts as accepted
        // or rejected.
        platform::setModalHook([this](QDialog *d) {
            modalDialogs << d->objectName();
            if (setUpDialog)
                setUpDialog(d);
            return int(acceptDialog ? QDialog::Accepted : QDialog::Rejected);
        });
    }
    // A case of LessonToolsRefused installs a progress hook. Clearing it here keeps that hook from
    // cancelling imports in later tests.
    void TearDown() override { setImportProgressHook({}); }

    QString path(const QString &name) const { return dir.filePath(name); }
    void writeBytes(const QString &name, const QByteArray &b) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b);
    }
    void writeText(const QString &name, const QString &text) const { writeBytes(name, text.toUtf8()); }
    // Finds the action by object name, not by its text. If the action is missing, the ASSERT fails
    // the test and returns from this helper before it triggers anything.
    void trigger(const char *name)
    {
        QAction *a = menu.findChild<QAction *>(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
    }
    std::int64_t records() const { return fixture::countRows(bytes(host.path), "mowa"); }
    // Maps every file under the temporary folder, hidden files and subfolders included, to its
    // bytes. Two equal snapshots show that nothing was written, added or removed. A file that
    // cannot be opened reads as empty.
    QMap<QString, QByteArray> snapshot() const
    {
        QMap<QString, QByteArray> files;
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString p = it.next();
            QFile f(p);
            f.open(QIODevice::ReadOnly);
            files.insert(p, f.readAll());
        }
        return files;
    }
    template <typename T> static T *child(QWidget *w, const char *name)
    {
        T *c = w->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Null when the check opened no list, which is what a clean lesson should give.
    QDialog *problemList() const { return host.window.findChild<QDialog *>(QStringLiteral("sprawdzenieLekcji")); }

    QTemporaryDir dir;
    FakeHost host;
    QMenu menu;
    // Scripted file and message dialogs for the test's lifetime. Tests queue file paths and
    // answers on it, and read back the messages and file requests it saw.
    ScopedScriptedDialogs dialogs;
    QStringList modalDialogs;
    // Runs inside the modal hook before the dialog's result is returned, so a test can read or set
    // the dialog's controls.
    std::function<void(QDialog *)> setUpDialog;
    bool acceptDialog = true;
};

} // namespace

TEST_F(LessonTools, MenuGainsThreeItemsAfterASeparatorAndKeepsItsOwn)
{
    QStringList texts;
    for (QAction *a : menu.actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Nowa baza"), QStringLiteral("-"), QStringLiteral("Importuj z tabeli…"),
                                  QStringLiteral("Eksportuj do tabeli…"), QStringLiteral("Sprawdź lekcję")}));
}

// With no lesson path, each of the three commands must stop at a single message. It must ask for
// no file and open no modal dialog.
TEST_F(LessonTools, EveryCommandWithoutAnOpenLessonSaysSo)
{
    host.path.clear();
    for (const char *item : {"mnuImportuj", "mnuEksportuj", "mnuSprawdz"}) {
        dialogs->clear();
        trigger(item);
        ASSERT_EQ(dialogs->messages.size(), 1u) << item;
        EXPECT_TRUE(dialogs->lastText().startsWith(QStringLiteral("Nie ma otwartej lekcji"))) << item;
        EXPECT_TRUE(dialogs->fileRequests.empty()) << item;
    }
    EXPECT_TRUE(modalDialogs.isEmpty());
}

// One seeded record plus two table rows gives 3. The new rows are numbered on from the seed, so
// the third gets lp 003. werset1 is compared as raw bytes, so this checks the bytes the lesson
// stores, not the UTF-8 of the table.
TEST_F(LessonTools, ImportAppendsTheRowsAndListsTheLessonAgain)
{
    writeText(QStringLiteral("t.csv"), QStringLiteral("fraza1;fraza2\nPies;Dog\nŻółw;Turtle\n"));
    dialogs->pushOpenFile(path(QStringLiteral("t.csv")));
    trigger("mnuImportuj");

    ASSERT_EQ(dialogs->fileRequests.size(), 1u);
    EXPECT_TRUE(dialogs->fileRequests[0].filter.contains(QStringLiteral("*.csv *.tsv *.txt")));
    EXPECT_EQ(modalDialogs, QStringList{QStringLiteral("opcjeImportu")});
    EXPECT_EQ(records(), 3);
    const auto rows = fixture::query(bytes(host.path), "SELECT lp, werset1 FROM mowa ORDER BY ID");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2][0].bytes, "003");
    EXPECT_EQ(rows[2][1].bytes, "\xAF\xF3\xB3w");
    // Exactly one request to list the lesson again after a successful import.
    EXPECT_EQ(host.changed, 1);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].kind, MsgKind::Information);
    EXPECT_TRUE(dialogs->lastText().startsWith(QStringLiteral("Dopisano 2 rekordy z tabeli „t.csv”")))
        << dialogs->lastText().toStdString();
}

// The table is written as raw bytes that are not valid UTF-8, so the encoding combo is expected to
// preselect index 1. With chkKoduj checked and the key "sekret", the stored phrase of record 2 (ID
// 1 is the seed) must decode with that key back to the table's bytes.
TEST_F(LessonTools, ImportOfAWindows1250TableIsDetectedAndEncodesWithTheLessonKey)
{
    writeBytes(QStringLiteral("t.csv"), QByteArray("fraza1;fraza2\n\xAF\xF3\xB3w;Turtle\n"));
    dialogs->pushOpenFile(path(QStringLiteral("t.csv")));
    host.key = QStringLiteral("sekret");
    int offeredEncoding = -1;
    setUpDialog = [&](QDialog *d) {
        offeredEncoding = child<QComboBox>(d, "cbKodowanie")->currentIndex();
        child<QCheckBox>(d, "chkKoduj")->setChecked(true);
    };
    trigger("mnuImportuj");

    EXPECT_EQ(offeredEncoding, 1);   // Windows-1250 offered for a table that is not UTF-8
    const auto stored = fixture::readValue(bytes(host.path), "mowa", "werset1", 2);
    EXPECT_EQ(PhraseCipher("D", stored.bytes, "sekret"), "\xAF\xF3\xB3w");
    EXPECT_EQ(fixture::readValue(bytes(host.path), "mowa", "znak1", 2).bytes, "Zak");
    EXPECT_EQ(host.changed, 1);
}

// Every way an import can stop: the lesson and its folder stay byte for byte as they
// were, the window is not asked to list anything again, and the teacher is told why.
struct RefusedImport {
    // Name shown in the test's label and by PrintTo.
    const char *name;
    // Runs after t.csv is written and queued, and before the snapshot, to set up the failure.
    std::function<void(LessonTools &, FakeHost &)> arrange;
    const char *table;
    QString message;        // contained in the one message shown
    // Whether the command gets as far as the file dialog. A locked lesson is refused before any
    // file is asked for.
    bool asksForTable;
};

// Makes gtest print a failing case by its name instead of a dump of the struct's bytes.
void PrintTo(const RefusedImport &c, std::ostream *os) { *os << c.name; }

class LessonToolsRefused : public LessonTools, public ::testing::WithParamInterface<RefusedImport> {};

TEST_P(LessonToolsRefused, WritesNothing)
{
    const RefusedImport &c = GetParam();
    writeText(QStringLiteral("t.csv"), QString::fromUtf8(c.table));
    dialogs->pushOpenFile(path(QStringLiteral("t.csv")));
    c.arrange(*this, host);
    // Taken after arrange and after t.csv exists, so the table is part of both snapshots and only
    // changes made by the import differ.
    const auto before = snapshot();

    trigger("mnuImportuj");

    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(host.changed, 0);
    EXPECT_EQ(dialogs->fileRequests.size(), c.asksForTable ? 1u : 0u);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_TRUE(dialogs->lastText().contains(c.message)) << dialogs->lastText().toStdString();
}

// The third lambda names each instantiated test after the case's name field.
INSTANTIATE_TEST_SUITE_P(
    Import, LessonToolsRefused,
    ::testing::Values(
        RefusedImport{"WhileLocked", [](LessonTools &, FakeHost &h) { h.unlocked = false; },
                      "fraza1\nPies\n", QStringLiteral("najpierw odblokuj edycję"), false},
        RefusedImport{"CancelledInTheMiddle",
                      [](LessonTools &, FakeHost &) {
                          // Cancels once the progress reaches 2 of the five rows, so part of the
                          // table has already been handled when the import stops. An unchanged
                          // snapshot then shows that nothing of that part stayed.
                          setImportProgressHook([](QProgressDialog &d) {
                              if (d.value() == 2)
                                  d.cancel();
                          });
                      },
                      "fraza1\nA\nB\nC\nD\nE\n", QStringLiteral("Import przerwano. Lekcja pozostała bez zmian."), true},
        RefusedImport{"FailingRow", [](LessonTools &, FakeHost &) {},
                      "fraza1;obraz\nA;\nB;\nC;kot.png\nD;\n",
                      QStringLiteral("wiersz 4: nie ma pliku „kot.png”"), true}),
    [](const auto &info) { return std::string(info.param.name); });

// The export dialog offers a folder whose name ends in lekcja_tabela. The test replaces it with a
// folder inside the temporary dir. The table is named after the lesson (lekcja.csv) and record
// 001's picture goes to obrazy/001.jpg.
TEST_F(LessonTools, ExportWritesTheTableIntoTheChosenFolder)
{
    const QString folder = path(QStringLiteral("eksport"));
    QString offered;
    setUpDialog = [&](QDialog *d) {
        auto *edit = child<QLineEdit>(d, "edKatalog");
        offered = edit->text();
        edit->setText(folder);
    };
    trigger("mnuEksportuj");

    EXPECT_EQ(modalDialogs, QStringList{QStringLiteral("opcjeEksportu")});
    EXPECT_TRUE(offered.endsWith(QStringLiteral("lekcja_tabela")));
    QFile csv(folder + QStringLiteral("/lekcja.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(csv.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("001;Kot;Cat"))) << text.toStdString();
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/obrazy/001.jpg")));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].kind, MsgKind::Information);
    EXPECT_TRUE(dialogs->lastText().startsWith(QStringLiteral("Wyeksportowano 1 rekord lekcji „lekcja.db”")))
        << dialogs->lastText().toStdString();
    // Exporting only reads the lesson, so the window is not asked to list it again.
    EXPECT_EQ(host.changed, 0);
}

// The second export into the same folder must fail with an error whose text comes from the export
// tool.
TEST_F(LessonTools, ExportOntoAnEarlierExportShowsTheToolsMessage)
{
    const QString folder = path(QStringLiteral("eksport"));
    setUpDialog = [&](QDialog *d) { child<QLineEdit>(d, "edKatalog")->setText(folder); };
    trigger("mnuEksportuj");
    dialogs->clear();
    trigger("mnuEksportuj");
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].kind, MsgKind::Error);
    EXPECT_TRUE(dialogs->lastText().contains(QStringLiteral("jest już eksport"))) << dialogs->lastText().toStdString();
}

// Inserts record 002 with a sound name for which no file exists. The check must then open a
// non-modal list with one row instead of showing a message.
TEST_F(LessonTools, CheckListsAPlantedProblemAndADoubleClickLoadsItsRecord)
{
    fixture::RawRecord r;
    r.lp = "002";
    r.werset1 = "Pies";
    r.werset2 = "Dog";
    r.muzyk1 = "szczek.mp3";
    r.picture = platform::PlaceholderJpeg().toStdString();
    const std::int64_t id = fixture::insertRecord(bytes(host.path), r);
    trigger("mnuSprawdz");

    EXPECT_TRUE(dialogs->messages.empty());
    // QPointer turns null if the list is deleted, which the last check after the repair relies on.
    QPointer<QDialog> list = problemList();
    ASSERT_FALSE(list.isNull());
    // The tree must be shown and laid out before visualItemRect gives a point that mouse events
    // can hit.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    auto *tree = child<QTreeWidget>(list, "lstProblemy");
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *item = tree->topLevelItem(0);
    EXPECT_EQ(item->text(0), QStringLiteral("002"));
    EXPECT_EQ(item->text(1), QStringLiteral("brak pliku dźwiękowego"));
    EXPECT_TRUE(item->text(2).contains(QStringLiteral("szczek.mp3")));
    EXPECT_TRUE(host.shown.empty());
    const QStringList captions = [&] {
        QStringList t;
        for (const QLabel *l : list->findChildren<QLabel *>())
            t << l->text();
        return t;
    }();
    EXPECT_TRUE(captions.filter(QStringLiteral("Dwukrotne kliknięcie wiersza wczytuje rekord.")).size() == 1)
        << captions.join(u'|').toStdString();

    // A double click as the mouse gives it: the first click, then the second one.
    const QPoint at = tree->visualItemRect(item).center();
    // A single click must not load anything. Only the double click calls showRecord, with the
    // inserted row's ID.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(host.shown.empty());
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(host.shown, std::vector<std::int64_t>{id});

    // Mended, a second check says so and the list goes.
    fixture::rawExec(bytes(host.path), "UPDATE mowa SET muzyk1 = '' WHERE ID = " + std::to_string(id));
    // With the sound name cleared the check finds nothing, so it shows one message, and the
    // earlier list is deleted or hidden.
    trigger("mnuSprawdz");
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_TRUE(list.isNull() || !list->isVisible());
}

TEST_F(LessonTools, CheckOfACleanLessonSaysSoWithoutAList)
{
    trigger("mnuSprawdz");
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].kind, MsgKind::Information);
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("Sprawdzenie nie znalazło problemów w lekcji „lekcja.db”."));
    EXPECT_EQ(problemList(), nullptr);
    EXPECT_TRUE(host.shown.empty());
}

// A table row whose lp the lesson already has: the teacher adds it anyway, leaves it out,
// or imports nothing; „Nie” (leave it out) is the default.
TEST_F(LessonTools, ImportAsksAboutRowsWhoseLpTheLessonHas)
{
    // lp of the seeded record, 001, which the table repeats in its first row.
    const std::string taken = fixture::query(bytes(host.path), "SELECT lp FROM mowa ORDER BY ID LIMIT 1").at(0).at(0).bytes;
    // The answer given to the question about a repeated lp, then how many records it adds. No
    // keeps only n01 (1), Yes adds both rows (2), Cancel adds none and shows no summary to check.
    const struct {
        platform::MsgResult answer;
        int added;
        const char *summary;
    } cases[] = {
        {platform::MsgResult::No, 1, "Pominięte wiersze z powtórzonym lp"},
        {platform::MsgResult::Yes, 2, "Dopisano 2 rekordy"},
        {platform::MsgResult::Cancel, 0, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.answer));
        // Each case starts from the lesson as it was: the rows added before go again.
        fixture::rawExec(bytes(host.path), "DELETE FROM mowa WHERE lp LIKE 'n%' OR ID > 1");
        const int before = records();
        writeText(QStringLiteral("t.csv"),
                  QStringLiteral("lp;fraza1;fraza2\n%1;Kot;Cat\nn01;Pies;Dog\n").arg(QString::fromStdString(taken)));
        dialogs->pushOpenFile(path(QStringLiteral("t.csv")));
        dialogs->pushAnswer(c.answer);
        // The question is the first message this import shows, at this index.
        const std::size_t asked = dialogs->messages.size();
        trigger("mnuImportuj");
        ASSERT_GT(dialogs->messages.size(), asked);
        EXPECT_TRUE(dialogs->messages[asked].text.contains(QString::fromStdString(taken)));
        // The question must offer Yes, No and Cancel with No as the default.
        EXPECT_EQ(dialogs->messages[asked].buttons, platform::MsgButtons::YesNoCancelDefaultNo);
        EXPECT_EQ(records(), before + c.added);
        if (c.summary)
            EXPECT_TRUE(dialogs->lastText().contains(QString::fromUtf8(c.summary))) << dialogs->lastText().toStdString();
    }
}
