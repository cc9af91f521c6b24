#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace platform {

namespace {
QString &overridden()
{
    static QString folder;
    return folder;
}
} // namespace

QString programFolder()
{
    QString f = overridden();
    if (f.isEmpty())
        f = QCoreApplication::applicationDirPath();
    f = QDir::cleanPath(f);
    while (f.size() > 1 && f.endsWith(u'/'))
        f.chop(1);
    return f;
}

void setProgramFolder(const QString &folder)
{
    overridden() = folder;
}

} // namespace platform
