#pragma once
// Small conversions of the viewer: the hidden number fields, times and paths.
#include <QString>
#include <string>

namespace viewer {

// Decimal text to integer, as the hidden number fields are read; anything else
// raises std::runtime_error with a Polish message naming the text.
int StrToInt(const QString &text);
// Milliseconds to whole seconds, a half going to the even neighbour.
long long roundSecondsHalfEven(long long ms);
// The folder of a file path, without a trailing separator (except the root).
QString folderOf(const QString &path);
// The file name without its folder.
QString fileNameOf(const QString &path);

} // namespace viewer
