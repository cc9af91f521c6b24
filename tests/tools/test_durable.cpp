// lekcja import: what it writes is synced before "Zapisano" and named before the records
// that name it, a kill after any step leaves the old lesson or the new one whole, what a
// killed run left is found again (put in place when a record names it), a trial run
// names every faulty row, and what is not a file is said so.
#include "ToolFixture.h"

#include "Durable.h"
#include "Errors.h"
#include "Import.h"

#include "PhraseCipher.h"
#include "SoundPath.h"

#include <QDateTime>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>

#include <sys/stat.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace lekcja;

namespace {

// One observed step: for a rename, path is the file being renamed and to is its new name; for
// syncs and the commit these tests read only path.
struct Step {
    FileStep step;
    QString path, to;
};

// Records every sync and rename of the import while it lives.
class StepLog {
public:
    StepLog()
    {
        // Each step is appended in the order the import reports it, so an index into steps gives
        // the order of events.
        setFileStepObserver([this](FileStep s, const QString &p, const QString &t) { steps.push_back({s, p, t}); });
    }
    // Resetting to an empty function keeps later imports from calling a lambda that holds this
    // after the log is gone.
    ~StepLog() { setFileStepObserver({}); }
    std::vector<Step> steps;
};

// Returns the message of the ToolError, or a fixed text when the import succeeds, so a comparison
// fails with a readable value instead of an escaping exception.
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
    // The child exits at once and waitpid reaps it, so the returned ID names a process that has
    // ended, as a killed run's would.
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
    // The source sounds lie outside the lesson folder, so each one must be copied in.
    write(QStringLiteral("media/kot.wav"), wavBytes(300));
    write(QStringLiteral("media/pies.wav"), wavBytes(400));
    write(QStringLiteral("media/audio/Dom.WAV"), wavBytes(500));
    // renames counts every file that gets a name: a new lesson with two sounds gives 3 (the lesson
    // plus both sounds), an existing lesson with one sound gives 1, and the copy gives 2 (the
    // lesson plus audio/Dom.WAV).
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
        // A fresh lekcje folder for each case, so a lesson left by the previous case cannot turn a
        // new-lesson case into an existing one.
        QDir(path(QStringLiteral("lekcje"))).removeRecursively();
        QDir(dir.path()).mkpath(QStringLiteral("lekcje"));
        if (c.existing) {
            // The first lesson is made before the log exists, so its steps are not counted.
            writeText(QStringLiteral("pierwsza.csv"), QStringLiteral("fraza1\nx\n"));
            NoProgress none;
            runImport(options(QStringLiteral("pierwsza.csv"), QStringLiteral("lekcje/l.db")), none);
        }
        writeText(QStringLiteral("t.csv"), QString::fromUtf16(c.table));
        ImportOptions o = options(QStringLiteral("t.csv"), QStringLiteral("lekcje/l.db"));
        o.mediaDir = path(QStringLiteral("media"));
        // Logging starts here, so only this import's steps are checked.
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
            // The file must have been synced under the name it had while unfinished, somewhere
            // before its rename.
            const auto synced = std::find_if(log.steps.begin(), log.steps.begin() + std::ptrdiff_t(i), [&](const Step &e) {
                return e.step == FileStep::SyncFile && e.path == s.path;
            });
            EXPECT_NE(synced, log.steps.begin() + std::ptrdiff_t(i)) << "not synced before its rename: " << s.to.toStdString();
            const QString folder = QFileInfo(s.to).absolutePath();
            bool folderSynced = false;
            // Scans every later step; the flag ends true only when a sync of that folder follows
            // the last rename into it.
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
    // The test's own PID is alive, so a file carrying it counts as belonging to a run still going
    // on.
    const long dead = deadPid();
    const long living = long(::getpid());
    // Three names from the ended run are removed, the database journal among them; the rest differ
    // by a living PID, no PID, no leading dot, another base name or a further suffix, and stay.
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
    // A plain import into a new lesson clears the lesson's folder first.
    const ImportResult r = runImport(options(QStringLiteral("t.csv"), QStringLiteral("lekcje/l.db")), none);
    QStringList expected;
    for (const Case &c : cases) {
        EXPECT_EQ(QFileInfo::exists(path(QStringLiteral("lekcje/") + c.name)), !c.removed) << c.name.toStdString();
        if (c.removed)
            expected << c.name;
    }
    // Both lists are sorted so the comparison ignores the order of removal; leftoversRemoved holds
    // bare file names, not paths.
    expected.sort();
    QStringList said = r.leftoversRemoved;
    said.sort();
    EXPECT_EQ(said, expected);
    // Clearing does not keep the import from writing its lesson.
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("lekcje/l.db"))));
}

// A killed import of the program itself leaves its unfinished files; the next run says it
// removed them.
TEST_F(Durable, TheProgramSaysWhatItRemoved)
{
    // The leftover's name carries a PID that has ended.
    const QString leftover = QStringLiteral(".l.db.%1-q1W2e3.czesc").arg(deadPid());
    write(QStringLiteral("lekcje/") + leftover, QByteArray("SQLite format 3"));
    writeText(QStringLiteral("t.csv"), QStringLiteral("fraza1\na\n"));
    QProcess p;
    // Runs the built program; the removal notice must reach standard error even with --cicho
    // given.
    p.start(QStringLiteral(LEKCJA_EXE), {QStringLiteral("import"), path(QStringLiteral("t.csv")),
                                         path(QStringLiteral("lekcje/l.db")), QStringLiteral("--kod-autora"),
                                         QStringLiteral("autor"), QStringLiteral("--cicho")});
    // Up to 120 seconds for the whole run.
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
    // Rows 2 and 6 are correct; rows 3 and 7 name missing files, row 4 holds a character the table
    // refuses, and row 5 breaks the quoting of its first field.
    writeText(QStringLiteral("t.csv"),
              QStringLiteral("fraza1,obraz,dzwiek1\n"
                             "ok,kot.jpg,\n"
                             "a,brak.jpg,\n"
                             "Жук,,\n"
                             "\"ab\"c,,\n"
                             "ok2,,\n"
                             "b,,brak.wav\n"));
    ImportOptions o = options(QStringLiteral("t.csv"), QStringLiteral("lekcje/l.db"));
    // A trial run checks every row instead of stopping at the first fault, and writes no lesson.
    o.dryRun = true;
    const QString message = errorOf(o);
    const QStringList lines = message.split(u'\n');
    // One summary line plus one line per faulty row: 1 + 4 = 5.
    ASSERT_EQ(lines.size(), 5) << message.toStdString();
    // Of the six data rows, 4 are faulty and 2 correct.
    EXPECT_EQ(lines[0], QStringLiteral("błędne wiersze tabeli: 4 (poprawne: 2)"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("wiersz 3: nie ma pliku „brak.jpg”")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("wiersz 4: znak „Ж”")));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("wiersz 5: pole 1 kończy się cudzysłowem")));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("wiersz 7: nie ma pliku „brak.wav”")));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("lekcje/l.db"))));

    // A long table of faulty rows names the first ones and counts the rest.
    QString many = QStringLiteral("fraza1,obraz\n");
    // kListedRowErrors + 7 rows, each naming a missing picture.
    for (int i = 0; i < kListedRowErrors + 7; ++i)
        many += QStringLiteral("a,brak%1.jpg\n").arg(i);
    writeText(QStringLiteral("t.csv"), many);
    const QStringList manyLines = errorOf(o).split(u'\n');
    // The summary line, kListedRowErrors listed rows, and one line counting the 7 that are not
    // listed.
    ASSERT_EQ(manyLines.size(), kListedRowErrors + 2);
    EXPECT_EQ(manyLines.last(), QStringLiteral("… i 7 dalszych błędnych wierszy"));
}

TEST_F(Durable, WhatIsNoRegularFileIsSaidSo)
{
    // Folders made under names that look like files.
    QDir(dir.path()).mkpath(QStringLiteral("obraz.jpg"));
    QDir(dir.path()).mkpath(QStringLiteral("dzwiek.wav"));
    QDir(dir.path()).mkpath(QStringLiteral("lekcje/katalog.db"));
    // A named pipe is neither a folder nor a regular file, so it gets the second message.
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
        // Every case expects the import to fail; the message is matched by containment.
        const QString message = errorOf(options(QStringLiteral("t.csv"), QString::fromUtf16(c.lesson)));
        EXPECT_TRUE(message.contains(QString::fromUtf16(c.message))) << message.toStdString();
    }
}

namespace {

// Every sound a record of the lesson names, by the name it is stored under; a file the
// viewer does not find is mapped to an empty array.
QMap<QString, QByteArray> namedSounds(const QString &lesson)
{
    QMap<QString, QByteArray> sounds;
    // Reads muzyk1 and muzyk2 of every record; empty and NULL values are skipped.
    for (const auto &row : fixture::query(lesson.toStdString(), "SELECT muzyk1, muzyk2 FROM mowa"))
        for (const auto &v : row)
            if (!v.bytes.empty()) {
                const QString name = QString::fromStdString(v.bytes);
                // An empty result means no file was found under that name, and the map then holds
                // an empty array, which the callers look for.
                const QString found = platform::resolveSoundFile(QFileInfo(lesson).absolutePath(), name);
                sounds.insert(name, found.isEmpty() ? QByteArray() : readFileBytes(found));
            }
    return sounds;
}

QStringList unfinishedIn(const QString &folder)
{
    // Hidden files whose names start with a dot and contain .czesc, the -journal kind included.
    return QDir(folder).entryList({QStringLiteral(".*.czesc*")}, QDir::Files | QDir::Hidden);
}

} // namespace

// The files a record names are in place, and their folders synced, before the records
// become the lesson's: the commit (or a new lesson's name) comes after them all.
TEST_F(Durable, TheRecordsAreCommittedOnlyAfterTheirFilesHaveTheirNames)
{
    write(QStringLiteral("media/kot.wav"), wavBytes(300));
    write(QStringLiteral("media/audio/Dom.WAV"), wavBytes(500));
    // New and existing lessons with a plain sound, and copies whose stored name puts the sound in
    // an audio subfolder.
    struct Case {
        const char *what;
        const char16_t *table;
        bool existing;
    } cases[] = {
        {"existing lesson", u"fraza1,dzwiek1\na,kot.wav\n", true},
        {"new lesson", u"fraza1,dzwiek1\na,kot.wav\n", false},
        {"copy into a new folder", u"ID;lp;muzyk1\n7;001;audio\\Dom.WAV\n", false},
        {"copy into an existing lesson", u"ID;lp;muzyk1\n7;050;audio\\Dom.WAV\n", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(path(QStringLiteral("lekcje"))).removeRecursively();
        QDir(dir.path()).mkpath(QStringLiteral("lekcje"));
        const QString lesson = path(QStringLiteral("lekcje/l.db"));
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

        const auto commit = std::find_if(log.steps.begin(), log.steps.end(),
                                         [](const Step &s) { return s.step == FileStep::Commit; });
        // Exactly one commit, on the lesson path, in every case, a new lesson included.
        ASSERT_NE(commit, log.steps.end());
        EXPECT_EQ(commit->path, lesson);
        EXPECT_EQ(std::count_if(log.steps.begin(), log.steps.end(), [](const Step &s) { return s.step == FileStep::Commit; }), 1);
        for (auto s = log.steps.begin(); s != log.steps.end(); ++s) {
            // The lesson file's own rename is exempt; only the files its records name must come
            // before the commit.
            if (s->step != FileStep::Rename || s->to == lesson)
                continue;
            EXPECT_LT(s, commit) << "named after the commit: " << s->to.toStdString();
            const QString folder = QFileInfo(s->to).absolutePath();
            // Between each rename and the commit, the renamed file's folder must be synced.
            EXPECT_TRUE(std::any_of(s, commit, [&](const Step &e) { return e.step == FileStep::SyncFolder && e.path == folder; }))
                << "folder not synced before the commit: " << folder.toStdString();
        }
        // A new folder's own name is synced in the folder that holds it.
        if (QFileInfo(QFileInfo(lesson).absolutePath() + QStringLiteral("/audio")).isDir())
            EXPECT_TRUE(std::any_of(log.steps.begin(), commit, [&](const Step &e) {
                // Checked only when the import created lekcje/audio, as in the two copy cases.
                return e.step == FileStep::SyncFolder && e.path == QFileInfo(lesson).absolutePath();
            }));
        // Every sound a record names is found with content.
        EXPECT_FALSE(namedSounds(lesson).values().contains(QByteArray()));
    }
}

// The import is killed after each of its steps in turn. Whatever it was doing, the
// folder then holds the lesson as it was (perhaps beside sounds nothing names yet) or the
// new records with every sound they name; the next import keeps every named sound and
// leaves nothing unfinished behind.
TEST_F(Durable, AKillAfterAnyStepLeavesTheOldLessonOrTheNewRecordsWithTheirSounds)
{
    write(QStringLiteral("media/kot.wav"), wavBytes(300));
    write(QStringLiteral("media/pies.wav"), wavBytes(400));
    write(QStringLiteral("media/audio/Dom.WAV"), wavBytes(500));
    // pierwsza.csv gives the existing lesson one record naming kot.wav; nastepna.csv is the plain
    // table imported after each kill.
    writeText(QStringLiteral("pierwsza.csv"), QStringLiteral("fraza1,dzwiek1\nstary,kot.wav\n"));
    writeText(QStringLiteral("nastepna.csv"), QStringLiteral("fraza1\nnastępny\n"));
    struct Case {
        const char *what;
        const char16_t *table;
        bool existing;
        // newRecords is the number of data rows each table adds: 2, 1 and 1.
        int newRecords;
    } cases[] = {
        {"existing lesson", u"fraza1,dzwiek1,dzwiek2\na,pies.wav,kot.wav\nb,,pies.wav\n", true, 2},
        {"new lesson", u"fraza1,dzwiek1,dzwiek2\na,pies.wav,kot.wav\n", false, 1},
        {"copy with a name in a folder", u"ID;lp;muzyk1;muzyk2\n7;050;audio\\Dom.WAV;pies.wav\n", true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeText(QStringLiteral("t.csv"), QString::fromUtf16(c.table));
        const QString lesson = path(QStringLiteral("lekcje/l.db"));
        // start rebuilds the folder to the same state before every run; the existing lesson is
        // imported with its media, so kot.wav is in place.
        const auto start = [&] {
            QDir(path(QStringLiteral("lekcje"))).removeRecursively();
            QDir(dir.path()).mkpath(QStringLiteral("lekcje"));
            if (c.existing) {
                ImportOptions first = options(QStringLiteral("pierwsza.csv"), QStringLiteral("lekcje/l.db"));
                first.mediaDir = path(QStringLiteral("media"));
                NoProgress none;
                runImport(first, none);
            }
        };
        ImportOptions o = options(QStringLiteral("t.csv"), QStringLiteral("lekcje/l.db"));
        o.mediaDir = path(QStringLiteral("media"));
        // The steps of a whole run, counted on a run of its own.
        start();
        // A full run in this process counts the steps; the log is scoped so its observer is gone
        // before the forked runs set their own.
        int steps = 0;
        {
            StepLog log;
            NoProgress none;
            runImport(o, none);
            steps = int(log.steps.size());
        }
        ASSERT_GE(steps, 4);
        // k runs over every step index of the full run.
        for (int k = 0; k < steps; ++k) {
            SCOPED_TRACE("killed after step " + std::to_string(k));
            start();
            // Counted before the fork, so the records left after the kill can be compared.
            const qint64 oldRecords = c.existing ? fixture::countRows(lesson.toStdString(), "mowa") : 0;
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                int seen = 0;
                // In the child, the step reported with index k (from 0) ends the process through
                // _exit, which runs no destructors or cleanup; for example, k = 0 ends it at the
                // first reported step.
                setFileStepObserver([&](FileStep, const QString &, const QString &) {
                    if (seen++ == k)
                        ::_exit(42);
                });
                NoProgress none;
                try {
                    // Exit 1 on a thrown error and exit 0 on a finished run both fail the check
                    // below, which wants 42.
                    runImport(o, none);
                } catch (...) {
                    ::_exit(1);
                }
                ::_exit(0);
            }
            int status = 0;
            ::waitpid(child, &status, 0);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 42) << "the run did not reach the step";

            if (QFileInfo::exists(lesson)) {
                const qint64 records = fixture::countRows(lesson.toStdString(), "mowa");
                // A surviving lesson holds either the old records alone or the old ones plus all
                // new ones, never part of them: an existing lesson with 1 record and 2 new rows
                // must hold 1 or 3.
                EXPECT_TRUE(records == oldRecords || records == oldRecords + c.newRecords) << records;
                const auto sounds = namedSounds(lesson);
                EXPECT_FALSE(sounds.values().contains(QByteArray())) << QStringList(sounds.keys()).join(u' ').toStdString();
            } else {
                // No lesson file is allowed only when there was none before the run.
                EXPECT_FALSE(c.existing);
            }
            ImportOptions next = options(QStringLiteral("nastepna.csv"), QStringLiteral("lekcje/l.db"));
            NoProgress none;
            // The next import must succeed beside whatever the killed child left, whose PID has
            // been reaped.
            ASSERT_NO_THROW(runImport(next, none));
            EXPECT_FALSE(namedSounds(lesson).values().contains(QByteArray()));
            // Nothing unfinished remains: each leftover was restored or removed.
            EXPECT_EQ(unfinishedIn(path(QStringLiteral("lekcje"))), QStringList());
        }
    }
}

// An older import named its records before their sounds and could be cut between: the
// next import puts such a leftover where its record looks for it (synced, folder
// synced) instead of removing it; one no record names still goes.
TEST_F(Durable, ALeftoverARecordNamesIsPutInPlaceNotRemoved)
{
    const long dead = deadPid();
    const std::string key = DefaultLessonKey();
    struct Case {
        const char *what;
        std::string stored;                 // the record's muzyk1
        QStringList leftovers;              // in the lesson's folder, the first the newest
        QString place;                      // where it must end up; empty: removed
    } cases[] = {
        {"a plain name", "kot.wav", {QStringLiteral(".kot.wav.%1-a1B2c3.czesc").arg(dead)}, QStringLiteral("kot.wav")},
        {"a name in a folder", "audio\\Dom.WAV", {QStringLiteral(".Dom.WAV.%1-a1B2c3.czesc").arg(dead)},
         QStringLiteral("audio/Dom.WAV")},
        {"an encoded name", PhraseCipher("E", "tajne.wav", key), {QStringLiteral(".tajne.wav.%1-a1B2c3.czesc").arg(dead)},
         QStringLiteral("tajne.wav")},
        {"letter case forgiven", "KOT.WAV", {QStringLiteral(".kot.wav.%1-a1B2c3.czesc").arg(dead)}, QStringLiteral("KOT.WAV")},
        {"the newest of two", "kot.wav",
         {QStringLiteral(".kot.wav.%1-n0wY99.czesc").arg(dead), QStringLiteral(".kot.wav.%1-stAry1.czesc").arg(dead)},
         QStringLiteral("kot.wav")},
        {"named by no record", "pies.wav", {QStringLiteral(".kot.wav.%1-a1B2c3.czesc").arg(dead)}, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(path(QStringLiteral("lekcje"))).removeRecursively();
        QDir(dir.path()).mkpath(QStringLiteral("lekcje"));
        writeText(QStringLiteral("pierwsza.csv"), QStringLiteral("fraza1\nx\n"));
        NoProgress none;
        // The first import makes the lesson; insertRecord then adds a record naming c.stored
        // directly.
        runImport(options(QStringLiteral("pierwsza.csv"), QStringLiteral("lekcje/l.db")), none);
        fixture::insertRecord(bytesPath(QStringLiteral("lekcje/l.db")), {.lp = "002", .werset1 = "y", .muzyk1 = c.stored});
        // Leftover i holds wavBytes(200 + 100 * i) and is 60 * i seconds older, so leftovers[0] is
        // the newest and holds the 200-byte sound.
        for (int i = 0; i < c.leftovers.size(); ++i) {
            const QString file = path(QStringLiteral("lekcje/") + c.leftovers[i]);
            write(QStringLiteral("lekcje/") + c.leftovers[i], wavBytes(200 + 100 * i));
            QFile f(file);
            // setFileTime works on an open file.
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.setFileTime(QDateTime::currentDateTime().addSecs(-60 * i), QFileDevice::FileModificationTime);
        }
        writeText(QStringLiteral("t.csv"), QStringLiteral("fraza1\nz\n"));
        StepLog log;
        // A plain one-row import clears the folder first.
        const ImportResult r = runImport(options(QStringLiteral("t.csv"), QStringLiteral("lekcje/l.db")), none);
        if (c.place.isEmpty()) {
            // The pies.wav record names no leftover, so the kot.wav leftover is removed, not
            // restored.
            EXPECT_TRUE(r.leftoversRestored.isEmpty());
        } else {
            // The restored file takes the record's spelling and folder: KOT.WAV rather than the
            // leftover's kot.wav, and audio/Dom.WAV although the leftover lay beside the lesson.
            const QString target = path(QStringLiteral("lekcje/") + c.place);
            EXPECT_EQ(r.leftoversRestored, QStringList{target});
            // The newest leftover wins: 200 bytes, not the 300 of the older one.
            EXPECT_EQ(readFileBytes(target), wavBytes(200));
            const auto renamed = std::find_if(log.steps.begin(), log.steps.end(),
                                              [&](const Step &s) { return s.step == FileStep::Rename && s.to == target; });
            ASSERT_NE(renamed, log.steps.end());
            // It is synced under its unfinished name before the rename, and its folder is synced
            // after.
            EXPECT_TRUE(std::any_of(log.steps.begin(), renamed, [&](const Step &s) {
                return s.step == FileStep::SyncFile && s.path == renamed->path;
            }));
            EXPECT_TRUE(std::any_of(renamed, log.steps.end(), [&](const Step &s) {
                return s.step == FileStep::SyncFolder && s.path == QFileInfo(target).absolutePath();
            }));
        }
        // Every leftover is either restored or removed; for the newest of two, 1 + 1 = 2.
        EXPECT_EQ(r.leftoversRemoved.size() + r.leftoversRestored.size(), c.leftovers.size());
        EXPECT_EQ(unfinishedIn(path(QStringLiteral("lekcje"))), QStringList());
    }
}

// The same clearing as the editor calls it when it opens a lesson: what a record names is
// put in place, the rest goes; beside a file no one can read as a lesson nothing goes.
TEST_F(Durable, TheEditorsClearingKeepsWhatARecordNames)
{
    const long dead = deadPid();
    writeText(QStringLiteral("t.csv"), QStringLiteral("fraza1\nx\n"));
    NoProgress none;
    runImport(options(QStringLiteral("t.csv"), QStringLiteral("lekcje/l.db")), none);
    // The record's name is encoded with a key other than the default, and the clearing is handed
    // this key to read it.
    const std::string key = "inny klucz";
    fixture::insertRecord(bytesPath(QStringLiteral("lekcje/l.db")),
                          {.lp = "002", .werset1 = "y", .muzyk1 = PhraseCipher("E", "kot.wav", key)});
    const QString named = QStringLiteral(".kot.wav.%1-a1B2c3.czesc").arg(dead);
    const QString other = QStringLiteral(".pies.wav.%1-a1B2c3.czesc").arg(dead);
    write(QStringLiteral("lekcje/") + named, wavBytes(300));
    write(QStringLiteral("lekcje/") + other, wavBytes(400));

    write(QStringLiteral("lekcje/zepsuta.db"), QByteArray("to nie lekcja"));
    // Beside a file that is not a lesson, the clearing removes nothing, and both leftovers remain.
    EXPECT_EQ(clearLeftoversBeside(path(QStringLiteral("lekcje/zepsuta.db"))).removed, QStringList());
    EXPECT_EQ(unfinishedIn(path(QStringLiteral("lekcje"))).size(), 2);

    // With the key, kot.wav's leftover is restored and listed by full path, while pies.wav's is
    // removed and listed by bare name.
    const Leftovers l = clearLeftoversBeside(path(QStringLiteral("lekcje/l.db")), QString::fromStdString(key));
    EXPECT_EQ(l.restored, QStringList{path(QStringLiteral("lekcje/kot.wav"))});
    EXPECT_EQ(l.removed, QStringList{other});
    EXPECT_EQ(readFileBytes(path(QStringLiteral("lekcje/kot.wav"))), wavBytes(300));
    EXPECT_EQ(unfinishedIn(path(QStringLiteral("lekcje"))), QStringList());
}
