/*
 * Turns picture bytes or a QImage into the JPEG that a lesson stores. The kind is recognised from
 * the leading bytes. A JPEG that is upright and within the limits is kept byte for byte; otherwise
 * it is decoded at a reduced scale, turned, scaled and re-encoded. Other kinds are read by
 * QImageReader with its messages silenced and Qt's allocation limit raised for the read, then go
 * through the QImage path, which scales, flattens any transparency and encodes. Each failure
 * surfaces as a PictureError carrying a Polish reason, which pictureProblem and checkJpeg hand
 * back as text.
 */
#include "LessonPicture.h"

#include "Jpeg.h"
#include "PictureOrientation.h"

#include <QBuffer>
#include <QImageReader>
#include <QMimeData>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace media {

namespace {

// The quality passed to encodeJpeg for every picture this file re-encodes.
const int kJpegQuality = 90;

// Compares the first n bytes; a shorter array never matches.
bool startsWith(const QByteArray &b, const char *magic, int n)
{
    return b.size() >= n && std::equal(magic, magic + n, b.constData());
}

// Transparent parts over white: a JPEG has no transparency and black would show.
QImage flatten(const QImage &in)
{
    // A picture without alpha only needs converting to RGB888.
    if (!in.hasAlphaChannel())
        return in.convertToFormat(QImage::Format_RGB888);
    const QImage argb = in.convertToFormat(QImage::Format_ARGB32);
    QImage out(argb.size(), QImage::Format_RGB888);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *src = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        uchar *dst = out.scanLine(y);
        for (int x = 0; x < argb.width(); ++x) {
            const int a = qAlpha(src[x]);
            // Blends over white with rounding: a = 0 gives 255, a = 255 keeps c, and a = 128 with
            // c = 0 gives (255 × 127 + 127) / 255 = 127.
            const auto mix = [a](int c) { return static_cast<uchar>((c * a + 255 * (255 - a) + 127) / 255); };
            dst[3 * x] = mix(qRed(src[x]));
            dst[3 * x + 1] = mix(qGreen(src[x]));
            dst[3 * x + 2] = mix(qBlue(src[x]));
        }
    }
    return out;
}

// The size a picture is stored at: its own, or scaled down into the box.
QSize storedSize(QSize upright, const PictureLimits &limits)
{
    // Scaling keeps the aspect ratio inside the box: 4000 × 3000 into 1000 × 1000 becomes 1000 ×
    // 750, and a height rounded to 0 is lifted to 1.
    if (!limits.shrinks() || (upright.width() <= limits.box.width() && upright.height() <= limits.box.height()))
        return upright;
    return upright.scaled(limits.box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QImage scaledTo(const QImage &image, QSize size)
{
    // A picture already at the size is returned without rescaling.
    return image.size() == size ? image : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool tooManyPixels(QSize size)
{
    // The product is taken in 64 bits, since 50000 × 50000 would overflow an int.
    return qint64(size.width()) * size.height() > platform::kMaxJpegPixels;
}

QString tooBig(const QString &what, QSize size)
{
    // The limit is shown in whole millions, by integer division.
    return QStringLiteral("%1 ma %2 × %3 pikseli, a to za dużo (najwyżej %4 milionów pikseli)")
        .arg(what)
        .arg(size.width())
        .arg(size.height())
        .arg(platform::kMaxJpegPixels / 1000000);
}

// Unknown also falls to JPEG here; the lower-cased name serves as the QImageReader format.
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

// platform::jpegSize's checks, with the limit named as for every other kind.
QSize jpegHeaderSize(const QByteArray &jpeg)
{
    // The pixel limit is checked on the header's stated size, before anything is decoded.
    const QSize size = platform::statedJpegSize(jpeg);
    if (size.isEmpty())
        return platform::jpegSize(jpeg);   // throws with its own message
    if (tooManyPixels(size))
        throw PictureError(tooBig(QStringLiteral("obraz JPEG"), size));
    return size;
}

// Image plug-ins report damaged or oversized files in English, through Qt's messages
// and (libpng's own errors) straight on the standard error; the user gets the Polish
// reason instead, so both are silenced while a picture is read.
class QuietImageMessages {
public:
    // The handler is installed first and restored last, so the stderr redirection sits inside it.
    QuietImageMessages() : FPrevious(qInstallMessageHandler(drop))
    {
        std::fflush(stderr);
        FSavedStderr = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        // Stderr is redirected only when its copy was saved, so the destructor can always put it
        // back.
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
        // Fatal messages are still written to stderr and end the process; every other message is
        // dropped.
        if (type == QtFatalMsg) {
            std::fputs(message.toLocal8Bit().constData(), stderr);
            std::abort();
        }
    }
    QtMessageHandler FPrevious;
    int FSavedStderr = -1;
};

// Each reader error listed here gets its own reason, and any other error gets the generic one.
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

// The encoder's JpegError becomes a PictureError; converted marks a picture that was re-encoded.
LessonPicture encoded(const QImage &image)
{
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

// Decoded only when it must be turned or shrunk, and then at the smallest scale the
// decoder offers above the size it will have.
LessonPicture fromJpeg(const QByteArray &bytes, const PictureLimits &limits)
{
    try {
        const QSize stored = jpegHeaderSize(bytes);
        const int orientation = exifOrientation(bytes);
        const bool swapped = swapsSides(orientation);
        // The target is judged in upright orientation: when swapsSides is true, a stored 3000 ×
        // 4000 is boxed as 4000 × 3000.
        const QSize target = storedSize(swapped ? stored.transposed() : stored, limits);
        // No turn and no shrink means no decode at all.
        if (orientation == 1 && target == stored) {
            LessonPicture out;
            out.jpeg = bytes;   // stored exactly as the file holds it
            out.size = stored;
            return out;
        }
        // Decoding comes before turning, so the wanted size is given in stored orientation.
        const QImage image = platform::decodeJpeg(bytes, {.atLeast = swapped ? target.transposed() : target});
        LessonPicture out = encoded(scaledTo(upright(image, orientation), target));
        out.turned = orientation != 1;
        return out;
    } catch (const platform::JpegError &e) {
        throw PictureError(QString::fromUtf8(e.what()));
    }
}

// Qt's allocation limit (128 MB, one for the whole process) would refuse a picture the
// pixel limit allows, calling it damaged. It is raised to what the largest pixel format
// needs for one read at a time, and put back.
class RaisedAllocationLimit {
public:
    // FLock is declared first, so it is taken before the previous limit is read; reads that raise
    // the limit run one at a time.
    explicit RaisedAllocationLimit(QSize declared) : FLock(mutex()), FPrevious(QImageReader::allocationLimit())
    {
        // 16 bytes per pixel, in megabytes plus one: 8000 × 6000 gives 768,000,000 bytes, which is
        // 732 MB, so the limit becomes 733.
        const qint64 mb = qint64(declared.width()) * declared.height() * 16 / (1024 * 1024) + 1;
        // The limit is only ever raised, never lowered below its previous value.
        if (FPrevious > 0 && mb > FPrevious)   // 0: no limit at all
            QImageReader::setAllocationLimit(int(std::min<qint64>(mb, std::numeric_limits<int>::max())));
    }
    // Put back on every exit, including a thrown read.
    ~RaisedAllocationLimit() { QImageReader::setAllocationLimit(FPrevious); }
    RaisedAllocationLimit(const RaisedAllocationLimit &) = delete;
    RaisedAllocationLimit &operator=(const RaisedAllocationLimit &) = delete;
private:
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    std::lock_guard<std::mutex> FLock;
    int FPrevious;
};

QImage readUpTo(QImageReader &reader, QSize declared)
{
    // The limit is raised only when the header declared a size, and only until the read returns.
    std::optional<RaisedAllocationLimit> raised;
    if (declared.isValid())
        raised.emplace(declared);
    return reader.read();
}

LessonPicture fromOtherKind(const QByteArray &bytes, PictureKind kind, const PictureLimits &limits)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // Silenced before the reader exists, so size() and read() both run quietly.
    const QuietImageMessages quiet;
    QImageReader reader(&buffer, QByteArray(kindName(kind)).toLower());
    reader.setAutoTransform(false);   // turned below, from the same metadata as a JPEG
    // The declared size is checked before any pixels are decoded; a file with no declared size
    // skips this check.
    const QSize declared = reader.size();
    if (declared.isValid() && tooManyPixels(declared))
        throw PictureError(tooBig(QStringLiteral("obraz %1").arg(QLatin1String(kindName(kind))), declared));
    const QImage image = readUpTo(reader, declared);
    if (image.isNull())
        throw PictureError(QStringLiteral("nie można odczytać obrazu %1: %2")
                               .arg(QLatin1String(kindName(kind)), readFailure(reader.error())));
    const int orientation = exifOrientation(bytes);
    // The QImage overload checks the pixels again, then scales, flattens and encodes.
    LessonPicture out = lessonPicture(upright(image, orientation), limits);
    out.turned = orientation != 1;
    return out;
}

} // namespace

PictureKind pictureKind(const QByteArray &b)
{
    // JPEG detection is platform's; the other kinds are recognised by their leading bytes.
    if (platform::looksLikeJpeg(b))
        return PictureKind::Jpeg;
    if (startsWith(b, "\x89PNG\r\n\x1A\n", 8))
        return PictureKind::Png;
    // BMP also needs more than 14 bytes, and WebP needs RIFF together with WEBP at offset 8.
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

LessonPicture lessonPicture(const QByteArray &bytes, const PictureLimits &limits)
{
    const PictureKind kind = pictureKind(bytes);
    // Empty input gets its own reason, separate from an unrecognised kind.
    if (kind == PictureKind::Unknown)
        throw PictureError(bytes.isEmpty() ? QStringLiteral("plik obrazu jest pusty")
                                           : QStringLiteral("to nie jest obraz JPEG, PNG, BMP, GIF, TIFF ani WebP"));
    return kind == PictureKind::Jpeg ? fromJpeg(bytes, limits) : fromOtherKind(bytes, kind, limits);
}

LessonPicture lessonPicture(const QImage &picture, const PictureLimits &limits)
{
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        throw PictureError(QStringLiteral("obraz jest pusty"));
    if (tooManyPixels(picture.size()))
        throw PictureError(tooBig(QStringLiteral("obraz"), picture.size()));
    // The picture is scaled before flattening, so only the stored pixels are blended.
    return encoded(flatten(scaledTo(picture, storedSize(picture.size(), limits))));
}

LessonPicture lessonPicture(const QByteArray &fileBytes, int maxSide)
{
    return lessonPicture(fileBytes, PictureLimits::square(maxSide));
}

LessonPicture lessonPicture(const QImage &image, int maxSide)
{
    return lessonPicture(image, PictureLimits::square(maxSide));
}

// Runs the full conversion and keeps only its reason; an empty string means the bytes would be
// accepted.
QString pictureProblem(const QByteArray &bytes, const PictureLimits &limits)
{
    try {
        (void)lessonPicture(bytes, limits);
        return QString();
    } catch (const PictureError &e) {
        return e.reason();
    }
}

// The first image format whose bytes are recognised wins; failing that, the first non-empty image
// bytes come back so the caller can report why they fail.
QByteArray pictureBytes(const QMimeData &data)
{
    QByteArray other;
    for (const QString &format : data.formats()) {
        if (!format.startsWith(QLatin1String("image/")))
            continue;
        const QByteArray bytes = data.data(format);
        if (pictureKind(bytes) != PictureKind::Unknown)
            return bytes;
        if (other.isEmpty())
            other = bytes;
    }
    return other;
}

QString pictureFilePatterns()
{
    return QStringLiteral("*.jpg *.jpeg *.jpe *.png *.bmp *.gif *.tif *.tiff *.webp");
}

// Reads the size and then decodes strictly at the smallest scale; *size is written only when both
// steps pass.
QString checkJpeg(const QByteArray &jpeg, QSize *size)
{
    try {
        const QSize full = platform::jpegSize(jpeg);
        (void)platform::decodeJpeg(jpeg, {.atLeast = QSize(1, 1), .strict = true});
        if (size)
            *size = full;
        return QString();
    } catch (const platform::JpegError &e) {
        // A detail inside a sentence of the check's.
        QString why = QString::fromUtf8(e.what());
        // The first letter is lowered so the detail can sit inside a sentence of the caller's.
        if (!why.isEmpty())
            why[0] = why[0].toLower();
        return why;
    }
}

} // namespace media
