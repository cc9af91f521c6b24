#include "LessonPicture.h"

#include "Jpeg.h"

#include <QBuffer>
#include <QImageReader>

#include <turbojpeg.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace media {

namespace {

const int kJpegQuality = 90;

bool startsWith(const QByteArray &b, const char *magic, int n)
{
    return b.size() >= n && std::equal(magic, magic + n, b.constData());
}

// Transparent parts over white: a JPEG has no transparency and black would show.
QImage flatten(const QImage &in)
{
    if (!in.hasAlphaChannel())
        return in.convertToFormat(QImage::Format_RGB888);
    const QImage argb = in.convertToFormat(QImage::Format_ARGB32);
    QImage out(argb.size(), QImage::Format_RGB888);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *src = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        uchar *dst = out.scanLine(y);
        for (int x = 0; x < argb.width(); ++x) {
            const int a = qAlpha(src[x]);
            const auto mix = [a](int c) { return static_cast<uchar>((c * a + 255 * (255 - a) + 127) / 255); };
            dst[3 * x] = mix(qRed(src[x]));
            dst[3 * x + 1] = mix(qGreen(src[x]));
            dst[3 * x + 2] = mix(qBlue(src[x]));
        }
    }
    return out;
}

QImage fitInto(const QImage &image, int maxSide)
{
    if (maxSide <= 0 || (image.width() <= maxSide && image.height() <= maxSide))
        return image;
    return image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

const char *kindName(PictureKind k)
{
    switch (k) {
    case PictureKind::Png: return "PNG";
    case PictureKind::Bmp: return "BMP";
    case PictureKind::Gif: return "GIF";
    case PictureKind::Tiff: return "TIFF";
    case PictureKind::Webp: return "WEBP";
    default: return "JPEG";
    }
}

struct TjHandle {
    tjhandle h = tjInitDecompress();
    ~TjHandle()
    {
        if (h)
            tjDestroy(h);
    }
};

// platform::jpegSize's checks with one decoder kept for the whole run: thousands of
// rows should not each set up a decoder only to read a header.
QSize jpegHeaderSize(const QByteArray &jpeg)
{
    static thread_local TjHandle h;
    int w = 0, hgt = 0, subsamp = 0, colorspace = 0;
    if (!h.h || tjDecompressHeader3(h.h, reinterpret_cast<const unsigned char *>(jpeg.constData()),
                                    static_cast<unsigned long>(jpeg.size()), &w, &hgt, &subsamp, &colorspace) != 0 ||
        w <= 0 || hgt <= 0 || static_cast<long long>(w) * hgt > platform::kMaxJpegPixels)
        return platform::jpegSize(jpeg);   // throws with its own message
    return QSize(w, hgt);
}

// Image plug-ins report damaged or oversized files in English, through Qt's messages
// and (libpng's own errors) straight on the standard error; the user gets the Polish
// reason instead, so both are silenced while a picture is read.
class QuietImageMessages {
public:
    QuietImageMessages() : FPrevious(qInstallMessageHandler(drop))
    {
        std::fflush(stderr);
        FSavedStderr = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (FSavedStderr >= 0 && null >= 0)
            ::dup2(null, STDERR_FILENO);
        if (null >= 0)
            ::close(null);
    }
    ~QuietImageMessages()
    {
        std::fflush(stderr);
        if (FSavedStderr >= 0) {
            ::dup2(FSavedStderr, STDERR_FILENO);
            ::close(FSavedStderr);
        }
        qInstallMessageHandler(FPrevious);
    }
    QuietImageMessages(const QuietImageMessages &) = delete;
    QuietImageMessages &operator=(const QuietImageMessages &) = delete;
private:
    static void drop(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type == QtFatalMsg) {
            std::fputs(message.toLocal8Bit().constData(), stderr);
            std::abort();
        }
    }
    QtMessageHandler FPrevious;
    int FSavedStderr = -1;
};

QString readFailure(QImageReader::ImageReaderError error)
{
    switch (error) {
    case QImageReader::UnsupportedFormatError:
        return QStringLiteral("ten rodzaj obrazu nie jest obsługiwany");
    case QImageReader::DeviceError:
        return QStringLiteral("nie można odczytać danych obrazu");
    case QImageReader::InvalidDataError:
        return QStringLiteral("dane obrazu są uszkodzone");
    default:
        return QStringLiteral("obraz jest uszkodzony albo za duży do odczytania");
    }
}

} // namespace

PictureKind pictureKind(const QByteArray &b)
{
    if (platform::looksLikeJpeg(b))
        return PictureKind::Jpeg;
    if (startsWith(b, "\x89PNG\r\n\x1A\n", 8))
        return PictureKind::Png;
    if (startsWith(b, "BM", 2) && b.size() > 14)
        return PictureKind::Bmp;
    if (startsWith(b, "GIF87a", 6) || startsWith(b, "GIF89a", 6))
        return PictureKind::Gif;
    if (startsWith(b, "II*\0", 4) || startsWith(b, "MM\0*", 4))
        return PictureKind::Tiff;
    if (startsWith(b, "RIFF", 4) && b.size() > 12 && b.mid(8, 4) == "WEBP")
        return PictureKind::Webp;
    return PictureKind::Unknown;
}

LessonPicture lessonPicture(const QByteArray &bytes, int maxSide)
{
    const PictureKind kind = pictureKind(bytes);
    LessonPicture out;
    if (kind == PictureKind::Unknown)
        throw PictureError(bytes.isEmpty() ? QStringLiteral("plik obrazu jest pusty")
                                           : QStringLiteral("to nie jest obraz JPEG, PNG, BMP, GIF, TIFF ani WebP"));
    if (kind == PictureKind::Jpeg) {
        try {
            out.size = jpegHeaderSize(bytes);
            if (maxSide <= 0 || (out.size.width() <= maxSide && out.size.height() <= maxSide)) {
                out.jpeg = bytes;   // stored exactly as the file holds it
                return out;
            }
            const QImage scaled = fitInto(platform::decodeJpeg(bytes), maxSide);
            out.jpeg = platform::encodeJpeg(scaled, kJpegQuality);
            out.size = scaled.size();
            out.converted = true;
            return out;
        } catch (const platform::JpegError &e) {
            throw PictureError(QString::fromUtf8(e.what()));
        }
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QuietImageMessages quiet;
    QImageReader reader(&buffer, QByteArray(kindName(kind)).toLower());
    const QSize declared = reader.size();
    if (declared.isValid() && qint64(declared.width()) * declared.height() > platform::kMaxJpegPixels)
        throw PictureError(QStringLiteral("obraz %1 ma %2 × %3 pikseli, a to za dużo (najwyżej %4 milionów pikseli)")
                               .arg(QLatin1String(kindName(kind)))
                               .arg(declared.width())
                               .arg(declared.height())
                               .arg(platform::kMaxJpegPixels / 1000000));
    QImage image = reader.read();
    if (image.isNull())
        throw PictureError(QStringLiteral("nie można odczytać obrazu %1: %2")
                               .arg(QLatin1String(kindName(kind)), readFailure(reader.error())));
    return lessonPicture(image, maxSide);
}

LessonPicture lessonPicture(const QImage &picture, int maxSide)
{
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        throw PictureError(QStringLiteral("obraz jest pusty"));
    if (static_cast<long long>(picture.width()) * picture.height() > platform::kMaxJpegPixels)
        throw PictureError(QStringLiteral("obraz jest zbyt duży (%1 × %2 pikseli)")
                               .arg(picture.width()).arg(picture.height()));
    const QImage image = fitInto(flatten(picture), maxSide);
    LessonPicture out;
    try {
        out.jpeg = platform::encodeJpeg(image, kJpegQuality);
    } catch (const platform::JpegError &e) {
        throw PictureError(QString::fromUtf8(e.what()));
    }
    out.size = image.size();
    out.converted = true;
    return out;
}

QString pictureFilePatterns()
{
    return QStringLiteral("*.jpg *.jpeg *.jpe *.png *.bmp *.gif *.tif *.tiff *.webp");
}

QString checkJpeg(const QByteArray &jpeg, QSize *size)
{
    if (jpeg.isEmpty())
        return QStringLiteral("obraz jest pusty");
    if (!platform::looksLikeJpeg(jpeg))
        return QStringLiteral("obraz nie jest plikiem JPEG");
    TjHandle h;
    if (!h.h)
        return QStringLiteral("nie można przygotować dekodera JPEG");
    const auto *data = reinterpret_cast<const unsigned char *>(jpeg.constData());
    const auto len = static_cast<unsigned long>(jpeg.size());
    int w = 0, hgt = 0, subsamp = 0, colorspace = 0;
    if (tjDecompressHeader3(h.h, data, len, &w, &hgt, &subsamp, &colorspace) != 0)
        return QStringLiteral("nagłówek JPEG jest uszkodzony (%1)").arg(QString::fromUtf8(tjGetErrorStr2(h.h)));
    if (w <= 0 || hgt <= 0)
        return QStringLiteral("obraz JPEG ma rozmiar 0");
    if (static_cast<long long>(w) * hgt > platform::kMaxJpegPixels)
        return QStringLiteral("obraz JPEG jest zbyt duży do wyświetlenia (%1 × %2 pikseli)").arg(w).arg(hgt);
    if (size)
        *size = QSize(w, hgt);
    // The smallest scale still reads every coded block of the stream.
    int count = 0;
    const tjscalingfactor *factors = tjGetScalingFactors(&count);
    tjscalingfactor best{1, 1};
    for (int i = 0; i < count; ++i)
        if (factors[i].num * best.denom < best.num * factors[i].denom)
            best = factors[i];
    const int sw = TJSCALED(w, best), sh = TJSCALED(hgt, best);
    std::unique_ptr<unsigned char[]> pixels(new unsigned char[static_cast<std::size_t>(sw) * sh]);
    // Grey output skips the colour conversion; a warning (damaged data) is a failure here.
    if (tjDecompress2(h.h, data, len, pixels.get(), sw, sw, sh, TJPF_GRAY, TJFLAG_STOPONWARNING) != 0)
        return QStringLiteral("obraz JPEG jest uszkodzony (%1)").arg(QString::fromUtf8(tjGetErrorStr2(h.h)));
    return QString();
}

} // namespace media
