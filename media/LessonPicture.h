#pragma once
// Pictures as a lesson stores them: JPEG bytes, a JPEG file byte for byte, anything
// else converted. One module for every program that puts pictures into lessons.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <stdexcept>

namespace media {

// Why a picture cannot be used; the text is Polish and names no row or file.
class PictureError : public std::runtime_error {
public:
    explicit PictureError(const QString &reason) : std::runtime_error(reason.toStdString()), FReason(reason) {}
    QString reason() const { return FReason; }
private:
    QString FReason;
};

enum class PictureKind { Jpeg, Png, Bmp, Gif, Tiff, Webp, Unknown };
PictureKind pictureKind(const QByteArray &bytes);

struct LessonPicture {
    QByteArray jpeg;
    bool converted = false;   // not the file's own bytes
    QSize size;
};

// The bytes a record stores for a picture file: a JPEG byte for byte, PNG, BMP, GIF,
// TIFF and WebP converted to JPEG (transparency over white). With maxSide > 0 a larger
// picture is scaled down to fit maxSide x maxSide, keeping its aspect. Throws PictureError.
LessonPicture lessonPicture(const QByteArray &fileBytes, int maxSide);
// The same for a picture that arrives already decoded (the clipboard).
LessonPicture lessonPicture(const QImage &image, int maxSide);

// Decodes the whole JPEG stream at reduced scale, as cheaply as a full check allows.
// Returns an empty text when it decodes cleanly (size then holds the full size),
// otherwise why it does not.
QString checkJpeg(const QByteArray &jpeg, QSize *size);

// The file-name patterns of every kind lessonPicture takes, for an open dialog.
QString pictureFilePatterns();

} // namespace media
