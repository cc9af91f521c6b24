// The one durable write of the programs and the tool: a copy, a file put in place,
// folders made, each step in its order for the observer, and one wording of a failure,
// a full disk said as such.
#include "DurablePath.h"
#include "SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <vector>

using platform::DurableError;
using platform::FileEvent;
using Kind = platform::FileEvent::Kind;

namespace {

// Every step while it lives.
class Steps {
public:
    // Records every FileEvent while alive and clears the observer when destroyed. Only one
    // observer is set at a time, so each Steps is scoped to end before the next is made.
    Steps() { platform::setFileEventObserver([this](const FileEvent &e) { events.push_back(e); }); }
    ~Steps() { platform::setFileEventObserver({}); }
    std::vector<FileEvent> events;
};

// Events carry paths as file-system bytes; this encodes a QString the same way so they compare
// equal.
std::string bytes(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A failed ASSERT here returns only from this helper, not from the calling test.
    ASSERT_EQ(f.write(content), content.size());
}

QStringList namesIn(const QString &folder)
{
    // Hidden names are included so a leftover dot-named temporary would show. Sorting makes the
    // list comparable.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(DurableFile, ACopyIsSyncedRenamedOverItsTargetAndItsFolderSynced)
{
    QTemporaryDir dir;
    const QString from = dir.filePath(QStringLiteral("źródło.wav"));
    const QString to = dir.filePath(QStringLiteral("kopia.wav"));
    // The 300 KiB source and the 5-byte target differ, so the whole target has to be replaced.
    writeFile(from, QByteArray(300 * 1024, 'a'));
    writeFile(to, QByteArray("stara"));
    EXPECT_FALSE(platform::sameBytes(from, to));
    Steps steps;
    DurableError e;
    ASSERT_TRUE(platform::copyFileDurably(from, to, &e)) << platform::durableErrorText(e).toStdString();
    EXPECT_TRUE(platform::sameBytes(from, to));
    ASSERT_EQ(steps.events.size(), 3u);
    EXPECT_EQ(steps.events[0].kind, Kind::SyncFile);
    // The temporary copy is made in the target's own folder, so the rename never leaves that
    // folder.
    EXPECT_EQ(QFileInfo(QFile::decodeName(steps.events[0].path.c_str())).absolutePath(), dir.path())
        << "not beside its target";
    EXPECT_EQ(steps.events[1].kind, Kind::Rename);
    EXPECT_EQ(steps.events[1].path, steps.events[0].path);
    EXPECT_EQ(steps.events[1].to, bytes(to));
    EXPECT_EQ(steps.events[2].kind, Kind::SyncFolder);
    EXPECT_EQ(steps.events[2].path, bytes(dir.path()));
    // Only the two real names remain: the temporary was renamed away, not left behind.
    EXPECT_EQ(namesIn(dir.path()), (QStringList{QStringLiteral("kopia.wav"), QStringLiteral("źródło.wav")}));
}

TEST(DurableFile, AFinishedFileIsPutInPlaceTheSameWay)
{
    QTemporaryDir dir;
    const QString from = dir.filePath(QStringLiteral(".nagranie.czesc"));
    const QString to = dir.filePath(QStringLiteral("nagranie.mp3"));
    writeFile(from, QByteArray("dźwięk"));
    Steps steps;
    // The file itself is synced, then renamed, then its folder synced; its dot-named source must
    // be gone afterwards.
    ASSERT_TRUE(platform::renameDurably(from, to));
    ASSERT_EQ(steps.events.size(), 3u);
    EXPECT_EQ(steps.events[0].kind, Kind::SyncFile);
    EXPECT_EQ(steps.events[0].path, bytes(from));
    EXPECT_EQ(steps.events[1].kind, Kind::Rename);
    EXPECT_EQ(steps.events[2].kind, Kind::SyncFolder);
    EXPECT_EQ(namesIn(dir.path()), QStringList{QStringLiteral("nagranie.mp3")});
}

// What failed, where, and errno, in one form for every caller; nothing of the copy stays.
TEST(DurableFile, AFailedStepSaysWhatWhereAndWhy)
{
    QTemporaryDir dir;
    const QString from = dir.filePath(QStringLiteral("a.wav"));
    writeFile(from, QByteArray("a"));
    const struct {
        const char *what;
        QString from, to;
        DurableError::Step step;
        QString path;
        const char *sentence;
    } cases[] = {
        {"no source", dir.filePath(QStringLiteral("brak.wav")), dir.filePath(QStringLiteral("b.wav")),
         DurableError::Step::Read, dir.filePath(QStringLiteral("brak.wav")), "nie można odczytać pliku „%1”: "},
        {"no target folder", from, dir.filePath(QStringLiteral("brak/b.wav")), DurableError::Step::Write,
         dir.filePath(QStringLiteral("brak/b.wav")), "nie można zapisać pliku „%1”: "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Steps steps;
        DurableError e;
        // The missing source fails at Read and the missing target folder at Write, both with
        // ENOENT before any step is observed.
        EXPECT_FALSE(platform::copyFileDurably(c.from, c.to, &e));
        EXPECT_EQ(e.step, c.step);
        EXPECT_EQ(e.error, ENOENT);
        EXPECT_EQ(e.path, bytes(c.path));
        const QString sentence = QString::fromUtf8(c.sentence).arg(c.path);
        // The text is the Polish sentence with the path in „” quotes, followed directly by
        // durableDetail.
        EXPECT_EQ(platform::durableErrorText(e), sentence + platform::durableDetail(e));
        // When the disk is not full, the failure text is the same as the error text.
        EXPECT_EQ(platform::durableFailureText(e), platform::durableErrorText(e)) << "the disk has room";
        EXPECT_TRUE(steps.events.empty());
        EXPECT_EQ(namesIn(dir.path()), QStringList{QStringLiteral("a.wav")});
    }
}

TEST(DurableFile, NewFoldersHaveTheirNamesSyncedInTheFolderThatHoldsThem)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a")), b = a + QStringLiteral("/b"), c = b + QStringLiteral("/c");
    QStringList made;
    {
        Steps steps;
        ASSERT_TRUE(platform::makeFoldersDurably(c, &made));
        // made lists the new folders outermost first. Each is synced in its parent, so dir, a and
        // b are synced, but c, which holds nothing new, is not.
        EXPECT_EQ(made, (QStringList{a, b, c}));
        std::vector<std::string> synced;
        for (const FileEvent &e : steps.events) {
            EXPECT_EQ(e.kind, Kind::SyncFolder);
            synced.push_back(e.path);
        }
        EXPECT_EQ(synced, (std::vector<std::string>{bytes(dir.path()), bytes(a), bytes(b)}));
    }
    // Folders that are there already: nothing made, nothing synced.
    made.clear();
    Steps steps;
    ASSERT_TRUE(platform::makeFoldersDurably(c, &made));
    EXPECT_TRUE(made.isEmpty());
    EXPECT_TRUE(steps.events.empty());
    // A folder that cannot be made is said so.
    writeFile(dir.filePath(QStringLiteral("plik")), "x");
    DurableError e;
    // Making "d" fails because its parent "plik" is a file; made may be null.
    EXPECT_FALSE(platform::makeFoldersDurably(dir.filePath(QStringLiteral("plik/d")), nullptr, &e));
    EXPECT_EQ(e.step, DurableError::Step::MakeFolder);
    EXPECT_TRUE(platform::durableErrorText(e).startsWith(QStringLiteral("nie można utworzyć katalogu „")));
    // Reset so the next check cannot pass on fields left by the previous failure.
    e = DurableError();
    EXPECT_FALSE(platform::makeFoldersDurably(dir.filePath(QStringLiteral("plik")), nullptr, &e)) << "a file is no folder";
    EXPECT_EQ(e.step, DurableError::Step::MakeFolder);
    EXPECT_EQ(e.error, ENOTDIR);
}

// The lesson tool tells the same observer when its records became the lesson's.
TEST(DurableFile, TheCommitIsToldToTheSameObserver)
{
    Steps steps;
    // The path is passed to the observer byte for byte as given.
    platform::tellCommitted("/lekcje/l.db");
    ASSERT_EQ(steps.events.size(), 1u);
    EXPECT_EQ(steps.events[0].kind, Kind::Commit);
    EXPECT_EQ(steps.events[0].path, "/lekcje/l.db");
}

// A copy onto a really full disk: the Polish words for a full disk first, the system's
// words on a line of their own, no unfinished file left; with room again it works.
TEST(DurableFile, AFullDiskIsSaidAsSuch)
{
    // A 1 MiB tmpfs; without the rights to mount one, the case is skipped rather than failed.
    robust::SmallDisk disk(1024 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here (" << disk.why() << ")";
    QTemporaryDir dir;
    const QString from = dir.filePath(QStringLiteral("duży.wav"));
    writeFile(from, QByteArray(256 * 1024, 'd'));
    const QString folder = QString::fromStdString(disk.folder());
    const QString to = folder + QStringLiteral("/kopia.wav");
    // The small disk is filled before the copy, so the 256 KiB write cannot fit.
    disk.fill(0);
    DurableError e;
    EXPECT_FALSE(platform::copyFileDurably(from, to, &e));
    // Listed while the disk is still full, so the check below shows no target appeared from the
    // failed copy.
    const QStringList before = namesIn(folder);
    EXPECT_TRUE(platform::durableDiskFull(e));
    // Taken before unfill, while the failure is current.
    const QString said = platform::durableFailureText(e);
    disk.unfill();
    const QStringList lines = said.split(u'\n');
    ASSERT_EQ(lines.size(), 2) << said.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Brak miejsca na dysku: nie można zapisać pliku „%1”. Zwolnij miejsce na "
                                       "dysku i powtórz polecenie.")
                            .arg(to));
    EXPECT_EQ(lines[1], platform::durableDetail(e));
    EXPECT_FALSE(before.contains(QStringLiteral("kopia.wav")));
    EXPECT_TRUE(namesIn(folder).filter(QStringLiteral(".czesc")).isEmpty()) << "an unfinished file stayed";
    // The same DurableError object is reused; after unfill the copy must succeed in full.
    ASSERT_TRUE(platform::copyFileDurably(from, to, &e)) << platform::durableErrorText(e).toStdString();
    EXPECT_TRUE(platform::sameBytes(from, to));
}
