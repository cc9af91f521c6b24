// Every damaged lesson opened in the viewer's list window and in the editor's window:
// a message is shown where the lesson cannot be read, the program goes on (the next
// lesson opens and lists), and the viewer never changes a lesson except by adding a
// missing mowa. Then both programs meet a lesson locked by another program.
#include "ViewerFixture.h"

#include "Corpus.h"
#include "Edycja.h"
#include "LessonFormat.h"
#include "LessonReader.h"
#include "ShortLockWait.h"

#include <QAction>
#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>

#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;

namespace {

// A fresh copy of a case (file, folder, or nothing), so every program sees the damaged bytes.
std::string copyCase(const corpus::LessonCase &c, const QString &dir, const std::string &tag)
{
    fs::create_directories(dir.toStdString());
    std::string p = (dir + "/" + QString::fromStdString(tag + "_" + c.name + ".db")).toStdString();
    if (c.name == "missing_folder")
        return (dir + "/brak/" + QString::fromStdString(tag) + ".db").toStdString();
    std::error_code ec;
    fs::remove_all(p, ec);
    if (fs::is_directory(c.path))
        fs::create_directories(p);
    else if (fs::exists(c.path))
        fs::copy_file(c.path, p);
    return p;
}

// A database another program keeps: tables and rows, but nothing of a lesson.
std::string writeForeignDatabase(const QString &path)
{
    const std::string p = path.toStdString();
    fixture::rawExec(p, "CREATE TABLE klienci(id INTEGER PRIMARY KEY, nazwa TEXT);"
                        "INSERT INTO klienci VALUES (1, 'Kowalski');");
    return p;
}

// What the access layer makes of a case, on a copy of its own.
robust::ReadReport expected(const corpus::LessonCase &c, const QString &dir)
{
    return robust::readLesson(copyCase(c, dir, "expect"), 0);
}

class ProgramsCorpus : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        cases = corpus::writeLessonCorpus(path("korpus").toStdString(), /*big=*/true);
        good = path("dobra.db").toStdString();
        corpus::writeGoodLesson(good, 12);
    }
    // Every message shown since the last clear has a text; returns how many there were.
    int checkMessages(const std::string &name)
    {
        for (const auto &m : dlg->messages)
            EXPECT_FALSE(m.text.trimmed().isEmpty()) << name;
        return int(dlg->messages.size());
    }
    std::vector<corpus::LessonCase> cases;
    std::string good;
};

TEST_F(ProgramsCorpus, ViewerOpensEveryDamagedLesson)
{
    start();
    int shown = 0, tried = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const robust::ReadReport exp = expected(c, path("oczekiwane"));
        const std::string p = copyCase(c, path("przegladarka"), "v");
        const QByteArray before = corpus::hashOf(p);
        dlg->clear();
        dlg->pushOpenFile(QString::fromStdString(p));
        FMain->findChild<QAction *>(QStringLiteral("mnuBaza"))->trigger();
        for (QAction *a : {FMain->findChild<QAction *>(QStringLiteral("mnuNastepny")), FMain->findChild<QAction *>(QStringLiteral("mnuOstatni")), FMain->findChild<QAction *>(QStringLiteral("mnuPoprzedni")), FMain->findChild<QAction *>(QStringLiteral("mnuPierwszy"))}) {
            a->trigger();
            clock->advance(20000);   // the phrases come and go
        }
        ++tried;
        const int n = checkMessages(c.name);
        shown += n > 0;
        // The programs never read pictures to list: a lesson that fails only when every
        // picture is read may list cleanly.
        if (!exp.error.empty() && exp.stage != "count")
            EXPECT_GT(n, 0) << "the failure was not shown: " << exp.error;
        if (!exp.repaired && c.name.rfind("missing", 0) != 0)
            EXPECT_EQ(corpus::hashOf(p), before) << "the viewer changed the lesson";

        // The program goes on: the next lesson opens and lists.
        dlg->clear();
        dlg->pushOpenFile(QString::fromStdString(good));
        FMain->findChild<QAction *>(QStringLiteral("mnuBaza"))->trigger();
        EXPECT_TRUE(dlg->messages.empty()) << dlg->lastText().toStdString();
        EXPECT_EQ(grid()->RowCount() - 1, 12);
        FMain->findChild<QAction *>(QStringLiteral("mnuNastepny"))->trigger();
        EXPECT_TRUE(dlg->messages.empty()) << dlg->lastText().toStdString();
        clock->advance(20000);
    }
    std::cout << "[ corpus   ] viewer: " << tried << " lessons, " << shown << " with a message\n";
}

// Another program writes the lesson (exclusive lock) while the viewer steps through it.
TEST_F(ProgramsCorpus, ViewerMeetsALockedLesson)
{
    const fixture::ShortLockWait shortWait;
    start();
    dlg->pushOpenFile(QString::fromStdString(good));
    FMain->findChild<QAction *>(QStringLiteral("mnuBaza"))->trigger();
    ASSERT_TRUE(dlg->messages.empty());
    {
        fixture::RawLock lock(good);
        FMain->findChild<QAction *>(QStringLiteral("mnuNastepny"))->trigger();
        ASSERT_FALSE(dlg->messages.empty());
        EXPECT_TRUE(dlg->lastText().contains("locked") || dlg->lastText().contains("Busy") ||
                    dlg->lastText().contains("Błąd"))
            << dlg->lastText().toStdString();
        clock->advance(20000);
    }
    dlg->clear();
    FMain->findChild<QAction *>(QStringLiteral("mnuNastepny"))->trigger();
    EXPECT_TRUE(dlg->messages.empty()) << dlg->lastText().toStdString();
}

// A database of another program is refused with a message and left as it was; the
// viewer goes on with the next lesson.
TEST_F(ProgramsCorpus, ViewerRefusesAnotherProgramsDatabase)
{
    start();
    const std::string foreign = writeForeignDatabase(path("obca.db"));
    const QByteArray before = corpus::hashOf(foreign);
    dlg->pushOpenFile(QString::fromStdString(foreign));
    FMain->findChild<QAction *>(QStringLiteral("mnuBaza"))->trigger();
    ASSERT_EQ(dlg->messages.size(), 1u);
    EXPECT_EQ(dlg->messages[0].text, QString::fromUtf8(lesson::kNotALessonMessage));
    dlg->clear();
    FMain->findChild<QAction *>(QStringLiteral("mnuNastepny"))->trigger();
    clock->advance(20000);
    EXPECT_EQ(corpus::hashOf(foreign), before);

    dlg->clear();
    dlg->pushOpenFile(QString::fromStdString(good));
    FMain->findChild<QAction *>(QStringLiteral("mnuBaza"))->trigger();
    EXPECT_TRUE(dlg->messages.empty()) << dlg->lastText().toStdString();
    EXPECT_EQ(grid()->RowCount() - 1, 12);
}

class EditorCorpus : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        programDir = dir.path() + "/program";
        QDir().mkpath(programDir);
        platform::setProgramFolder(programDir);
        w = std::make_unique<TFEdycja>();
        w->show();
        cases = corpus::writeLessonCorpus((dir.path() + "/korpus").toStdString(), /*big=*/false);
        good = (dir.path() + "/dobra.db").toStdString();
        corpus::writeGoodLesson(good, 12);
    }
    void TearDown() override
    {
        w.reset();
        platform::setModalHook({});
    }
    void open(const std::string &p)
    {
        d->clear();
        d->pushOpenFile(QString::fromStdString(p));
        w->findChild<QAction *>("mnuOpen")->trigger();
    }
    // The seed identity decrypts to an empty author code: an empty field unlocks.
    void unlock()
    {
        w->findChild<QLineEdit *>("edautor")->setText("x");
        w->findChild<QLineEdit *>("edautor")->setText(QString());
    }
    QTemporaryDir dir;
    QString programDir;
    ScopedScriptedDialogs d;
    std::unique_ptr<TFEdycja> w;
    std::vector<corpus::LessonCase> cases;
    std::string good;
};

TEST_F(EditorCorpus, EditorOpensAndEditsEveryDamagedLesson)
{
    int tried = 0, shown = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const robust::ReadReport exp = expected(c, dir.path() + "/oczekiwane");
        const std::string p = copyCase(c, dir.path() + "/edytor", "e");
        open(p);
        for (QAction *a : {w->findChild<QAction *>("mnuEdytuj"), w->findChild<QAction *>("mnuNastepny"), w->findChild<QAction *>("mnuOstatni"), w->findChild<QAction *>("mnuPierwszy")})
            a->trigger();
        unlock();
        // Add, save and delete on the damaged lesson: each works or is refused with a message.
        for (QAction *a : {w->findChild<QAction *>("mnuDodaj"), w->findChild<QAction *>("mnuZapis_zmian"), w->findChild<QAction *>("mnuZniszcz"), w->findChild<QAction *>("mnuRegeneruj")})
            a->trigger();
        ++tried;
        int n = 0;
        for (const auto &m : d->messages) {
            EXPECT_FALSE(m.text.trimmed().isEmpty());
            n += m.kind != platform::MsgKind::Confirmation && m.kind != platform::MsgKind::Information;
        }
        shown += n > 0;
        if (!exp.error.empty() && exp.stage != "count")
            EXPECT_GT(n, 0) << "the failure was not shown: " << exp.error;

        // The program goes on.
        open(good);
        EXPECT_TRUE(d->messages.empty()) << d->lastText().toStdString();
        EXPECT_EQ(w->findChild<QLabel *>("LabelCount")->text(), "12");
        w->findChild<QAction *>("mnuEdytuj")->trigger();
        EXPECT_TRUE(d->messages.empty()) << d->lastText().toStdString();
    }
    std::cout << "[ corpus   ] editor: " << tried << " lessons, " << shown << " with an error shown\n";
}

// The editor refuses another program's database the same way, and no command of it
// (regenerate included) touches that file.
TEST_F(EditorCorpus, EditorRefusesAnotherProgramsDatabase)
{
    const std::string foreign = writeForeignDatabase(dir.path() + "/obca.db");
    const QByteArray before = corpus::hashOf(foreign);
    open(foreign);
    ASSERT_EQ(d->messages.size(), 1u);
    EXPECT_EQ(d->messages[0].kind, platform::MsgKind::Error);
    EXPECT_EQ(d->messages[0].text, QString::fromUtf8(lesson::kNotALessonMessage));
    unlock();
    for (QAction *a : {w->findChild<QAction *>("mnuDodaj"), w->findChild<QAction *>("mnuZapis_zmian"), w->findChild<QAction *>("mnuZniszcz"), w->findChild<QAction *>("mnuRegeneruj")})
        a->trigger();
    EXPECT_EQ(corpus::hashOf(foreign), before);

    open(good);
    EXPECT_TRUE(d->messages.empty()) << d->lastText().toStdString();
    EXPECT_EQ(w->findChild<QLabel *>("LabelCount")->text(), "12");
}

// Another program holds the lesson locked while the editor adds and saves: a clear
// message, nothing half-written, and the same command works once the lock is gone.
TEST_F(EditorCorpus, EditorMeetsALockedLesson)
{
    const fixture::ShortLockWait shortWait;
    open(good);
    unlock();
    ASSERT_TRUE(w->findChild<QAction *>("mnuDodaj")->isEnabled());
    const auto before = fixture::countRows(good, "mowa");
    {
        fixture::RawLock lock(good);
        d->clear();
        w->findChild<QAction *>("mnuDodaj")->trigger();
        ASSERT_FALSE(d->messages.empty());
        bool error = false;
        for (const auto &m : d->messages)
            error |= m.kind == platform::MsgKind::Error || m.kind == platform::MsgKind::Warning;
        EXPECT_TRUE(error) << d->lastText().toStdString();
    }
    EXPECT_EQ(fixture::countRows(good, "mowa"), before);
    d->clear();
    w->findChild<QAction *>("mnuDodaj")->trigger();
    EXPECT_EQ(fixture::countRows(good, "mowa"), before + 1);
    for (const auto &m : d->messages)
        EXPECT_NE(m.kind, platform::MsgKind::Error) << m.text.toStdString();
    // The new record carries a picture: no half-done add.
    const auto rows = fixture::query(good, "SELECT count(*) FROM mowa WHERE picture IS NULL");
    EXPECT_EQ(rows.at(0).at(0).bytes, "0");
}

// The viewer and the editor on one lesson at once: the editor's add is seen by the
// viewer at its next open, and the viewer's reading never blocks the editor.
TEST_F(ProgramsCorpus, ViewerAndEditorShareALesson)
{
    start();
    dlg->pushOpenFile(QString::fromStdString(good));
    FMain->findChild<QAction *>(QStringLiteral("mnuBaza"))->trigger();
    FMain->findChild<QAction *>(QStringLiteral("mnuNastepny"))->trigger();
    auto editor = std::make_unique<TFEdycja>();
    editor->show();
    dlg->pushOpenFile(QString::fromStdString(good));
    editor->findChild<QAction *>("mnuOpen")->trigger();
    editor->findChild<QLineEdit *>("edautor")->setText("x");
    editor->findChild<QLineEdit *>("edautor")->setText(QString());
    dlg->clear();
    editor->findChild<QAction *>("mnuDodaj")->trigger();
    FMain->findChild<QAction *>(QStringLiteral("mnuNastepny"))->trigger();
    clock->advance(20000);
    for (const auto &m : dlg->messages)
        EXPECT_NE(m.kind, platform::MsgKind::Error) << m.text.toStdString();
    EXPECT_EQ(fixture::countRows(good, "mowa"), 13);
    dlg->pushOpenFile(QString::fromStdString(good));
    FMain->findChild<QAction *>(QStringLiteral("mnuBaza"))->trigger();
    EXPECT_EQ(grid()->RowCount() - 1, 13);
}

} // namespace
