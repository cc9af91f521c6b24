/*
 * Reads, decodes and encodes JPEG through the TurboJPEG API and throws JpegError with Polish text
 * on every refusal. readHeader checks the signature, the stated size and a pixel limit before any
 * pixels are decoded. decodeJpeg then picks the smallest library scale that still covers the
 * wanted size and decodes straight into a QImage, passing CMYK and YCCK through inksToRgb.
 * statedJpegSize reads only the header with a per-thread handle and answers an empty size instead
 * of throwing.
 */
#include "Jpeg.h"

#include <turbojpeg.h>

#include <algorithm>
#include <memory>

namespace platform {

namespace {

// Frees the handle on every path, including each throw after tjInit*; copying is deleted, so it is
// destroyed only once.
struct TjHandle {
    tjhandle h;
    explicit TjHandle(tjhandle handle) : h(handle) {}
    ~TjHandle()
    {
        if (h)
            tjDestroy(h);
    }
    TjHandle(const TjHandle &) = delete;
    TjHandle &operator=(const TjHandle &) = delete;
};

const QString kNotJpeg = QStringLiteral("Obraz nie jest poprawnym plikiem JPEG");

struct Header {
    int width = 0;
    int height = 0;
    int colorspace = TJCS_YCbCr;
};

// Empty data and a bad signature are refused before the library sees them; the pixel count is
// taken in long long, so 50000 x 50000 cannot overflow int before the limit check.
Header readHeader(tjhandle h, const QByteArray &jpeg)
{
    if (jpeg.isEmpty())
        throw JpegError("Obraz jest pusty (brak danych JPEG)");
    if (!looksLikeJpeg(jpeg))
        throw JpegError(kNotJpeg.toStdString());
    Header hd;
    int subsamp = 0;
    if (tjDecompressHeader3(h, reinterpret_cast<const unsigned char *>(jpeg.constData()),
                            static_cast<unsigned long>(jpeg.size()), &hd.width, &hd.height, &subsamp,
                            &hd.colorspace) != 0)
        throw JpegError((kNotJpeg + QStringLiteral(" (") + QString::fromUtf8(tjGetErrorStr2(h)) +
                         QStringLiteral(")")).toStdString());
    if (hd.width <= 0 || hd.height <= 0)
        throw JpegError((kNotJpeg + QStringLiteral(" (rozmiar obrazu 0)")).toStdString());
    if (static_cast<long long>(hd.width) * hd.height > kMaxJpegPixels)
        throw JpegError(QStringLiteral("Obraz JPEG jest zbyt duży do wyświetlenia (%1 x %2 pikseli)")
                            .arg(hd.width)
                            .arg(hd.height)
                            .toStdString());
    return hd;
}

// The smallest scale that still gives at least the wanted size.
tjscalingfactor scaleFor(const Header &hd, QSize atLeast)
{
    // Starts at 1/1 and takes only factors strictly smaller than the best so far that still meet
    // both sides, compared by cross-multiplying; 1600x1200 wanted at least 500x300 can go to 1/2
    // or 3/8 (600x450) but not 1/4 (400 is short of 500), so 3/8 wins.
    tjscalingfactor best{1, 1};
    if (atLeast.isEmpty())
        return best;
    int count = 0;
    const tjscalingfactor *factors = tjGetScalingFactors(&count);
    for (int i = 0; factors && i < count; ++i) {
        const tjscalingfactor f = factors[i];
        if (f.num * best.denom < best.num * f.denom && TJSCALED(hd.width, f) >= atLeast.width() &&
            TJSCALED(hd.height, f) >= atLeast.height())
            best = f;
    }
    return best;
}

// Inks in place of RGB32 pixels. Adobe's programs, which write nearly every CMYK JPEG,
// store the inks inverted (255: none), and the pictures were shown so before.
void inksToRgb(QImage &image)
{
    // Each RGB32 pixel holds the four inverted inks in byte order, and out[x] overlays those same
    // bytes, all read before the write; no ink (all 255) gives white, full black (k 0) gives 0.
    for (int y = 0; y < image.height(); ++y) {
        uchar *p = image.scanLine(y);
        auto *out = reinterpret_cast<QRgb *>(p);
        for (int x = 0; x < image.width(); ++x, p += 4) {
            const int k = p[3];
            out[x] = qRgb(p[0] * k / 255, p[1] * k / 255, p[2] * k / 255);
        }
    }
}

} // namespace

bool looksLikeJpeg(const QByteArray &bytes)
{
    // Only the first three bytes are tested; anything shorter than three bytes is refused.
    return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF;
}

QSize jpegSize(const QByteArray &jpeg)
{
    TjHandle h(tjInitDecompress());
    if (!h.h)
        throw JpegError("Nie można przygotować dekodera JPEG");
    const Header hd = readHeader(h.h, jpeg);
    return QSize(hd.width, hd.height);
}

QSize statedJpegSize(const QByteArray &jpeg)
{
    // One decoder per thread, kept between calls and made again after a refusal resets it.
    static thread_local std::unique_ptr<TjHandle> h;
    if (!looksLikeJpeg(jpeg))
        return QSize();
    if (!h || !h->h)
        h = std::make_unique<TjHandle>(tjInitDecompress());
    int width = 0, height = 0, subsamp = 0, colorspace = 0;
    if (!h->h || tjDecompressHeader3(h->h, reinterpret_cast<const unsigned char *>(jpeg.constData()),
                                     static_cast<unsigned long>(jpeg.size()), &width, &height, &subsamp,
                                     &colorspace) != 0) {
        h.reset();   // a refused header leaves the decoder mid-read: the next one would fail too
        return QSize();
    }
    // A header stating a zero side gives an empty size rather than a picture size.
    return width > 0 && height > 0 ? QSize(width, height) : QSize();
}

QImage decodeJpeg(const QByteArray &jpeg)
{
    return decodeJpeg(jpeg, JpegDecode{});
}

QImage decodeJpeg(const QByteArray &jpeg, const JpegDecode &how)
{
    TjHandle h(tjInitDecompress());
    if (!h.h)
        throw JpegError("Nie można przygotować dekodera JPEG");
    const Header hd = readHeader(h.h, jpeg);
    const tjscalingfactor f = scaleFor(hd, how.atLeast);
    // TJSCALED rounds up, so the scaled sides meet the sizes scaleFor checked.
    const int width = TJSCALED(hd.width, f), height = TJSCALED(hd.height, f);
    // The decoder gives CMYK and YCCK only as inks; they are turned into RGB here.
    const bool inks = hd.colorspace == TJCS_CMYK || hd.colorspace == TJCS_YCCK;
    // Inks need four bytes a pixel, RGB three; an allocation that fails gives a null image.
    QImage image(width, height, inks ? QImage::Format_RGB32 : QImage::Format_RGB888);
    if (image.isNull())
        throw JpegError("Za mało pamięci, aby wyświetlić obraz JPEG");
    // Rows are passed with bytesPerLine because QImage pads each row; strict makes a warning stop
    // the decode.
    const int rc = tjDecompress2(h.h, reinterpret_cast<const unsigned char *>(jpeg.constData()),
                                 static_cast<unsigned long>(jpeg.size()), image.bits(), width,
                                 static_cast<int>(image.bytesPerLine()), height, inks ? TJPF_CMYK : TJPF_RGB,
                                 how.strict ? TJFLAG_STOPONWARNING : 0);
    // A warning (for example truncated data) still leaves a usable, partly grey picture.
    if (rc != 0 && (how.strict || tjGetErrorCode(h.h) != TJERR_WARNING))
        throw JpegError((QStringLiteral("Obraz JPEG jest uszkodzony (") +
                         QString::fromUtf8(tjGetErrorStr2(h.h)) + QStringLiteral(")"))
                            .toStdString());
    if (!inks)
        return image;
    inksToRgb(image);
    // Converted so both paths give back the same format.
    return image.convertToFormat(QImage::Format_RGB888);
}

QByteArray encodeJpeg(const QImage &image, int quality)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        throw JpegError("Brak obrazu do zapisania jako JPEG");
    // Any input format goes to RGB888, the pixel layout passed as TJPF_RGB.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    TjHandle h(tjInitCompress());
    if (!h.h)
        throw JpegError("Nie można przygotować kodera JPEG");
    unsigned char *out = nullptr;
    unsigned long size = 0;
    // Quality is clamped to 1..100 and the output always uses 4:2:0 subsampling.
    const int rc = tjCompress2(h.h, rgb.constBits(), rgb.width(), static_cast<int>(rgb.bytesPerLine()),
                               rgb.height(), TJPF_RGB, &out, &size, TJSAMP_420,
                               std::clamp(quality, 1, 100), 0);
    // The library's output buffer is freed on every path, the throw included; the QByteArray
    // copies the bytes before that happens.
    std::unique_ptr<unsigned char, void (*)(unsigned char *)> guard(out, tjFree);
    if (rc != 0)
        throw JpegError((QStringLiteral("Nie można zapisać obrazu JPEG (") +
                         QString::fromUtf8(tjGetErrorStr2(h.h)) + QStringLiteral(")"))
                            .toStdString());
    return QByteArray(reinterpret_cast<const char *>(out), static_cast<qsizetype>(size));
}

} // namespace platform
