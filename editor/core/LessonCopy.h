#pragma once
// Whether a lesson can be written, and a copy of a lesson with the sound files its
// records name, for a lesson that cannot be written where it lies.
#include "uSQLite3.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

namespace editor {

// True when the lesson file and its folder (where the store keeps its journal) can be
// written by this process. Tests replace the probe: a root process may write anything.
bool LessonWritable(const QString &path);
using WritableProbe = std::function<bool(const QString &path)>;
void SetWritableProbe(WritableProbe probe);   // empty: the real check

// A copy that could not be made; the text is Polish and names what to do.
class CopyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CopyResult {
    int soundsCopied = 0;
    QStringList missingSounds;   // named by a record but not found beside the lesson
};

// The sound files the records of the lesson open in db name (as stored, or decoded
// with key) that are not found beside it in folder: file name -> where the viewer looks
// for it. A killed run's unfinished file of such a name is put there, not removed.
std::map<QString, QString> MissingSounds(ISQLiteDatabase &db, const QString &folder, const std::string &key);

// Writes a copy of the lesson open in db (file source) to target, with every sound
// file a record names (as stored, or decoded with key), found as the viewer finds it
// and copied under the name the copy's records look it up by. A sound file the target
// folder already holds with other content stops the copy before anything is written.
// Each file is synced, then renamed into place, then its folder synced; on failure
// the files this copy put there are removed again.
CopyResult CopyLessonWithSounds(ISQLiteDatabase &db, const QString &source, const QString &target,
                                const std::string &key);

} // namespace editor
