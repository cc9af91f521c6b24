// lekcja import: what it writes is synced before "Zapisano", what a killed run left is
// found again, a trial run names every faulty row, and what is not a file is said so.
#include "ToolFixture.h"

#include "Durable.h"
#include "Errors.h"
#include "Import.h"

#include <QFileInfo>
#include <QProcess>

#include <algorithm>

#include <sys/stat.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace lekcja;

namespace {

struct Step {
    FileStep step;
    QString path, to;
};

// Records every sync and rename of the import while it lives.
class StepLog {
public:
    StepLog()
    {
        setFileStepObserver([this](FileStep s, const QString &p, const QString &t) { steps.push_back({s, p, t}); });
    }
    ~StepLog() { setFileStepObserver({}); }
    std::vector<Step> steps;
};

QString errorOf(const ImportOptions &o)
{
    NoProgress none;
    try {
        runImport(o, none);
    } catch (const ToolError &e) {
        return e.message();
    }
    return QStringLiteral("no error");
}

// The ID of a process that has ended.
long deadPid()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return long(child);
}

} // namespace

class Durable : public ToolTest {};

// Every file the import writes is synced before it gets its name, and every folder that
// got a name is synced after the last rename into it: a new lesson, an existing one,
// copied and stored-name sounds in a subfolder.
TEST_F(Durable, EachWrittenFileIsSyncedThenRenamedThenItsFolderSynced)
{
    write(QStringLiteral("media/kot.wav"), wavBytes(300));
    write(QStringLiteral("media/pies.wav"), wavBytes(400));
    write(QStringLiteral("media/audio/Dom.WAV"), wavBytes(500));
    struct Case {
        const char *what;
        const char16_t *table;
        bool existing;
        int renames;
    } cases[] = {
        {"new lesson with sounds", u"fraza1,dzwiek1,dzwiek2\na,kot.wav,pies.wav\n", false, 3},
        {"existing lesson with a sound", u"fraza1,dzwiek1\na,kot.wav\n", true, 1},
        {"copy with a stored name in a folder", u"ID;lp;muzyk1\n7;001;audio\\Dom.WAV\n", false, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(path(QStringLiteral("lekcje"))).removeRecursively();
        QDir(dir.path()).mkpath(QStringLiteral("lekcje"));
        if (c.existing) {
            writeText(QStringLiteral("pierwsza.csv"), QStringLiteral("fraza1\nx\n"));
            NoProgress none;
            runImport(options(QStringLiteral("pierwsza.csv"), QStringLiteral("lekcje/l.db")), none);
        }
        writeText(QStringLiteral("t.csv"), QString::fromUtf16(c.table));
        ImportOptions o = options(QStringLiteral("t.csv"), QStringLiteral("lekcje/l.db"));
        o.mediaDir = path(QStringLiteral("media"));
        StepLog log;
        NoProgress none;
        runImport(o, none);

        int renames = 0;
        for (std::size_t i = 0; i < log.steps.size(); ++i) {
            const Step &s = log.steps[i];
            if (s.step != FileStep::Rename)
                continue;
            ++renames;
            EXPECT_TRUE(QFileInfo::exists(s.to)) << s.to.toStdString();
            const auto synced = std::find_if(log.steps.begin(), log.steps.begin() + std::ptrdiff_t(i), [&](const Step &e) {
                return e.step == FileStep::SyncFile && e.path == s.path;
            });
            EXPECT_NE(synced, log.steps.begin() + std::ptrdiff_t(i)) << "not synced before its rename: " << s.to.toStdString();
            const QString folder = QFileInfo(s.to).absolutePath();
            bool folderSynced = false;
            for (std::size_t k = i + 1; k < log.steps.size(); ++k) {
                if (log.steps[k].step == FileStep::Rename && QFileInfo(log.steps[k].to).absolutePath() == folder)
                    folderSynced = false;   // a later rename into it needs a later sync
                if (log.steps[k].step == FileStep::SyncFolder && log.steps[k].path == folder)
                    folderSynced = true;
            }
            EXPECT_TRUE(folderSynced) << "folder not synced after the rename of " << s.to.toStdString();
        }
        EXPECT_EQ(renames, c.renames);
    }
}

TEST_F(Durable, AKilledRunsLeftoversAreRemovedByTheNextAndOthersKept)
{
    const long dead = deadPid();
    const long living = long(::getpid());
    struct Case {
        QString name;
        bool removed;
    } cases[] = {
        {QStringLiteral(".l.db.%1-a1B2c3.czesc").arg(dead), true},
        {QStringLiteral(".l.db.%1-a1B2c3.czesc-journal").arg(dead), true},
        {QStringLiteral(".kot.wav.%1-Zz9Yy8.czesc").arg(dead), true},
        {QStringLiteral(".kot.wav.%1-Zz9Yy8.czesc").arg(living), false},   // its run still goes on
        {QStringLiteral(".kot.wav.Zz9Yy8.czesc"), false},                   // no process named
        {QStringLiteral("kot.wav.%1-Zz9Yy8.czesc").arg(dead), false},       // not hidden
        {QStringLiteral(".notatki.%1-abc.czesc").arg(dead), false},          // not the tool's form
        {QStringLiteral(".kot.wav.%1-Zz9Yy8.czesc.bak").arg(dead), false},
    };
    for (const Case &c : cases)
        write(QStringLiteral("lekcje/") + c.name, QByteArray("resztka"));
    writeText(QStringLiteral("t.csv"), QStringLiteral("fraza1\na\n"));
    NoProgress none;
    const ImportResult r = runImport(options(QStringLiteral("t.csv"), QStringLiteral("lekcje/l.db")), none);
    QStringList expected;
    for (const Case &c : cases) {
        EXPECT_EQ(QFileInfo::exists(path(QStringLiteral("lekcje/") + c.name)), !c.removed) << c.name.toStdString();
        if (c.removed)
            expected << c.name;
    }
    expected.sort();
    QStringList said = r.leftoversRemoved;
    said.sort();
    EXPECT_EQ(said, expected);
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("lekcje/l.db"))));
}

// A killed import of the program itself leaves its unfinished files; the next run says it
// removed them.
TEST_F(Durable, TheProgramSaysWhatItRemoved)
{
    const QString leftover = QStringLiteral(".l.db.%1-q1W2e3.czesc").arg(deadPid());
    write(QStringLiteral("lekcje/") + leftover, QByteArray("SQLite format 3"));
    writeText(QStringLiteral("t.csv"), QStringLiteral("fraza1\na\n"));
    QProcess p;
    p.start(QStringLiteral(LEKCJA_EXE), {QStringLiteral("import"), path(QStringLiteral("t.csv")),
                                         path(QStringLiteral("lekcje/l.db")), QStringLiteral("--kod-autora"),
                                         QStringLiteral("autor"), QStringLiteral("--cicho")});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("usunięto pliki, które zostawił w katalogu lekcji przerwany wcześniej import: ") +
                             leftover))
        << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("lekcje/") + leftover)));
}

TEST_F(Durable, TrialRunNamesEveryFaultyRowUpToTheCap)
{
    write(QStringLiteral("kot.jpg"), makeJpeg(20, 20));
    writeText(QStringLiteral("t.csv"),
              QStringLiteral("fraza1,obraz,dzwiek1\n"
                             "ok,kot.jpg,\n"
                             "a,brak.jpg,\n"
                             "Жук,,\n"
                             "\"ab\"c,,\n"
                             "ok2,,\n"
                             "b,,brak.wav\n"));
    ImportOptions o = options(QStringLiteral("t.csv"), QStringLiteral("lekcje/l.db"));
    o.dryRun = true;
    const QString message = errorOf(o);
    const QStringList lines = message.split(u'\n');
    ASSERT_EQ(lines.size(), 5) << message.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("błędne wiersze tabeli: 4 (poprawne: 2)"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("wiersz 3: nie ma pliku „brak.jpg”")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("wiersz 4: znak „Ж”")));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("wiersz 5: pole 1 kończy się cudzysłowem")));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("wiersz 7: nie ma pliku „brak.wav”")));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("lekcje/l.db"))));

    // A long table of faulty rows names the first ones and counts the rest.
    QString many = QStringLiteral("fraza1,obraz\n");
    for (int i = 0; i < kListedRowErrors + 7; ++i)
        many += QStringLiteral("a,brak%1.jpg\n").arg(i);
    writeText(QStringLiteral("t.csv"), many);
    const QStringList manyLines = errorOf(o).split(u'\n');
    ASSERT_EQ(manyLines.size(), kListedRowErrors + 2);
    EXPECT_EQ(manyLines.last(), QStringLiteral("… i 7 dalszych błędnych wierszy"));
}

TEST_F(Durable, WhatIsNoRegularFileIsSaidSo)
{
    QDir(dir.path()).mkpath(QStringLiteral("obraz.jpg"));
    QDir(dir.path()).mkpath(QStringLiteral("dzwiek.wav"));
    QDir(dir.path()).mkpath(QStringLiteral("lekcje/katalog.db"));
    ASSERT_EQ(::mkfifo(bytesPath(QStringLiteral("fifo.wav")).c_str(), 0600), 0);
    struct Case {
        const char *what;
        const char16_t *table;
        const char16_t *lesson;
        const char16_t *message;
    } cases[] = {
        {"picture is a folder", u"fraza1,obraz\na,obraz.jpg\n", u"lekcje/l.db", u"wiersz 2: „obraz.jpg” jest katalogiem, a nie plikiem"},
        {"sound is a folder", u"fraza1,dzwiek1\na,dzwiek.wav\n", u"lekcje/l.db", u"wiersz 2: „dzwiek.wav” jest katalogiem, a nie plikiem"},
        {"sound is a pipe", u"fraza1,dzwiek1\na,fifo.wav\n", u"lekcje/l.db", u"wiersz 2: „fifo.wav” nie jest zwykłym plikiem"},
        {"lesson is a folder", u"fraza1\na\n", u"lekcje/katalog.db", u"jest katalogiem, a nie plikiem lekcji"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeText(QStringLiteral("t.csv"), QString::fromUtf16(c.table));
        const QString message = errorOf(options(QStringLiteral("t.csv"), QString::fromUtf16(c.lesson)));
        EXPECT_TRUE(message.contains(QString::fromUtf16(c.message))) << message.toStdString();
    }
}
