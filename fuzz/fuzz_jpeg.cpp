// JPEG wrapper: any bytes decode to a picture within the size limit or raise JpegError.
#include "FuzzCommon.h"
#include "Jpeg.h"

#include <cstdlib>

// This target needs no set-up.
void orlikFuzzInit(int *, char ***) {}

std::vector<std::string> orlikFuzzSeeds()
{
    // A 24×16 gradient gives the seeds varied pixels: a colour one at quality 80 and a grey one at
    // quality 50.
    QImage img(24, 16, QImage::Format_RGB888);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            img.setPixel(x, y, qRgb(x * 10, y * 15, (x + y) * 5));
    const QByteArray j = platform::encodeJpeg(img, 80);
    const QByteArray g = platform::encodeJpeg(img.convertToFormat(QImage::Format_Grayscale8), 50);
    // Also a stream cut in half and a three-byte stub.
    return {j.toStdString(), g.toStdString(), j.left(j.size() / 2).toStdString(), "\xFF\xD8\xFF"};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        // A size that does not throw must be positive, and its pixel count must stay within
        // kMaxJpegPixels. The product is computed in long long so it cannot overflow int.
        const QSize s = platform::jpegSize(bytes);
        if (s.width() <= 0 || s.height() <= 0 ||
            static_cast<long long>(s.width()) * s.height() > platform::kMaxJpegPixels)
            std::abort();
        // Decoding very large (but allowed) pictures only tests the decoder's speed.
        if (static_cast<long long>(s.width()) * s.height() > 4LL * 1000 * 1000)
            return 0;
        // The decoded picture must have the size the header gave.
        const QImage img = platform::decodeJpeg(bytes);
        if (img.size() != s)
            std::abort();
    } catch (const platform::JpegError &e) {
        // A JpegError must carry a non-empty message. An exception of any other type is not caught
        // here and ends the process.
        if (!*e.what())
            std::abort();
    }
    return 0;
}
