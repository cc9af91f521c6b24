#pragma once
// Files the programs write themselves reach the disk whole or not at all: the content
// goes to a temporary file beside the target, is synced, renamed into place, and the
// folder is synced so the rename itself survives a power cut. Paths are file-system
// bytes.
#include <functional>
#include <string>

namespace platform {

// One step of the above, as tests see it.
struct FileEvent {
    enum class Kind { SyncFile, Rename, SyncFolder } kind;
    std::string path;   // the file synced, the file renamed, or the folder synced
    std::string to;     // the rename's target
};
using FileEventObserver = std::function<void(const FileEvent &)>;
// Tests watch the steps; an empty observer stops watching.
void setFileEventObserver(FileEventObserver observer);

// fsync of a file or a folder; false (errno set) when it failed.
bool syncFile(const std::string &path);
bool syncFolder(const std::string &folder);
// The folder part of a path ("." for a bare name).
std::string folderOf(const std::string &path);

// Renames from to to, never replacing an existing to (errno EEXIST then). The folder is
// not synced.
bool renameNoReplace(const std::string &from, const std::string &to);
// Renames from to to, replacing to. The folder is not synced.
bool renameReplace(const std::string &from, const std::string &to);

// Writes bytes to path as told above, replacing the file; false (errno set) when any
// step failed, the old file then being as it was and no temporary file left.
bool writeFileDurably(const std::string &path, const std::string &bytes);

// A name for a temporary file beside path, hidden, unique in this process and
// recognisable: "." + file name + "." + pid + "-" + tag's first letter and a counter
// (six letters in all) + ".czesc".
std::string temporaryNameBeside(const std::string &path, const char *tag);

} // namespace platform
