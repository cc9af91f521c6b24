#pragma once
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <stdexcept>

namespace platform {

// Raised for a picture that is not a JPEG, is damaged beyond use, or is too large
// to show; the message is Polish.
class JpegError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Largest picture we decode (pixels); checked from the header before any allocation.
constexpr long long kMaxJpegPixels = 100LL * 1000 * 1000;

// Width and height from the header; throws JpegError (also for 0 x 0).
QSize jpegSize(const QByteArray &jpeg);
// The size the header states, or an empty size where jpegSize would throw for the header
// itself; the pixel limit is left to the caller. One decoder is kept per thread: thousands
// of rows should not each set one up only to read a header.
QSize statedJpegSize(const QByteArray &jpeg);

// How a picture is decoded beyond showing it whole: every caller goes through the same
// decoder, so a check or a shrink accepts exactly what the programs show.
struct JpegDecode {
    // The decoder's smallest scale (1/8 to 1) still giving at least this size; an empty
    // size: the full size. Every coded block is read at any scale.
    QSize atLeast;
    // A warning (damaged data the decoder steps over, shown grey) is a failure too.
    bool strict = false;
};
// Decodes to an RGB image, CMYK and YCCK included; truncated data that still yields an
// image is accepted. Throws JpegError.
QImage decodeJpeg(const QByteArray &jpeg);
QImage decodeJpeg(const QByteArray &jpeg, const JpegDecode &how);
// Encodes an image (used to make fixtures and sample pictures).
QByteArray encodeJpeg(const QImage &image, int quality = 85);
// Whether the bytes start like a JPEG stream (SOI marker).
bool looksLikeJpeg(const QByteArray &bytes);

} // namespace platform
