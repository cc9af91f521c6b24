/*
 * Reads the EXIF orientation that JPEG, TIFF, PNG or WebP bytes carry, and turns decoded pixels
 * upright by it. exifOrientation picks the container by its signature. It walks that container's
 * segments or chunks to the embedded TIFF structure, and tiffOrientation reads tag 0x0112 from
 * that structure's first directory. Each offset is checked with Span::has before it is read, so a
 * truncated or malformed file ends the walk with 1, meaning as stored. upright then maps a value
 * from 1 to 8 to a mirror, a turn or both.
 */
#include "PictureOrientation.h"

#include "Jpeg.h"

#include <QTransform>

#include <cstring>

namespace media {

namespace {

// The bytes as read from a file: every offset they give is checked against the end.
struct Span {
    const uchar *p = nullptr;
    qint64 n = 0;
    // Written as len <= n - at so that at + len cannot overflow; with n = 10, has(8, 2) holds and
    // has(8, 3) does not.
    bool has(qint64 at, qint64 len) const { return at >= 0 && len >= 0 && at <= n && len <= n - at; }
    bool startsWith(qint64 at, const char *magic, qint64 len) const
    {
        return has(at, len) && std::memcmp(p + at, magic, std::size_t(len)) == 0;
    }
    // An out-of-range piece gives an empty Span, which tiffOrientation answers with 1.
    Span from(qint64 at, qint64 len) const { return has(at, len) ? Span{p + at, len} : Span{}; }
};

unsigned read16(const uchar *p, bool bigEndian)
{
    // Bytes 0x12 0x34 read as 0x1234 big-endian and as 0x3412 little-endian.
    return bigEndian ? unsigned(p[0]) << 8 | p[1] : unsigned(p[1]) << 8 | p[0];
}

quint32 read32(const uchar *p, bool bigEndian)
{
    return bigEndian ? quint32(read16(p, true)) << 16 | read16(p + 2, true)
                     : quint32(read16(p + 2, false)) << 16 | read16(p, false);
}

// Tag 0x0112 of the first directory of a TIFF structure: an EXIF block or a TIFF file.
int tiffOrientation(Span t)
{
    if (!t.has(0, 8) || !(t.startsWith(0, "II", 2) || t.startsWith(0, "MM", 2)))
        return 1;
    const bool big = t.p[0] == 'M';
    if (read16(t.p + 2, big) != 42)
        return 1;
    // The directory offset counts from the "II"/"MM" header, so callers must pass a Span that
    // starts exactly there.
    const qint64 ifd = read32(t.p + 4, big);
    if (!t.has(ifd, 2))
        return 1;
    const unsigned count = read16(t.p + ifd, big);
    for (unsigned i = 0; i < count; ++i) {
        // Each directory entry is 12 bytes after the 2-byte count: tag, type, count, then the
        // 4-byte value field.
        const qint64 entry = ifd + 2 + 12 * qint64(i);
        if (!t.has(entry, 12))
            return 1;
        if (read16(t.p + entry, big) != 0x0112)
            continue;
        // A SHORT sits in the first two bytes of the value field, whatever the byte order.
        const unsigned type = read16(t.p + entry + 2, big);
        // Types other than SHORT (3) and LONG (4) give 0, and like any value outside 1 to 8 they
        // fall back to 1.
        const quint32 value = type == 3 ? read16(t.p + entry + 8, big) : type == 4 ? read32(t.p + entry + 8, big) : 0;
        return value >= 1 && value <= 8 ? int(value) : 1;
    }
    return 1;
}

// The first APP1 "Exif" segment before the image data.
int jpegOrientation(Span j)
{
    // Starts after the 2-byte start-of-image marker.
    qint64 at = 2;
    while (j.has(at, 4)) {
        if (j.p[at] != 0xFF)
            return 1;
        const uchar marker = j.p[at + 1];
        if (marker == 0xFF) {   // fill byte
            ++at;
            continue;
        }
        // Start of scan or end of image: the image data begins, and no EXIF segment is looked for
        // past it.
        if (marker == 0xDA || marker == 0xD9)
            return 1;
        // TEM and the restart markers stand alone with no length field.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        // The length counts its own two bytes but not the marker, hence the check from at + 2 and
        // the step of 2 + length.
        const qint64 length = read16(j.p + at + 2, true);
        if (length < 2 || !j.has(at + 2, length))
            return 1;
        if (marker == 0xE1 && j.startsWith(at + 4, "Exif\0\0", 6))
            return tiffOrientation(j.from(at + 10, length - 8));
        at += 2 + length;
    }
    return 1;
}

int pngOrientation(Span png)
{
    // Skips the 8-byte signature; each chunk is a 4-byte length, a 4-byte type, the data and a
    // 4-byte CRC, hence the step of 12 + length.
    qint64 at = 8;
    while (png.has(at, 12)) {
        const qint64 length = read32(png.p + at, true);
        if (!png.has(at + 8, length))
            return 1;
        if (png.startsWith(at + 4, "eXIf", 4))
            return tiffOrientation(png.from(at + 8, length));
        if (png.startsWith(at + 4, "IEND", 4))
            return 1;
        at += 12 + length;
    }
    return 1;
}

int webpOrientation(Span webp)
{
    // Skips "RIFF", the file size and "WEBP"; each chunk has a 4-byte tag and a little-endian
    // 4-byte size.
    qint64 at = 12;
    while (webp.has(at, 8)) {
        const qint64 length = read32(webp.p + at + 4, false);
        if (!webp.has(at + 8, length))
            return 1;
        if (webp.startsWith(at, "EXIF", 4)) {
            // Some writers keep the JPEG segment's "Exif" prefix.
            const qint64 skip = webp.startsWith(at + 8, "Exif\0\0", 6) ? 6 : 0;
            return tiffOrientation(webp.from(at + 8 + skip, length - skip));
        }
        // Chunk data is padded to an even length: a 5-byte chunk advances 8 + 5 + 1 = 14.
        at += 8 + length + (length & 1);
    }
    return 1;
}

QImage rotatedClockwise(const QImage &image, int degrees)
{
    return image.transformed(QTransform().rotate(degrees));
}

} // namespace

int exifOrientation(const QByteArray &bytes)
{
    const Span all{reinterpret_cast<const uchar *>(bytes.constData()), bytes.size()};
    if (platform::looksLikeJpeg(bytes))
        return jpegOrientation(all);
    // The third and fourth bytes are 42 in the file's byte order, which tiffOrientation checks
    // again.
    if (all.startsWith(0, "II*\0", 4) || all.startsWith(0, "MM\0*", 4))
        return tiffOrientation(all);
    if (all.startsWith(0, "\x89PNG\r\n\x1A\n", 8))
        return pngOrientation(all);
    if (all.startsWith(0, "RIFF", 4) && all.startsWith(8, "WEBP", 4))
        return webpOrientation(all);
    return 1;
}

bool swapsSides(int orientation)
{
    // These orientations include a quarter turn, so width and height trade places.
    return orientation >= 5 && orientation <= 8;
}

QImage upright(const QImage &stored, int orientation)
{
    switch (orientation) {
    // 2 mirrors left to right, 3 is a half turn done as both mirrors, and 4 mirrors top to bottom.
    case 2: return stored.mirrored(true, false);
    case 3: return stored.mirrored(true, true);
    case 4: return stored.mirrored(false, true);
    // 5 and 7 are a quarter turn followed by a mirror; 6 and 8 are a turn of 90 and 270 degrees
    // clockwise.
    case 5: return rotatedClockwise(stored, 90).mirrored(true, false);
    case 6: return rotatedClockwise(stored, 90);
    case 7: return rotatedClockwise(stored, 90).mirrored(false, true);
    case 8: return rotatedClockwise(stored, 270);
    // 1 and any value outside 1 to 8 leave the pixels as they are.
    default: return stored;
    }
}

} // namespace media
