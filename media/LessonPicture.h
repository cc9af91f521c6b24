#pragma once
// Pictures as a lesson stores them: JPEG bytes, upright and no larger than asked, a JPEG
// file byte for byte when it already is. One module for every program that puts
// pictures into lessons.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <stdexcept>

class QMimeData;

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
    bool turned = false;      // stood upright as its EXIF orientation asked
    QSize size;
};

// The box a picture is shrunk into unless told otherwise: a full HD screen, which the
// viewer fills; more pixels only make the lesson bigger.
inline constexpr QSize kDefaultPictureBox(1920, 1080);

// How large a stored picture may be. A larger one is scaled down to fit the box, its
// aspect kept; never scaled up. No shrinking with shrink off or an empty box (0 x 0).
struct PictureLimits {
    QSize box = kDefaultPictureBox;
    bool shrink = true;

    static PictureLimits none() { return {QSize(), false}; }
    // The older N x N box; 0 or less: no shrinking.
    static PictureLimits square(int maxSide) { return maxSide > 0 ? PictureLimits{QSize(maxSide, maxSide)} : none(); }
    bool shrinks() const { return shrink && box.width() > 0 && box.height() > 0; }
};

// The bytes a record stores for a picture file: PNG, BMP, GIF, TIFF and WebP converted
// to JPEG (transparency over white); a JPEG byte for byte when it needs neither turning
// nor shrinking. A photo whose EXIF orientation says it was taken sideways or mirrored
// is stored upright, the limits applying to the upright picture. Pictures of up to
// platform::kMaxJpegPixels are read; larger ones are refused, the reason naming the size.
// Throws PictureError; its reason is what a program says about the file.
LessonPicture lessonPicture(const QByteArray &fileBytes, const PictureLimits &limits = {});
// The same for a picture that arrives already decoded (the clipboard).
LessonPicture lessonPicture(const QImage &image, const PictureLimits &limits = {});
// maxSide > 0: fit into maxSide x maxSide; 0: no shrinking (PictureLimits::square).
LessonPicture lessonPicture(const QByteArray &fileBytes, int maxSide);
LessonPicture lessonPicture(const QImage &image, int maxSide);

// Why lessonPicture would refuse these bytes (empty when it takes them), so a paste of
// clipboard data that Qt cannot decode still gets the reason a file would.
QString pictureProblem(const QByteArray &bytes, const PictureLimits &limits = {});
// The encoded picture in clipboard or drop data, as the source program put it
// (image/png, image/jpeg, ...): the first of a kind lessonPicture takes, else the
// first other image data, else empty. Decoding these bytes, not the data's QImage,
// keeps the EXIF orientation and reads pictures over Qt's own size limit.
QByteArray pictureBytes(const QMimeData &data);

// Whether a stored JPEG shows cleanly: decoded as the programs decode it (platform::
// decodeJpeg, CMYK included) at the smallest scale, a warning counting as damage.
// Returns an empty text when it does (size then holds the full size), otherwise why not.
QString checkJpeg(const QByteArray &jpeg, QSize *size);

// The file-name patterns of every kind lessonPicture takes, for an open dialog.
QString pictureFilePatterns();

} // namespace media
