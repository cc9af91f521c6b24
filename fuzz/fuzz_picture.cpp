// Picture intake: any file bytes become what a lesson stores (upright, within the box
// asked, within the pixel limit) or a PictureError with a reason; the reason is the one
// pictureProblem gives, and a converted picture shows through the programs' decoder.
#include "FuzzCommon.h"
#include "Jpeg.h"
#include "LessonPicture.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <cstdlib>

namespace {

QByteArray written(const QImage &img, const char *format)
{
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    QImageWriter(&b, format).write(img);
    return out;
}

// An EXIF block saying "turned a quarter", put after the JPEG's start marker.
QByteArray withQuarterTurn(const QByteArray &jpeg)
{
    const QByteArray tiff = QByteArray::fromHex("4d4d002a00000008000101120003000000010006000000000000");
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray app1("\xFF\xE1", 2);
    app1 += char((body.size() + 2) >> 8);
    app1 += char((body.size() + 2) & 0xFF);
    return jpeg.left(2) + app1 + body + jpeg.mid(2);
}

// The size the bytes declare, where a reader can tell without decoding.
QSize declaredSize(const QByteArray &bytes)
{
    if (media::pictureKind(bytes) == media::PictureKind::Jpeg) {
        try {
            return platform::jpegSize(bytes);
        } catch (const platform::JpegError &) {
            return QSize();
        }
    }
    QBuffer b;
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    return QImageReader(&b).size();
}

} // namespace

void orlikFuzzInit(int *, char ***)
{
    // The image readers' complaints about damaged input are expected by the thousand.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}

std::vector<std::string> orlikFuzzSeeds()
{
    QImage img(24, 16, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter(&img).fillRect(0, 0, 12, 16, QColor(200, 40, 40));
    const QByteArray jpeg = platform::encodeJpeg(img.convertToFormat(QImage::Format_RGB888), 80);
    const QByteArray gif = QByteArray::fromHex("47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b");
    // Byte 0 chooses the limits (see below), the rest is the file.
    return {std::string(1, '\0') + jpeg.toStdString(),
            std::string(1, '\1') + withQuarterTurn(jpeg).toStdString(),
            std::string(1, '\2') + written(img, "png").toStdString(),
            std::string(1, '\0') + written(img, "bmp").toStdString(),
            std::string(1, '\1') + gif.toStdString(),
            std::string(1, '\0') + jpeg.left(jpeg.size() / 2).toStdString()};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    // Byte 0: the default box, no shrinking, or a small square box.
    const media::PictureLimits limits = data[0] % 3 == 0   ? media::PictureLimits()
                                        : data[0] % 3 == 1 ? media::PictureLimits::none()
                                                           : media::PictureLimits::square(16);
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    // Decoding large (but allowed) pictures only tests the decoders' speed; refusing
    // those over the limit is still tried.
    const QSize declared = declaredSize(bytes);
    const long long pixels = declared.isValid() ? static_cast<long long>(declared.width()) * declared.height() : 0;
    if (pixels > 4LL * 1000 * 1000 && pixels <= platform::kMaxJpegPixels)
        return 0;

    QString reason;
    try {
        const media::LessonPicture pic = media::lessonPicture(bytes, limits);
        if (pic.jpeg.isEmpty() || pic.size.isEmpty() ||
            static_cast<long long>(pic.size.width()) * pic.size.height() > platform::kMaxJpegPixels)
            std::abort();
        if (limits.shrinks() && (pic.size.width() > limits.box.width() || pic.size.height() > limits.box.height()))
            std::abort();
        if (!pic.converted && !pic.turned && pic.jpeg != bytes)
            std::abort();   // a JPEG that needs nothing is kept byte for byte
        if (pic.converted || pic.turned) {
            QSize shown;
            if (!media::checkJpeg(pic.jpeg, &shown).isEmpty() || shown != pic.size)
                std::abort();   // what was made from it must show
        }
    } catch (const media::PictureError &e) {
        reason = e.reason();
        if (reason.isEmpty())
            std::abort();
    }
    if (media::pictureProblem(bytes, limits) != reason)
        std::abort();
    return 0;
}
