#pragma once
// How the learner's progress recognises a lesson and its records whatever the teacher
// does to the file: re-saving the author data (new random letters in the identity row),
// renaming, copying, export and import, moving. A lesson is known by keys (strongest
// first) and, when none is known, by its records; a record by its ID and its phrases.
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <optional>
#include <string>
#include <vector>

class ISQLiteDatabase;

namespace lesson {
struct IdentityRow;
class ListRows;
class StudyRecords;
}

namespace study {

// What the progress file knows of one record: its ID and a print of each decoded phrase.
// A record whose ID comes back with both phrases changed is another record (the ID was
// used again after a deletion); one phrase changed, or only lp or the picture, is the
// same record edited.
struct RecordPrint {
    std::int64_t record = 0;
    std::uint64_t phrase1 = 0, phrase2 = 0;
};
// The print of a decoded phrase: spaces at the ends and runs of spaces do not count.
std::uint64_t phrasePrint(const QString &decoded);
inline bool samePrintedRecord(const RecordPrint &a, const RecordPrint &b)
{
    return a.phrase1 == b.phrase1 || a.phrase2 == b.phrase2;
}

// The keys a lesson may be known by, strongest first:
// - the decoded author code and the lesson's name (survives re-saving, copies, moves);
// - the identity row's bytes, as files written before this rule knew the lesson;
// - the file's path, for a lesson without an identity of its own.
std::vector<std::string> lessonKeys(const std::optional<lesson::IdentityRow> &identity,
                                    const QString &lessonPath);
// The identity a lesson opened for study is keyed by, as both the viewer and the lesson
// tool find it: the identity row its list was read with, else the one the lesson stores;
// none when it has no identity table (its path and records find it then).
std::optional<lesson::IdentityRow> studyIdentity(const lesson::ListRows &rows, ISQLiteDatabase &db);
// Only the key by path (a lesson that has no identity row, or the placeholder one).
bool isPathKey(const std::string &key);

// What opening a lesson's progress needs: its keys, a digest of the stored list (cheap:
// when it has not changed since the last sitting, no record needs checking) and the
// records' prints, computed only when they are needed.
struct LessonLookup {
    std::vector<std::string> keys;
    std::uint64_t digest = 0;
    std::function<std::vector<RecordPrint>()> prints;
};

// A lesson's records in study order (its list's order, each record once) and how its
// progress is looked up, from the list as the programs read it. decode: a stored phrase
// as the learner sees it. rows must outlive the lookup's prints.
using PhraseDecoder = std::function<QString(std::string_view stored)>;
std::vector<std::int64_t> studyOrder(const lesson::ListRows &rows);
LessonLookup lessonLookup(std::shared_ptr<const lesson::ListRows> rows,
                          const std::optional<lesson::IdentityRow> &identity, const QString &lessonPath,
                          PhraseDecoder decode);
// The same lookup from records read with their list (StudyRecords::hasList), keyed by the
// list's identity row. records must outlive the lookup's prints and keep their phrases
// until then.
LessonLookup lessonLookup(const lesson::StudyRecords &records, const QString &lessonPath, PhraseDecoder decode);

// A digest of bytes, stable across runs and machines (FNV-1a, 64 bits).
class Digest {
public:
    void add(const char *data, std::size_t size);
    void add(std::string_view text)
    {
        add(text.data(), text.size());
        add("\0", 1);
    }
    void add(std::int64_t value);
    std::uint64_t value() const { return FValue; }

private:
    std::uint64_t FValue = 14695981039346656037ull;
};

} // namespace study
