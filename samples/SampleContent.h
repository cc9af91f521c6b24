#pragma once
// What the bundled lesson "Angielski – pierwsze słowa" holds: one entry per record,
// its drawing, and the names it is stored under.
#include <QImage>
#include <QString>
#include <vector>

namespace sample {

enum class Subject { Cat, House, Tree, Sun, Apple, Car, Fish, Flower, Ball, Book, Dog, Bird };

struct Entry {
    const char *lp;          // ordering key
    Subject subject;
    const char *english;     // caption under the drawing
    QString phrase1;         // Polish
    QString phrase2;         // English
    QString sound1;          // file name beside the lesson, without extension
    QString sound2;
    bool encoded;            // both phrases and both sound names stored encoded
};

// The lesson's file name inside its folder, and the folder inside the program folder.
inline constexpr const char *kLessonFolder = "lekcje";
inline constexpr const char *kLessonFile = "angielski.db";

// The lesson's name (column lekcja) and the author code that unlocks it in the editor.
QString lessonName();
inline constexpr const char *kAuthorCode = "nauczyciel";

// Every record in lp order.
const std::vector<Entry> &entries();

// A 640 x 480 drawing of the subject with its English word as a caption.
QImage drawPicture(const Entry &entry);

} // namespace sample
