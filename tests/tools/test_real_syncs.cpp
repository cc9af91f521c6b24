// The real lekcja process under a recorder of its system calls (SyncRecorder, preloaded):
// what a power cut may not take is judged from what the kernel was asked to do, not from
// what the tool says it did. Every file left in the lesson's (or the export's) folder
// was synced after its last write and before it got its name, its folder was synced
// after the name, and a folder made for it was named durably too.
#include "ToolFixture.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <map>
#include <set>

#include <dlfcn.h>

#if defined(__SANITIZE_ADDRESS__)
extern "C" void __asan_init();
#endif

namespace {

// A sanitized build's runtime must come first in the preload list, before the recorder.
QString preloadList()
{
    QString list;
#if defined(__SANITIZE_ADDRESS__)
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&__asan_init), &info) && info.dli_fname)
        list = QString::fromLocal8Bit(info.dli_fname) + u':';
#endif
    return list + QStringLiteral(SYNC_RECORDER);
}

struct Event {
    QString kind, path, to;
};

QString folderOf(const QString &path)
{
    return path.left(path.lastIndexOf(u'/'));
}

// Replays the recorded calls and names every file under `root` that a power cut could
// still take (its data, its name, or the name of a folder made for it), one a line. `before` holds
// the files that were there before the run (they need no recorded name).
std::string notDurable(const std::vector<Event> &events, const QString &root, const QSet<QString> &before)
{
    std::map<QString, bool> dirty;                  // written since its last sync
    std::map<QString, std::set<QString>> unnamed;   // folder -> names given since its last sync
    std::set<QString> named, namedDirty, madeFolders;
    for (const Event &e : events) {
        if (e.kind == u"create") {
            unnamed[folderOf(e.path)].insert(e.path);
            named.insert(e.path);
        } else if (e.kind == u"write") {
            dirty[e.path] = true;
        } else if (e.kind == u"sync") {
            dirty[e.path] = false;
            unnamed[e.path].clear();
        } else if (e.kind == u"rename" || e.kind == u"link") {
            const bool unsynced = dirty[e.path];
            if (unsynced)
                namedDirty.insert(e.to);
            else
                namedDirty.erase(e.to);
            dirty[e.to] = unsynced;
            if (e.kind == u"rename") {
                dirty.erase(e.path);
                unnamed[folderOf(e.path)].erase(e.path);
            }
            unnamed[folderOf(e.to)].insert(e.to);
            named.insert(e.to);
        } else if (e.kind == u"mkdir") {
            unnamed[folderOf(e.path)].insert(e.path);
            madeFolders.insert(e.path);
        } else if (e.kind == u"remove") {
            dirty.erase(e.path);
            namedDirty.erase(e.path);
            unnamed[folderOf(e.path)].erase(e.path);
        }
    }
    QStringList problems;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = QFileInfo(it.next()).canonicalFilePath();
        if (!before.contains(file) && !named.count(file))
            problems << QStringLiteral("appeared with no recorded name: ") + file;
        if (dirty[file])
            problems << QStringLiteral("not synced after its last write: ") + file;
        if (namedDirty.count(file))
            problems << QStringLiteral("named before its data was synced: ") + file;
        for (QString f = file; f.size() > root.size(); f = folderOf(f))
            if (unnamed[folderOf(f)].count(f))
                problems << QStringLiteral("folder not synced after the name %1 was given").arg(f);
    }
    problems.removeDuplicates();
    return problems.join(u'\n').toStdString();
}

class RealSyncs : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        root = QFileInfo(dir.path()).canonicalFilePath();
        write(QStringLiteral("media/kot.wav"), wavBytes(300));
        write(QStringLiteral("media/pies.wav"), wavBytes(400));
        write(QStringLiteral("media/audio/Dom.WAV"), wavBytes(500));
        write(QStringLiteral("media/kot.jpg"), makeJpeg(40, 30));
    }

    QSet<QString> filesUnder(const QString &folder) const
    {
        QSet<QString> files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.insert(QFileInfo(it.next()).canonicalFilePath());
        return files;
    }

    // Runs a program with the recorder preloaded; the calls it made, in order.
    std::vector<Event> recorded(const QString &program, const QStringList &args, int *exitCode = nullptr)
    {
        const QString log = path(QStringLiteral("calls-%1.log").arg(++runs));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_PRELOAD"), preloadList());
        env.insert(QStringLiteral("ORLIK_SYNC_LOG"), log);
        // A tool the sanitizer does not own may leak at exit; that is not this test's concern.
        env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(root);
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(120000)) << args.join(u' ').toStdString();
        if (exitCode)
            *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        said = QString::fromUtf8(p.readAllStandardError());
        std::vector<Event> events;
        QFile f(log);
        if (!f.open(QIODevice::ReadOnly))
            return events;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QList<QByteArray> parts = line.split('\t');
            if (parts.size() >= 2)
                events.push_back({QString::fromUtf8(parts[0]), QString::fromUtf8(parts[1]),
                                  parts.size() > 2 ? QString::fromUtf8(parts[2]) : QString()});
        }
        return events;
    }

    // Runs the tool in a folder it may change; what a power cut could take from it.
    std::string lekcja(const QStringList &args, const QString &folder, std::vector<Event> *calls = nullptr)
    {
        QDir(root).mkpath(QFileInfo(folder).absolutePath());
        const QSet<QString> before = filesUnder(folder);
        int code = -1;
        const std::vector<Event> events = recorded(QStringLiteral(LEKCJA_EXE), args, &code);
        EXPECT_EQ(code, 0) << said.toStdString();
        if (calls)
            *calls = events;
        return notDurable(events, QFileInfo(folder).canonicalFilePath(), before);
    }

    static bool has(const std::vector<Event> &events, const QString &kind, const QString &path, const QString &to = {})
    {
        return std::any_of(events.begin(), events.end(), [&](const Event &e) {
            return e.kind == kind && (path.isEmpty() || e.path == path) && (to.isEmpty() || e.to == to);
        });
    }

    QString root;
    QString said;
    int runs = 0;
};

} // namespace

// The recorder and the replay catch the fault they are here for: a real process that
// writes a file and renames it without a sync, and never syncs the folder.
TEST_F(RealSyncs, ARenameWithoutSyncIsCaught)
{
    QDir(root).mkpath(QStringLiteral("proba"));
    const QString folder = root + QStringLiteral("/proba");
    const std::vector<Event> events =
        recorded(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("echo x > proba/a.tmp && mv proba/a.tmp proba/a")});
    ASSERT_TRUE(has(events, QStringLiteral("rename"), folder + QStringLiteral("/a.tmp"), folder + QStringLiteral("/a")))
        << "the recorder saw no rename; is it preloaded?";
    const QString file = folder + QStringLiteral("/a");
    EXPECT_EQ(notDurable(events, folder, {}),
              (QStringList{QStringLiteral("not synced after its last write: ") + file,
                           QStringLiteral("named before its data was synced: ") + file,
                           QStringLiteral("folder not synced after the name %1 was given").arg(file)})
                  .join(u'\n')
                  .toStdString());
}

TEST_F(RealSyncs, ImportIntoANewLessonSyncsEveryFileBeforeItsNameAndTheFolderAfter)
{
    writeText(QStringLiteral("media/t.csv"), QStringLiteral("fraza1,obraz,dzwiek1\nkot,kot.jpg,kot.wav\n"));
    const QString lesson = root + QStringLiteral("/lekcje/l.db");
    std::vector<Event> calls;
    EXPECT_EQ(lekcja({QStringLiteral("import"), path(QStringLiteral("media/t.csv")), lesson, QStringLiteral("--kod-autora"),
                      QStringLiteral("autor"), QStringLiteral("--cicho")},
                     root + QStringLiteral("/lekcje"), &calls),
              "");
    // Not a vacuous pass: the lesson and its sound reached their names through the calls seen.
    EXPECT_TRUE(has(calls, QStringLiteral("rename"), {}, lesson)) << said.toStdString();
    EXPECT_TRUE(has(calls, QStringLiteral("rename"), {}, root + QStringLiteral("/lekcje/kot.wav")));
    EXPECT_TRUE(QFileInfo::exists(lesson));
}

TEST_F(RealSyncs, ImportIntoAnExistingLessonSyncsTheLessonBeforeTheToolEnds)
{
    writeText(QStringLiteral("media/t.csv"), QStringLiteral("fraza1,dzwiek1\nkot,kot.wav\n"));
    writeText(QStringLiteral("media/t2.csv"), QStringLiteral("fraza1,dzwiek1\npies,pies.wav\n"));
    writeText(QStringLiteral("media/kopia.csv"), QStringLiteral("ID;lp;muzyk1\n7;050;audio\\Dom.WAV\n"));
    const QString lesson = root + QStringLiteral("/lekcje/l.db");
    const QStringList code{QStringLiteral("--kod-autora"), QStringLiteral("autor"), QStringLiteral("--cicho")};
    ASSERT_EQ(lekcja(QStringList{QStringLiteral("import"), path(QStringLiteral("media/t.csv")), lesson} + code,
                     root + QStringLiteral("/lekcje")),
              "");
    struct Case {
        const char *what;
        const char *table;
        const char *named;
    } cases[] = {
        {"a sound beside the lesson", "media/t2.csv", "lekcje/pies.wav"},
        {"a copy whose sound needs a new folder", "media/kopia.csv", "lekcje/audio/Dom.WAV"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Event> calls;
        EXPECT_EQ(lekcja(QStringList{QStringLiteral("import"), path(QString::fromUtf8(c.table)), lesson} + code,
                         root + QStringLiteral("/lekcje"), &calls),
                  "");
        EXPECT_TRUE(has(calls, QStringLiteral("write"), lesson)) << "the records were not written where seen";
        EXPECT_TRUE(has(calls, QStringLiteral("sync"), lesson));
        EXPECT_TRUE(has(calls, QStringLiteral("rename"), {}, root + u'/' + QString::fromUtf8(c.named)));
    }
}

TEST_F(RealSyncs, ExportSyncsEveryFileItWritesAndEveryFolderItMakes)
{
    writeText(QStringLiteral("media/t.csv"), QStringLiteral("fraza1,obraz,dzwiek1\nkot,kot.jpg,kot.wav\n"));
    writeText(QStringLiteral("media/kopia.csv"), QStringLiteral("ID;lp;muzyk1\n7;050;audio\\Dom.WAV\n"));
    const QString lesson = root + QStringLiteral("/lekcje/l.db");
    const QStringList code{QStringLiteral("--kod-autora"), QStringLiteral("autor"), QStringLiteral("--cicho")};
    ASSERT_EQ(lekcja(QStringList{QStringLiteral("import"), path(QStringLiteral("media/t.csv")), lesson} + code,
                     root + QStringLiteral("/lekcje")),
              "");
    ASSERT_EQ(lekcja(QStringList{QStringLiteral("import"), path(QStringLiteral("media/kopia.csv")), lesson} + code,
                     root + QStringLiteral("/lekcje")),
              "");
    const QString out = root + QStringLiteral("/wyniki/eksport");
    std::vector<Event> calls;
    EXPECT_EQ(lekcja({QStringLiteral("export"), lesson, out}, out, &calls), "");
    for (const char *written : {"lekcja.csv", "autor.csv", "kot.wav", "audio/Dom.WAV"}) {
        const QString file = out + u'/' + QString::fromUtf8(written);
        EXPECT_TRUE(QFileInfo::exists(file)) << written;
        EXPECT_TRUE(has(calls, QStringLiteral("sync"), file)) << written;
    }
    EXPECT_EQ(QDir(out + QStringLiteral("/obrazy")).entryList(QDir::Files).size(), 1);
    // The export's own folder was made by the tool; its name is synced in its parent.
    EXPECT_EQ(notDurable(calls, root + QStringLiteral("/wyniki"), {}), "");
}
