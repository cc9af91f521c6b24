#pragma once
// Files the programs write themselves reach the disk whole or not at all: the content
// goes to a temporary file beside the target, is synced, renamed into place, and the
// folder is synced so the rename itself survives a power cut. Paths are file-system
// bytes.
#include <functional>
#include <string>
#include <vector>

namespace platform {

// One step of the above, as tests see it. Commit: the records of a write became the
// lesson's (its transaction committed, or a new lesson got its name); nothing after it
// may be needed for a record to find its files.
struct FileEvent {
    enum class Kind { SyncFile, Rename, SyncFolder, Commit } kind;
    std::string path;   // the file synced, the file renamed, the folder synced, the lesson
    std::string to;     // the rename's target
};
using FileEventObserver = std::function<void(const FileEvent &)>;
// Tests watch the steps; an empty observer stops watching.
void setFileEventObserver(FileEventObserver observer);
// Tells the observer that the records written to lesson are now the lesson's.
void tellCommitted(const std::string &lesson);

// What a durable step that failed was doing, on which path, and its errno; the Polish
// words for it are in DurablePath.
struct DurableError {
    enum class Step { None, Read, Write, SyncFile, Rename, SyncFolder, MakeFolder };
    Step step = Step::None;
    int error = 0;
    std::string path;   // the file read or written, the file renamed, the folder
    std::string to;     // the rename's target
};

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

// Copies from to to as told above: a temporary file beside to, synced, renamed over to,
// the folder synced. On failure no temporary file is left; a folder that could not be
// synced leaves the copy in place and still fails.
bool copyFileDurably(const std::string &from, const std::string &to, DurableError *error = nullptr);
// Puts a finished file in place the same way: from synced, renamed over to (same file
// system), the folder synced.
bool renameDurably(const std::string &from, const std::string &to, DurableError *error = nullptr);
// Whether two files can both be read and hold the same bytes.
bool sameBytes(const std::string &a, const std::string &b);

// Writes bytes to path as told above, replacing the file; false (errno set) when any
// step failed, the old file then being as it was and no temporary file left.
bool writeFileDurably(const std::string &path, const std::string &bytes);

// A name for a temporary file beside path, hidden, unique in this process and
// recognisable: "." + file name + "." + pid + "-" + tag's first letter and a counter
// (six letters in all) + ".czesc".
std::string temporaryNameBeside(const std::string &path, const char *tag);

} // namespace platform
