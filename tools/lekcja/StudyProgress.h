#pragma once
// `lekcja postep`: the current learner's progress in one lesson, from the progress
// file Orlik keeps ($XDG_DATA_HOME/orlik/postepy.db).
#include <QString>
#include <QStringList>

namespace lekcja {

extern const char *const kProgressHelp;

// Runs the command on its arguments (after "postep"); returns the exit status. Raises
// UsageError for a wrong command line, NotALessonError for a file that is no lesson.
int commandProgress(const QStringList &args);

// The report as text or JSON (lessonPath as given; progressFile need not exist). key:
// the password Orlik decodes the phrases with; empty: the program's default key.
QString progressReport(const QString &lessonPath, const QString &progressFile, bool json,
                       bool withHistory, const QString &key = QString());

} // namespace lekcja
