#pragma once
// The names of the sound files made for a phrase, spoken or recorded: the lesson tool and
// the editor name them alike, so each recognises the other's files.
#include <QString>

#include <functional>

namespace media {

// "<lesson>_<lp>_<phrase>", without extension, with anything but letters, digits, "-"
// and "_" turned into "_".
QString soundStem(const QString &lessonPath, const QString &lp, int phrase);

// The stem with extension (Speaker::extension(): ".mp3", or ".wav" without lame). While
// taken(name) holds, the next of "_2", "_3", … goes before the extension: a file that
// is there, or already promised to another record, is never overwritten.
QString soundFileName(const QString &lessonPath, const QString &lp, int phrase, const QString &extension,
                      const std::function<bool(const QString &name)> &taken);

} // namespace media
