/*
 * Passes the durable copy and rename on to platform, turning a failure's DurableError into its
 * Polish text.
 */
#include "FileCopy.h"

#include "DurablePath.h"

namespace media {

namespace {

bool say(QString *error, const platform::DurableError &e)
{
    if (error)
        *error = platform::durableErrorText(e);
    // Always false, so a failed step followed by || say(...) both fills *error and returns false.
    return false;
}

} // namespace

bool renameDurably(const QString &from, const QString &to, QString *error)
{
    platform::DurableError e;
    return platform::renameDurably(from, to, &e) || say(error, e);
}

bool copyDurably(const QString &from, const QString &to, QString *error)
{
    platform::DurableError e;
    return platform::copyFileDurably(from, to, &e) || say(error, e);
}

bool sameBytes(const QString &a, const QString &b) { return platform::sameBytes(a, b); }

} // namespace media
