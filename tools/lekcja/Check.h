#pragma once
// lekcja sprawdz: what a learner would meet in the viewer, found before they do.
#include <QString>
#include <optional>
#include <vector>

namespace lekcja {

struct Problem {
    std::optional<qint64> id;   // the record's ID; none for the lesson as a whole
    QString lp;
    QString code;               // missing-sound, bad-sound, no-picture, bad-picture, ...
    QString detail;             // Polish
};

struct CheckOptions {
    QString lesson;
    std::optional<QString> key;   // none: the build's default key (the viewer's password)
};

// The screen a picture is expected to fit; larger ones are reported as a warning.
inline constexpr int kScreenWidth = 1920;
inline constexpr int kScreenHeight = 1080;

// Every problem, records in lp order. Reads the lesson and never writes it. Throws
// NotALessonError when the file cannot be read as a lesson, UsageError for a bad key.
std::vector<Problem> runCheck(const CheckOptions &options);

// One line per problem: lp, record ID, the Polish description and the code.
QString problemLine(const Problem &p);
// The JSON array of {"id", "lp", "problem", "detail"} objects.
QString problemsJson(const std::vector<Problem> &problems);

} // namespace lekcja
