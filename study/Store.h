#pragma once
// The learner's progress: one SQLite file per user, kept apart from every lesson.
// WAL with synchronous FULL and one transaction per grade, so a reported grade survives
// a crash or a power cut. How a lesson and its records are recognised: LessonMatch.h.
#include "Card.h"
#include "LessonMatch.h"
#include "Queue.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace lesson {
struct IdentityRow;
}

namespace study {

// A failure of the progress file; the text is Polish and ends with SQLite's own.
class StoreError : public std::runtime_error {
public:
    enum class Kind {
        Other,
        Damaged,    // not a database, or a damaged one: move it aside and start anew
        Foreign,    // another program's database: left untouched
        Busy,       // another program holds it
        ReadOnly,   // cannot be written: study without saving grades
    };
    explicit StoreError(const QString &message, Kind kind = Kind::Other)
        : std::runtime_error(message.toStdString()), FMessage(message), FKind(kind) {}
    QString message() const { return FMessage; }
    Kind kind() const { return FKind; }

private:
    QString FMessage;
    Kind FKind;
};

// How the learner studies; remembered per lesson in the progress file.
enum class Direction { Forward = 0, Backward = 1, Listening = 2 };

struct Options {
    Direction direction = Direction::Forward;
    int newPerDay = 20;
    double retention = 0.90;
    bool shuffleNew = false;
    int reviewsPerDay = 200;
    // The phrase being learned (1 or 2): what listening plays.
    int learned = 2;
};
inline constexpr double kMinRetention = 0.70;
inline constexpr double kMaxRetention = 0.97;
inline constexpr int kMaxNewPerDay = 9999;
inline constexpr int kMaxReviewsPerDay = 99999;
// A record put aside "until asked" is held until this day.
inline constexpr int kSuspended = 2147483647;

// What the progress file knows a lesson by.
struct LessonKey {
    std::string bytes;
    bool byPath = false;
};
// The strongest of lessonKeys(): identity the lesson's identity row, absent when it has
// none. A fresh lesson's placeholder identity row counts as none.
LessonKey lessonKey(const std::optional<lesson::IdentityRow> &identity, const QString &lessonPath);

// A lesson's progress as opened for a sitting.
struct OpenedLesson {
    std::int64_t id = 0;          // 0: not known yet (and not created)
    // Records whose ID now names another record: they start anew. A writable file has
    // forgotten them already; a read-only one only hides their cards.
    std::vector<std::int64_t> renewed;
};

// A record set aside: until the day it comes back (kSuspended: until asked).
struct Held {
    std::int64_t record = 0;
    int until = 0;
};

// $XDG_DATA_HOME/orlik/postepy.db, ~/.local/share/orlik/postepy.db when unset.
QString defaultStorePath();

// The share of reviews remembered on one day (first reviews of new records left out).
struct DayShare {
    int day = 0;
    int reviews = 0;
    int remembered = 0;
};

class ProgressStore {
public:
    enum class Mode { ReadWrite, ReadOnly };
    // ReadWrite creates the file and its folder when missing; ReadOnly raises StoreError
    // when the file is missing and never writes (no journal files either). Raises
    // StoreError on any failure, of the kind that tells the learner what to do.
    explicit ProgressStore(const QString &path, Mode mode = Mode::ReadWrite);
    ~ProgressStore();
    ProgressStore(const ProgressStore &) = delete;
    ProgressStore &operator=(const ProgressStore &) = delete;

    const QString &path() const { return FPath; }
    bool readOnly() const { return FReadOnly; }
    // Keeps at most about kib KiB of the file's pages in memory (SQLite's own default is
    // 2,000): a single pass over many rows gains nothing from more.
    void limitCache(int kib);

    // The lesson's number in the file; with create false, 0 when it has none yet.
    std::int64_t lessonId(const LessonKey &key, bool create);
    // Finds the lesson by its keys, else by its records (a lesson renamed or re-keyed),
    // learns the keys it was not known by, and starts anew the records whose ID now
    // names another record. With create, a lesson not known gets a number.
    OpenedLesson openLesson(const LessonLookup &lookup, bool create);

    // Every card of the lesson (records since deleted included), by record ID.
    std::vector<Card> cards(std::int64_t lessonId);
    // The same cards one at a time, none held: each lasts for its call only.
    void eachCard(std::int64_t lessonId, const std::function<void(const Card &)> &take);
    std::optional<Card> card(std::int64_t lessonId, std::int64_t record);
    // What the day's queue needs: the due rows in due order and the other studied
    // records. Fills in (its buffers are reused from one call to the next).
    void queueInput(std::int64_t lessonId, int today, QueueInput &in);

    // Grades one record in one durable transaction: the review joins the history and
    // the card takes its new state. Returns the new card. print: the record as graded,
    // so a later sitting tells an edit from another record under the same ID.
    Card grade(std::int64_t lessonId, std::int64_t record, int grade, std::int64_t timeUtcMs,
               int today, const MemoryModel &model, double retention,
               const std::optional<RecordPrint> &print = std::nullopt);
    // The review the last grade wrote (for undo).
    std::int64_t lastReviewId() const { return FLastReviewId; }
    // Takes a grade back in one durable transaction: its review leaves the history and
    // the card returns to before (none: the record is new again).
    void undoGrade(std::int64_t lessonId, std::int64_t reviewId, std::int64_t record,
                   const std::optional<Card> &before);

    // Puts a record aside until a day (kSuspended: until asked); durable.
    void hold(std::int64_t lessonId, std::int64_t record, int until);
    // Brings a record back (held or suspended); durable.
    void release(std::int64_t lessonId, std::int64_t record);
    // Records held past today, by record.
    std::vector<Held> held(std::int64_t lessonId, int today);

    // The history, in the order the reviews were applied; record < 0: every record.
    std::vector<Review> history(std::int64_t lessonId, std::int64_t record = -1);
    // The same reviews one at a time, none held: each lasts for its call only.
    void eachReview(std::int64_t lessonId, std::int64_t record, const std::function<void(const Review &)> &take);
    // Reviews and how many were remembered, per day from firstDay to lastDay; only reviews
    // a day or more after the previous one count (same-day relearning says nothing).
    std::vector<DayShare> rememberedByDay(std::int64_t lessonId, int firstDay, int lastDay);

    // The options every lesson starts with, and one lesson's own.
    Options options();
    Options options(std::int64_t lessonId);
    void saveOptions(const Options &options);
    // Saves a lesson's options; they also become what other lessons start with.
    void saveOptions(std::int64_t lessonId, const Options &options);

private:
    sqlite3_stmt *prepare(const char *sql);
    [[noreturn]] void fail(const QString &what) const;
    void exec(const char *sql);
    void openFile(bool existed);
    void refuseForeign();
    void createSchema();
    bool hasTable(const char *name);
    // Runs work in one transaction: committed when it returns, rolled back when it raises.
    template <typename Work> void transaction(const QString &what, Work work);
    // Ends an open transaction without its changes; none open (SQLite ended it): nothing.
    void rollback();
    std::int64_t findByKeys(const std::vector<std::string> &keys, std::size_t *matched = nullptr);
    std::int64_t findByRecords(const std::vector<RecordPrint> &prints);
    std::int64_t findByOldIdentity(const std::vector<std::string> &keys);
    void learnKeys(std::int64_t lessonId, const std::vector<std::string> &keys);
    std::vector<std::int64_t> renewChanged(std::int64_t lessonId, const std::vector<RecordPrint> &prints);
    bool isRenewed(std::int64_t record) const;
    void readOptions(sqlite3_stmt *st, Options &o);

    QString FPath;
    sqlite3 *FDb = nullptr;
    bool FReadOnly = false;
    std::int64_t FLastReviewId = 0;
    // A read-only file cannot forget a renewed record's card: reads pass over it.
    std::vector<std::int64_t> FRenewed;
    struct Statements;
    std::unique_ptr<Statements> FSt;
};

// Moves a damaged progress file (and its journal files) aside under a dated name,
// keeping it, so a new one can be started; returns the new name. Raises StoreError.
QString moveAside(const QString &path);

} // namespace study
