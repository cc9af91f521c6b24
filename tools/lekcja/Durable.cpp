/*
 * Wraps the platform's durable file steps (sync, rename without replacing, folder creation,
 * leftover cleanup) for the lekcja tool: paths go down as local 8-bit bytes and come back as
 * QString, and each platform DurableError becomes a thrown DataError carrying the platform's own
 * wording.
 */
#include "Durable.h"

#include "Errors.h"

#include <QFile>

namespace lekcja {

namespace {

// Turns a platform byte path back into a QString with QFile::decodeName, the inverse of the
// encodeName used on the way down.
QString text(const std::string &path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

[[noreturn]] void fail(const platform::DurableError &e)
{
    throw DataError(platform::durableErrorText(e));
}

} // namespace

void setFileStepObserver(FileStepObserver o)
{
    // An empty observer clears the platform hook instead of wrapping a function that cannot be
    // called.
    if (!o)
        return platform::setFileEventObserver({});
    platform::setFileEventObserver([o = std::move(o)](const platform::FileEvent &e) {
        // An empty target path becomes a null QString, so the observer can tell events that have
        // no destination.
        o(e.kind, text(e.path), e.to.empty() ? QString() : text(e.to));
    });
}

void syncFile(const QString &path)
{
    platform::DurableError e;
    if (!platform::syncFile(path, &e))
        fail(e);
}

void syncFolder(const QString &path)
{
    platform::DurableError e;
    if (!platform::syncFolder(path, &e))
        fail(e);
}

bool renameFile(const QString &from, const QString &to)
{
    // A file someone made meanwhile under the name is never lost to ours.
    return platform::renameNoReplace(from, to);
}

void markCommitted(const QString &lesson)
{
    platform::tellCommitted(QFile::encodeName(lesson).toStdString());
}

QStringList makeFolders(const QString &path)
{
    QStringList made;
    platform::DurableError e;
    if (!platform::makeFoldersDurably(path, &made, &e))
        fail(e);
    return made;
}

// Builds the text of a write failure without throwing, leaving the throwing to the caller.
QString writeFailure(const QString &path, const QString &detail, qint64 size)
{
    platform::DurableError e;
    e.step = platform::DurableError::Step::Write;
    e.path = QFile::encodeName(path).toStdString();
    return platform::durableFailureText(e, size, detail);
}

QString unfinishedTemplate(const QString &folder, const QString &finalName)
{
    return platform::unfinishedTemplate(folder, finalName);
}

Leftovers clearLeftovers(const QString &folder, const ExpectedPlace &expected)
{
    Leftovers out;
    platform::DurableError e;
    if (platform::clearLeftovers(folder, expected, out, &e))
        return out;
    // A failed rename gets its own message naming both paths; any other step goes through fail.
    if (e.step == platform::DurableError::Step::Rename)
        throw DataError(QStringLiteral("nie można przywrócić pliku „%1” jako „%2”, choć nazywa go rekord lekcji")
                            .arg(text(e.path), text(e.to)));
    fail(e);
}

QStringList removeLeftovers(const QString &folder)
{
    // Keeps only the list of removed files.
    return clearLeftovers(folder).removed;
}

} // namespace lekcja
