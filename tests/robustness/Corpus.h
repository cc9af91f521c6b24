#pragma once
// Damaged and hostile inputs for every reader of the two programs: lessons, pictures,
// sound names, the settings file and help documents. Everything is generated at run
// time; nothing is stored in the repository.
#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

namespace corpus {

// One damaged lesson on disk. path may name a directory or a file that does not exist.
struct LessonCase {
    std::string name;
    std::string path;
    // The case's file holds a readable lesson with one identity row and at least one
    // record: every program must list it (possibly after refusing a field).
    bool listable = false;
};

// One damaged input held in memory.
struct BytesCase {
    std::string name;
    QByteArray bytes;
};

// A valid lesson of `records` records (with a picture each, sound names, Polish text),
// written through raw sqlite3 calls; its bytes are the base of the damaged variants.
void writeGoodLesson(const std::string &path, int records = 3);

// Writes every damaged lesson into dir (created when missing). big adds the 10 MB phrase
// and the 50 MB picture lessons.
std::vector<LessonCase> writeLessonCorpus(const std::string &dir, bool big);

// Pictures: not JPEG, 0 x 0, truncated at several sizes, a 65,500 x 65,500 header, ...
std::vector<BytesCase> jpegCases();
// A valid JPEG of the given size (TurboJPEG), the base of the picture cases.
QByteArray goodJpeg(int width, int height);
// Returns jpeg with the frame header's size replaced (0 when no frame header was found).
QByteArray patchJpegSize(QByteArray jpeg, int width, int height);

// Settings files: garbage values, huge lines, binary bytes.
std::vector<BytesCase> iniCases();
// Help documents: unbalanced braces, deep nesting, huge binary runs.
std::vector<BytesCase> rtfCases();

// Sound names that a hostile lesson may store, each with whether it must resolve.
struct SoundCase {
    std::string name;
    QString stored;       // as the lesson stores it (Windows separators allowed)
    bool mustResolve;     // a regular file inside the lesson folder
};
// Prepares lessonDir (a directory, a FIFO, a device link, a corrupt sound, a good
// sound, a file outside the folder) and returns the names to resolve in it.
std::vector<SoundCase> makeSoundCorpus(const QString &lessonDir);

// Writes bytes to a file; throws std::runtime_error on failure.
void writeFile(const std::string &path, const QByteArray &bytes);
QByteArray readFile(const std::string &path);
// SHA-256 of a regular file, or a marker telling whether anything else is there:
// enough to see whether a reader changed a lesson.
QByteArray hashOf(const std::string &path);

} // namespace corpus
