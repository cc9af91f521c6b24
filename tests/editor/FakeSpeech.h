#pragma once
// Stand-ins for espeak-ng and lame, put first on PATH for a test: espeak-ng writes the
// phrase it is given (after a RIFF mark and some padding) to its -w file, lame copies
// its input to its output. What a sound file says can then be read back, and a full
// disk fails them as it fails the real tools, in the system's own words.
#include <QDir>
#include <QFile>
#include <QString>

namespace fakespeech {

inline bool writeScript(const QString &path, const QByteArray &body)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write("#!/bin/sh\nPATH=/usr/bin:/bin\n" + body);
    f.close();
    return f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Writes the tools into folder (lame only when withLame) and makes folder the whole PATH,
// so a real lame is not found either. Returns the PATH before.
inline QByteArray install(const QString &folder, bool withLame)
{
    QDir().mkpath(folder);
    writeScript(folder + QStringLiteral("/espeak-ng"),
                "out=\nwhile [ $# -gt 0 ]; do\n  [ \"$1\" = -w ] && { out=\"$2\"; shift; }\n  shift\ndone\n"
                "text=$(cat)\n[ -n \"$out\" ] || exit 2\n"
                "{ printf 'RIFF%s|' \"$text\"; head -c 4096 /dev/zero; } > \"$out\" || exit 1\n");
    QFile::remove(folder + QStringLiteral("/lame"));
    if (withLame)
        writeScript(folder + QStringLiteral("/lame"),
                    "for a; do in=\"$out\"; out=\"$a\"; done\ncat \"$in\" > \"$out\" || exit 1\n");
    const QByteArray before = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(folder));
    return before;
}

// What a file made by the fake espeak-ng says.
inline QString said(const QString &soundFile)
{
    QFile f(soundFile);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("(brak pliku)");
    const QByteArray all = f.readAll();
    const qsizetype end = all.indexOf('|');
    return all.startsWith("RIFF") && end > 4 ? QString::fromUtf8(all.mid(4, end - 4)) : QStringLiteral("(inny plik)");
}

} // namespace fakespeech
