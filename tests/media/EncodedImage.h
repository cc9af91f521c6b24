#pragma once
// An image written in a format by Qt (GIF, which Qt does not write, as a fixed 1 x 1
// picture), for the media tests of one binary.
#include <QByteArray>
#include <QImage>

namespace mediatest {
QByteArray encoded(const QImage &img, const char *format);
}
