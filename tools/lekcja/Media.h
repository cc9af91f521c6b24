#pragma once
// Pictures and recordings as the lesson wants them: JPEG bytes for the picture column,
// sound files beside the lesson.
#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace lekcja {

// Why a picture cannot be used; the text is Polish and has no row or file name.
class PictureError : public std::runtime_error {
public:
    explicit PictureError(const QString &reason) : std::runtime_error(reason.toStdString()), m_reason(reason) {}
    QString reason() const { return m_reason; }
private:
    QString m_reason;
};

enum class PictureKind { Jpeg, Png, Bmp, Gif, Tiff, Unknown };
PictureKind pictureKind(const QByteArray &bytes);

struct LessonPicture {
    QByteArray jpeg;
    bool converted = false;   // not the file's own bytes
    QSize size;
};

// The bytes a record stores for a picture file: a JPEG byte for byte, PNG, BMP, GIF
// and TIFF converted to JPEG (transparency over white). With maxSide > 0 a larger
// picture is scaled down to fit maxSide x maxSide. Throws PictureError.
LessonPicture lessonPicture(const QByteArray &fileBytes, int maxSide);

// Decodes the whole JPEG stream at reduced scale, as cheaply as a full check allows.
// Returns an empty text when it decodes cleanly (size then holds the full size),
// otherwise why it does not.
QString checkJpeg(const QByteArray &jpeg, QSize *size);

// Speech through espeak-ng, stored as MP3 through lame, or as WAV without lame.
class Speaker {
public:
    // Empty program names are looked up on PATH; "-" for lame means none.
    Speaker(QString espeak, QString lame);
    bool available() const { return !m_espeak.isEmpty(); }
    bool makesMp3() const { return !m_lame.isEmpty(); }
    QString extension() const { return makesMp3() ? QStringLiteral(".mp3") : QStringLiteral(".wav"); }
    // Whether espeak-ng knows the voice; throws DataError when it does not.
    void checkVoice(const QString &voice) const;
    // Speaks text with voice into target (a file of extension()); throws DataError.
    void speak(const QString &voice, const QString &text, const QString &target) const;
private:
    QString m_espeak;
    QString m_lame;
};

} // namespace lekcja
