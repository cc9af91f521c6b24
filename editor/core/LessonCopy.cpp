#include "LessonCopy.h"

#include "DiskRoom.h"
#include "DurablePath.h"
#include "LessonFormat.h"
#include "PhraseView.h"
#include "SQLiteTable3.h"
#include "StoreErrors.h"
#include "Transaction.h"
#include "SoundPath.h"
#include "TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <map>
#include <set>

namespace editor {

namespace {

WritableProbe &probe()
{
    static WritableProbe p;
    return p;
}

bool writableNow(const QString &path)
{
    const QByteArray file = platform::pathBytes(QFileInfo(path).absoluteFilePath());
    const QByteArray folder = platform::pathBytes(QFileInfo(path).absolutePath());
    return ::access(file.constData(), W_OK) == 0 && ::access(folder.constData(), W_OK | X_OK) == 0;
}

[[noreturn]] void fail(const QString &text)
{
    throw CopyError(text.toStdString());
}

void syncFolder(const QString &path)
{
    if (!platform::syncFolder(path))
        fail(QStringLiteral("Nie udało się utrwalić na dysku „%1”.").arg(QDir::toNativeSeparators(path)));
}

// The whole file through platform::copyFileDurably; nothing at `to` when it fails. The
// unfinished copy carries this process's ID, so the next run clears what a kill left.
void copySynced(const QString &from, const QString &to)
{
    platform::DurableError e;
    if (platform::copyFileDurably(from, to, &e))
        return;
    if (e.step == platform::DurableError::Step::Read)
        fail(QStringLiteral("Nie można odczytać pliku „%1”.").arg(QDir::toNativeSeparators(from)));
    // A full disk is said as such; anything else in the system's words.
    const QString name = QDir::toNativeSeparators(to);
    if (platform::durableDiskFull(e, QFileInfo(from).size() + platform::kRoomForASound))
        fail(platform::DiskFullText(QStringLiteral("plik „%1” nie został zapisany").arg(name),
                                    platform::durableDetail(e)));
    fail(QStringLiteral("Nie można zapisać pliku „%1”: %2").arg(name, platform::durableDetail(e)));
}

} // namespace

bool LessonWritable(const QString &path)
{
    return probe() ? probe()(path) : writableNow(path);
}

void SetWritableProbe(WritableProbe p)
{
    probe() = std::move(p);
}

namespace {

// One stored sound name of a record: the files it is found as (stored and decoded
// names alike), or a missing name when neither is beside the lesson.
void collectSound(const std::string &stored, const std::string &key, const QString &sourceDir,
                  std::map<QString, QString> &sounds, QStringList &missing)
{
    // What the viewer looks the name up by: the decoding when it decodes.
    const std::string shown = ShownPhrase(stored, key);
    bool found = false;
    for (const std::string &name : {stored, shown}) {
        if (name.empty() || name == "brak")
            continue;
        const QString text = platform::fromAnsi(name);
        const QString file = platform::resolveSoundFile(sourceDir, text);
        if (file.isEmpty())
            continue;
        QString relative = QDir::cleanPath(QString(text).replace(u'\\', u'/'));
        sounds.emplace(relative, file);
        found = true;
    }
    const QString shownText = platform::fromAnsi(shown);
    if (!found && !shown.empty() && shown != "brak" && !missing.contains(shownText))
        missing << shownText;
}

// Every sound a record names, by the name the copy's records look it up by
// (relative name in the copy -> file found).
std::map<QString, QString> soundsNamed(ISQLiteDatabase &db, const QString &sourceDir,
                                       const std::string &key, QStringList &missing)
{
    std::map<QString, QString> sounds;
    try {
        auto rows = db.GetTable(lesson::kSoundNamesQuery);
        for (rows->MoveFirst(); !rows->EOF_(); rows->Next())
            for (std::uint32_t i = 0; i < 2; ++i)
                collectSound(rows->FieldAsString(i), key, sourceDir, sounds, missing);
    } catch (const ESQLiteException &e) {
        fail(QStringLiteral("Nie udało się odczytać nazw nagrań lekcji.\n%1").arg(QString::fromStdString(lesson::StoreErrorText(e))));
    }
    return sounds;
}

// Target path -> file found, leaving out a file already there with the same content.
// Another file of the same name in the chosen folder is not overwritten.
std::map<QString, QString> soundsToCopy(const std::map<QString, QString> &sounds,
                                        const QString &targetDir)
{
    std::map<QString, QString> toCopy;
    for (const auto &[relative, file] : sounds) {
        const QString to = QDir(targetDir).filePath(relative);
        const QFileInfo there(to);
        if (there.exists() || there.isSymLink()) {
            if (there.isFile() && platform::sameBytes(file, to))
                continue;
            fail(QStringLiteral("W katalogu „%1” jest już inny plik „%2” – wybierz inny katalog.")
                     .arg(QDir::toNativeSeparators(targetDir), relative));
        }
        toCopy.emplace(to, file);
    }
    return toCopy;
}

// The sounds, each file noted in written as soon as it is there, and the folders
// they went into noted for the final sync.
void copySounds(const std::map<QString, QString> &toCopy, const QString &targetDir,
                std::set<QString> &folders, QStringList &written)
{
    for (const auto &[to, from] : toCopy) {
        const QString folder = QFileInfo(to).absolutePath();
        if (!QDir().mkpath(folder))
            fail(QStringLiteral("Nie można utworzyć katalogu „%1”.").arg(QDir::toNativeSeparators(folder)));
        copySynced(from, to);
        written << to;
        for (QString f = folder; f.size() > targetDir.size(); f = QFileInfo(f).absolutePath())
            folders.insert(f);
    }
}

// The lesson file itself; a read transaction keeps other programs from committing
// while the file is read.
void copyLessonFile(ISQLiteDatabase &db, const QString &source, const QString &target)
{
    if (db.InTransaction())
        return copySynced(source, target);
    lesson::inTransaction(db, [&] {
        db.GetTableValue(lesson::kSchemaCountQuery);
        copySynced(source, target);
    });
}

// The sounds first: the copy appears only when what it names is there. On failure the
// files this copy put there are removed again.
void writeCopy(ISQLiteDatabase &db, const QString &source, const QString &target,
               const std::map<QString, QString> &toCopy, const QString &targetDir)
{
    QStringList written;
    try {
        std::set<QString> folders{targetDir};
        copySounds(toCopy, targetDir, folders, written);
        copyLessonFile(db, source, target);
        written << target;
        // Deepest folders first, the chosen folder last.
        for (auto it = folders.rbegin(); it != folders.rend(); ++it)
            syncFolder(*it);
    } catch (const ESQLiteException &e) {
        for (const QString &f : written)
            QFile::remove(f);
        fail(QStringLiteral("Nie udało się odczytać lekcji do skopiowania.\n%1").arg(QString::fromStdString(lesson::StoreErrorText(e))));
    } catch (...) {
        for (const QString &f : written)
            QFile::remove(f);
        throw;
    }
}

} // namespace

std::map<QString, QString> MissingSounds(ISQLiteDatabase &db, const QString &folder, const std::string &key)
{
    QStringList names;
    soundsNamed(db, folder, key, names);
    std::map<QString, QString> missing;
    for (const QString &name : names) {
        const QString relative = QDir::cleanPath(QString(name).replace(u'\\', u'/'));
        // Only a place inside the lesson's folder.
        if (relative.isEmpty() || QDir::isAbsolutePath(relative) || relative.startsWith(QStringLiteral("..")))
            continue;
        missing.emplace(QFileInfo(relative).fileName(), QDir(folder).filePath(relative));
    }
    return missing;
}

CopyResult CopyLessonWithSounds(ISQLiteDatabase &db, const QString &source, const QString &target,
                                const std::string &key)
{
    const QFileInfo src(source), dst(target);
    const QString sourceDir = src.absolutePath();
    const QString targetDir = dst.absolutePath();
    if (src.canonicalFilePath() == QFileInfo(dst.absoluteFilePath()).canonicalFilePath())
        fail(QStringLiteral("Kopia nie może zastąpić samej lekcji – wybierz inny katalog albo inną nazwę."));
    if (!QFileInfo(targetDir).isDir())
        fail(QStringLiteral("Nie ma katalogu „%1”.").arg(QDir::toNativeSeparators(targetDir)));

    CopyResult result;
    const auto sounds = soundsNamed(db, sourceDir, key, result.missingSounds);
    const auto toCopy = soundsToCopy(sounds, targetDir);
    writeCopy(db, source, target, toCopy, targetDir);
    result.soundsCopied = int(toCopy.size());
    return result;
}

} // namespace editor
