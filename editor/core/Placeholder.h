#pragma once
#include <string_view>

namespace editor {

// The built-in 3 x 3 placeholder picture, a complete JPEG file of 632 bytes: stored for
// a record that has no picture of its own, so the viewer still shows the record.
std::string_view PlaceholderJpeg();

} // namespace editor
