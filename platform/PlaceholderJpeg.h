#pragma once
#include <QByteArray>

namespace platform {

// The 632-byte, 3 x 3 JPEG written for a record that has no picture of its own, so the
// viewer still shows the record. The bytes are static; the array does not copy them.
QByteArray PlaceholderJpeg();

} // namespace platform
