#pragma once
#include <QString>
#include <optional>

namespace platform {

// The folder of the running program (where Orlik.ini and the help files live),
// without a trailing separator. Tests point it at a folder of their own.
QString programFolder();
void setProgramFolder(const QString &folder);

// An installed program keeps its shipped data in "../share/orlik" from its own
// folder, so an unpacked package works wherever it lies.
QString sharedDataFolder();

// Whether the user's files (settings, new lessons) may go beside the program: the
// folder is writable and is not an installed layout (one with a shared data folder
// beside it, as under /usr/bin, where even a writable folder is no place for them).
bool programFolderTakesUserFiles();
// Test hook: std::nullopt asks the file system whether the program folder is writable.
void setProgramFolderWritable(std::optional<bool> writable);

// A file shipped with the programs (a guide, the sample lesson): beside the program
// when it is there, else in the shared data folder; one found in neither is named
// beside the program, as the portable folder would hold it.
QString shippedFile(const QString &name);

// The user's configuration folder of the programs: $XDG_CONFIG_HOME/orlik, or
// ~/.config/orlik when that variable is unset, empty or not an absolute path.
QString userConfigFolder();

// The settings file `name`: beside the program when that folder already holds it or
// takes the user's files, else in userConfigFolder() (created when missing). There a
// first start gets a settings file naming `firstRunLesson` (a path inside the shared
// data folder) as the last lesson, when that lesson is shipped.
QString settingsFile(const QString &name, const QString &firstRunLesson = {});

// The folder proposed for a new lesson: the program's own when it takes the user's
// files, else the user's documents folder (the home folder when that is missing).
QString newFilesFolder();

} // namespace platform
