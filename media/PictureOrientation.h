#pragma once
// Which way up a photo was taken: the EXIF orientation a camera writes instead of
// turning the pixels, and the turn that makes the picture upright.
#include <QByteArray>
#include <QImage>

namespace media {

// The EXIF orientation (1 to 8) a JPEG's, TIFF's, PNG's or WebP's own metadata gives;
// 1 (as stored) when there is none or it cannot be read. Never reads past the bytes.
int exifOrientation(const QByteArray &fileBytes);

// Whether the upright picture has width and height swapped (orientations 5 to 8).
bool swapsSides(int orientation);

// The stored pixels turned and mirrored so the picture stands upright.
QImage upright(const QImage &stored, int orientation);

} // namespace media
