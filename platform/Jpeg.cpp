#include "Jpeg.h"

#include <turbojpeg.h>

#include <algorithm>
#include <memory>

namespace platform {

namespace {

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
};

Header readHeader(tjhandle h, const QByteArray &jpeg)
{
    if (jpeg.isEmpty())
        throw JpegError("Obraz jest pusty (brak danych JPEG)");
    if (!looksLikeJpeg(jpeg))
        throw JpegError(kNotJpeg.toStdString());
    Header hd;
    int subsamp = 0, colorspace = 0;
    if (tjDecompressHeader3(h, reinterpret_cast<const unsigned char *>(jpeg.constData()),
                            static_cast<unsigned long>(jpeg.size()), &hd.width, &hd.height, &subsamp,
                            &colorspace) != 0)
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

} // namespace

bool looksLikeJpeg(const QByteArray &bytes)
{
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

QImage decodeJpeg(const QByteArray &jpeg)
{
    TjHandle h(tjInitDecompress());
    if (!h.h)
        throw JpegError("Nie można przygotować dekodera JPEG");
    const Header hd = readHeader(h.h, jpeg);
    QImage image(hd.width, hd.height, QImage::Format_RGB888);
    if (image.isNull())
        throw JpegError("Za mało pamięci, aby wyświetlić obraz JPEG");
    const int rc = tjDecompress2(h.h, reinterpret_cast<const unsigned char *>(jpeg.constData()),
                                 static_cast<unsigned long>(jpeg.size()), image.bits(), hd.width,
                                 static_cast<int>(image.bytesPerLine()), hd.height, TJPF_RGB, 0);
    // A warning (for example truncated data) still leaves a usable, partly grey picture.
    if (rc != 0 && tjGetErrorCode(h.h) != TJERR_WARNING) {
        // Colour spaces the fast decoder cannot turn into RGB (CMYK, YCCK) still show.
        QImage other = QImage::fromData(jpeg, "JPEG");
        if (!other.isNull() && other.size() == image.size())
            return other.convertToFormat(QImage::Format_RGB888);
        throw JpegError((QStringLiteral("Obraz JPEG jest uszkodzony (") +
                         QString::fromUtf8(tjGetErrorStr2(h.h)) + QStringLiteral(")"))
                            .toStdString());
    }
    return image;
}

QByteArray encodeJpeg(const QImage &image, int quality)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        throw JpegError("Brak obrazu do zapisania jako JPEG");
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    TjHandle h(tjInitCompress());
    if (!h.h)
        throw JpegError("Nie można przygotować kodera JPEG");
    unsigned char *out = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(h.h, rgb.constBits(), rgb.width(), static_cast<int>(rgb.bytesPerLine()),
                               rgb.height(), TJPF_RGB, &out, &size, TJSAMP_420,
                               std::clamp(quality, 1, 100), 0);
    std::unique_ptr<unsigned char, void (*)(unsigned char *)> guard(out, tjFree);
    if (rc != 0)
        throw JpegError((QStringLiteral("Nie można zapisać obrazu JPEG (") +
                         QString::fromUtf8(tjGetErrorStr2(h.h)) + QStringLiteral(")"))
                            .toStdString());
    return QByteArray(reinterpret_cast<const char *>(out), static_cast<qsizetype>(size));
}

} // namespace platform
