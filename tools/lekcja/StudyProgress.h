#pragma once
// `lekcja postep`: the current learner's progress in one lesson, from the progress
// file Orlik keeps ($XDG_DATA_HOME/orlik/postepy.db).
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <string>

namespace lekcja {

extern const char *const kProgressHelp;

// Runs the command on its arguments (after "postep"); returns the exit status. Raises
// UsageError for a wrong command line, NotALessonError for a file that is no lesson.
int commandProgress(const QStringList &args);

// Writes the report as text or JSON (lessonPath as given; progressFile need not exist),
// having read all of it first. key: the password Orlik decodes the phrases with; empty:
// the program's default key.
void writeProgressReport(std::FILE *to, const QString &lessonPath, const QString &progressFile, bool json,
                         bool withHistory, const QString &key = QString());

// The report's ways of writing values, each as the Qt it was once written with writes it
// (tests hold them to Qt's own).
std::string jsonNumber(double d);                 // QJsonDocument
std::string fixed4(double d);                     // QString::number(d, 'f', 4)
std::string isoDay(std::int64_t julianDay);       // QDate::fromJulianDay(julianDay).toString(Qt::ISODate)
std::string isoTime(std::int64_t msUtc);          // QDateTime::fromMSecsSinceEpoch(msUtc, Qt::UTC), ISO
std::string jsonText(const QString &text);        // QJsonDocument, quotes included

} // namespace lekcja
