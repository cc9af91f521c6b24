#pragma once
// What a journey heard: SDL's disk driver writes every played sample to a file, and a
// journey checks that the stretch written since a step is not silence.
#include "ProgramFolder.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QThread>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace journey {

// Plays everything into `file` from now on (set before the first sound opens).
inline void hearInto(const QString &file)
{
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(file));
    qputenv("SDL_DISKAUDIODELAY", "5");
}

// A home of the journey's own inside dir: data, settings and the program folder, and
// everything played written to dir/slyszane.raw, whose path is returned.
inline QString useScratchHome(const QString &dir)
{
    qputenv("XDG_DATA_HOME", QDir(dir).filePath(QStringLiteral("dane")).toUtf8());
    qputenv("XDG_CONFIG_HOME", QDir(dir).filePath(QStringLiteral("config")).toUtf8());
    const QString heard = QDir(dir).filePath(QStringLiteral("slyszane.raw"));
    hearInto(heard);
    const QString program = QDir(dir).filePath(QStringLiteral("program"));
    QDir().mkpath(program);
    platform::setProgramFolder(program);
    return heard;
}

// Share of loud samples: 16-bit or float samples both show a tone or a voice as large
// values; silence is zeros.
inline double loudness(const QByteArray &raw)
{
    std::size_t loud = 0;
    for (int i = 0; i + 1 < raw.size(); i += 2) {
        std::int16_t s;
        std::memcpy(&s, raw.constData() + i, 2);
        if (std::abs(int(s)) > 1000)
            ++loud;
    }
    return raw.isEmpty() ? 0.0 : double(loud) / (raw.size() / 2.0);
}

inline QByteArray heardSince(const QString &file, qint64 from)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(from))
        return {};
    return f.readAll();
}

// Lets SDL's audio thread write what is playing while the windows go on.
inline void listen(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
}

} // namespace journey
