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
// Decodes to an RGB image; truncated data that still yields an image is accepted.
QImage decodeJpeg(const QByteArray &jpeg);
// Encodes an image (used to make fixtures and sample pictures).
QByteArray encodeJpeg(const QImage &image, int quality = 85);
// Whether the bytes start like a JPEG stream (SOI marker).
bool looksLikeJpeg(const QByteArray &bytes);

} // namespace platform
