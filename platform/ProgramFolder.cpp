/*
 * Decides where the programs find their shipped files and keep user settings and new lessons:
 * beside the program, in the shared data folder next to it, or in per-user folders. Every path
 * starts from programFolder(). Two function-local statics hold the folder and writability
 * overrides, and each later call reads them. settingsFile() may create the configuration folder
 * and seed its first settings file through TIniFile.
 */
#include "ProgramFolder.h"

#include "ProfileFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

namespace {
QString &overridden()
{
    // An empty string means no override, so the application's own folder is used.
    static QString folder;
    return folder;
}

std::optional<bool> &writableOverride()
{
    static std::optional<bool> writable;
    return writable;
}

bool programFolderWritable()
{
    // A set override wins over the file system, so a read-only folder can be modelled without one.
    if (writableOverride())
        return *writableOverride();
    return QFileInfo(programFolder()).isWritable();
}

QString inFolder(const QString &folder, const QString &name)
{
    return folder + QLatin1Char('/') + name;
}
} // namespace

QString programFolder()
{
    QString f = overridden();
    if (f.isEmpty())
        f = QCoreApplication::applicationDirPath();
    f = QDir::cleanPath(f);
    // The size check keeps the root "/" from being chopped to an empty path.
    while (f.size() > 1 && f.endsWith(u'/'))
        f.chop(1);
    return f;
}

void setProgramFolder(const QString &folder)
{
    overridden() = folder;
}

void setProgramFolderWritable(std::optional<bool> writable)
{
    writableOverride() = writable;
}

QString sharedDataFolder()
{
    return QDir::cleanPath(programFolder() + QStringLiteral("/../share/orlik"));
}

bool programFolderTakesUserFiles()
{
    // A writable folder with a shared data folder beside it is an installed layout, so user files
    // go elsewhere.
    return programFolderWritable() && !QFileInfo(sharedDataFolder()).isDir();
}

QString shippedFile(const QString &name)
{
    const QString beside = inFolder(programFolder(), name);
    if (QFileInfo::exists(beside))
        return beside;
    const QString shared = inFolder(sharedDataFolder(), name);
    // When neither file exists, the name beside the program is returned, so the result is never
    // empty.
    return QFileInfo::exists(shared) ? shared : beside;
}

QString userConfigFolder()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base + QStringLiteral("/orlik"));
}

QString settingsFile(const QString &name, const QString &firstRunLesson)
{
    const QString beside = inFolder(programFolder(), name);
    // An existing file beside the program wins even in an installed layout.
    if (QFileInfo::exists(beside) || programFolderTakesUserFiles())
        return beside;

    const QString folder = userConfigFolder();
    const QString file = inFolder(folder, name);
    // The folder must exist before the seeding write below; the result of mkpath is not checked
    // here.
    QDir().mkpath(folder);
    if (!firstRunLesson.isEmpty() && !QFileInfo::exists(file)) {
        const QString lesson = inFolder(sharedDataFolder(), firstRunLesson);
        if (QFileInfo(lesson).isFile()) {
            // Only the last lesson is named, so every other key keeps its default.
            try {
                // Outside BeginUpdate, the temporary object writes this one key at once and is
                // destroyed at the end of the statement.
                TIniFile(file).WriteString(QStringLiteral("Plik"), QStringLiteral("Nazwa"), lesson);
            } catch (const ProfileWriteError &) {
                // A configuration folder that cannot be written: the program starts
                // without a lesson, and a later save reports the refusal.
            }
        }
    }
    return file;
}

QString newFilesFolder()
{
    if (programFolderTakesUserFiles())
        return programFolder();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

} // namespace platform
