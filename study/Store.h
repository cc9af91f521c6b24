#pragma once
// The learner's progress: one SQLite file per user, kept apart from every lesson.
// WAL with synchronous FULL and one transaction per grade, so a reported grade survives
// a crash or a power cut. A lesson is known by its identity row, or by its absolute
// path when it has none; a record by its ID.
#include "Card.h"
#include "Queue.h"

#include <QString>
#include <cstdint>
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
    explicit StoreError(const QString &message)
        : std::runtime_error(message.toStdString()), FMessage(message) {}
    QString message() const { return FMessage; }

private:
    QString FMessage;
};

// How the learner studies; remembered in the progress file.
enum class Direction { Forward = 0, Backward = 1, Listening = 2 };

struct Options {
    Direction direction = Direction::Forward;
    int newPerDay = 20;
    double retention = 0.90;
    bool shuffleNew = false;
};
inline constexpr double kMinRetention = 0.70;
inline constexpr double kMaxRetention = 0.97;
inline constexpr int kMaxNewPerDay = 9999;

// What the progress file knows a lesson by.
struct LessonKey {
    std::string bytes;
    bool byPath = false;
};
// identity: the lesson's identity row, absent when it has none. A fresh lesson's
// placeholder identity row is shared by every new lesson, so it counts as none.
LessonKey lessonKey(const std::optional<lesson::IdentityRow> &identity, const QString &lessonPath);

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
    // when the file is missing. Raises StoreError on any failure.
    explicit ProgressStore(const QString &path, Mode mode = Mode::ReadWrite);
    ~ProgressStore();
    ProgressStore(const ProgressStore &) = delete;
    ProgressStore &operator=(const ProgressStore &) = delete;

    const QString &path() const { return FPath; }

    // The lesson's number in the file; with create false, 0 when it has none yet.
    std::int64_t lessonId(const LessonKey &key, bool create);

    // Every card of the lesson (records since deleted included), by record ID.
    std::vector<Card> cards(std::int64_t lessonId);
    std::optional<Card> card(std::int64_t lessonId, std::int64_t record);
    // What the day's queue needs: the due rows in due order and the other studied
    // records. Fills in (its buffers are reused from one call to the next).
    void queueInput(std::int64_t lessonId, int today, QueueInput &in);

    // Grades one record in one durable transaction: the review joins the history and
    // the card takes its new state. Returns the new card.
    Card grade(std::int64_t lessonId, std::int64_t record, int grade, std::int64_t timeUtcMs,
               int today, const MemoryModel &model, double retention);

    // The history, in time order; record < 0: every record of the lesson.
    std::vector<Review> history(std::int64_t lessonId, std::int64_t record = -1);
    // Reviews and how many were remembered, per day from firstDay to lastDay.
    std::vector<DayShare> rememberedByDay(std::int64_t lessonId, int firstDay, int lastDay);

    Options options();
    void saveOptions(const Options &options);

private:
    sqlite3_stmt *prepare(const char *sql);
    [[noreturn]] void fail(const QString &what) const;
    void exec(const char *sql);
    void createSchema();
    bool hasStudiedTable();

    QString FPath;
    sqlite3 *FDb = nullptr;
    bool FReadOnly = false;
    struct Statements;
    std::unique_ptr<Statements> FSt;
};

} // namespace study
