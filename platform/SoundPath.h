#pragma once
#include <QString>

namespace platform {

// The file that a sound name stored in a lesson refers to, inside the lesson's
// folder. Names come from Windows: '\' separates folders and letter case may differ
// from the disk. Returns the exact path when it exists, else a case-insensitive match
// folder by folder, else an empty string. A name that leaves the folder ("..", a drive,
// an absolute path) or names anything but a regular file counts as missing.
QString resolveSoundFile(const QString &lessonDir, const QString &storedName);

} // namespace platform
