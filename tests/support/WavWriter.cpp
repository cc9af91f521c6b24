/*
 * Builds sound, picture and file fixtures for the tests. A WAV is assembled by hand: a 44-byte
 * RIFF header of little-endian fields, followed by 16-bit samples. An MP3 is made by having the
 * external lame encoder convert such a WAV, which is written into a temporary folder. JPEGs of one
 * colour come from platform::encodeJpeg. writeWav and writeMp3 both end in writeFileBytes, which
 * creates missing parent folders before it writes.
 */
#include "WavWriter.h"

#include "Jpeg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>

namespace {

// RIFF/WAV stores every integer little-endian, so the bytes are converted explicitly rather than
// copied in host order.
void putU32(QByteArray &b, quint32 v)
{
    char raw[4];
    qToLittleEndian(v, raw);
    b.append(raw, 4);
}

void putU16(QByteArray &b, quint16 v)
{
    char raw[2];
    qToLittleEndian(v, raw);
    b.append(raw, 2);
}

} // namespace

QByteArray wavBytes(int ms, int toneHz, int sampleRate, int channels)
{
    // The frame count rounds down. For example, 22050 Hz for 300 ms gives 6615 frames, and at 2
    // bytes per sample per channel, mono data is 13230 bytes.
    const qint64 frames = static_cast<qint64>(sampleRate) * ms / 1000;
    const quint32 dataBytes = static_cast<quint32>(frames * channels * 2);
    QByteArray b;
    b.reserve(44 + dataBytes);
    b.append("RIFF");
    // The RIFF size counts everything after this field: 4 bytes of "WAVE", the 24-byte fmt chunk
    // and the 8-byte data header (36 in all), plus the samples.
    putU32(b, 36 + dataBytes);
    b.append("WAVE");
    b.append("fmt ");
    // The fmt chunk body is 16 bytes: format 1, channels, rate, byte rate (rate × channels × 2),
    // block align (channels × 2) and 16 bits per sample.
    putU32(b, 16);
    putU16(b, 1);   // PCM
    putU16(b, static_cast<quint16>(channels));
    putU32(b, static_cast<quint32>(sampleRate));
    putU32(b, static_cast<quint32>(sampleRate * channels * 2));
    putU16(b, static_cast<quint16>(channels * 2));
    putU16(b, 16);
    b.append("data");
    putU32(b, dataBytes);
    for (qint64 i = 0; i < frames; ++i) {
        qint16 sample = 0;
        if (toneHz > 0)
            sample = static_cast<qint16>(8000.0 * std::sin(2.0 * M_PI * toneHz * double(i) / sampleRate));
        for (int c = 0; c < channels; ++c)
            putU16(b, static_cast<quint16>(sample));
    }
    return b;
}

bool writeWav(const QString &path, int ms, int toneHz, int sampleRate, int channels)
{
    return writeFileBytes(path, wavBytes(ms, toneHz, sampleRate, channels));
}

bool haveLame()
{
    return !QStandardPaths::findExecutable(QStringLiteral("lame")).isEmpty();
}

bool writeMp3(const QString &path, int ms)
{
    if (!haveLame())
        return false;
    // The folder and its WAV are deleted when tmp goes out of scope, after lame has finished
    // reading them.
    QTemporaryDir tmp;
    if (!tmp.isValid())
        return false;
    const QString wav = tmp.filePath(QStringLiteral("source.wav"));
    if (!writeWav(wav, ms, 440, 44100, 1))
        return false;
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("lame")),
            {QStringLiteral("--quiet"), QStringLiteral("-b"), QStringLiteral("64"), wav, path});
    // A run that takes longer than 60 s counts as failure. Success needs a normal exit, code 0 and
    // an output file present at path.
    if (!p.waitForFinished(60000))
        return false;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 && QFileInfo(path).isFile();
}

bool writeFileBytes(const QString &path, const QByteArray &bytes)
{
    // The result of mkpath is not checked; a folder that could not be made shows up as a failed
    // open.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write returns false.
    return f.write(bytes) == bytes.size();
}

QByteArray readFileBytes(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file yields an empty array, which looks the same as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QByteArray makeJpeg(int width, int height, const QColor &color)
{
    QImage img(width, height, QImage::Format_RGB888);
    img.fill(color);
    return platform::encodeJpeg(img, 90);
}
