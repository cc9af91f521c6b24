#pragma once
// Sound and picture fixtures written by the tests themselves.
#include <QByteArray>
#include <QColor>
#include <QString>

// Writes a 16-bit PCM WAV lasting exactly ms milliseconds: silence, or a sine tone
// of toneHz when toneHz > 0. Returns false when the file cannot be written.
bool writeWav(const QString &path, int ms, int toneHz = 0, int sampleRate = 22050,
              int channels = 1);
// The bytes of such a WAV.
QByteArray wavBytes(int ms, int toneHz = 0, int sampleRate = 22050, int channels = 1);

// Whether the `lame` encoder is installed.
bool haveLame();
// Writes an MP3 of about ms milliseconds (a tone) through `lame`; false when lame
// is missing or fails.
bool writeMp3(const QString &path, int ms);

// Writes bytes to path (creating missing folders); false on failure.
bool writeFileBytes(const QString &path, const QByteArray &bytes);
QByteArray readFileBytes(const QString &path);

// A JPEG of the given size filled with one colour (encoded through platform::encodeJpeg).
QByteArray makeJpeg(int width, int height, const QColor &color = QColor(200, 40, 40));
