#include "Session.h"

#include <algorithm>
#include <mutex>

namespace study {

namespace {

// The index of the lesson order last studied: every sitting on the same lesson (and
// „Postępy” between them) has the same order, and comparing it costs far less than
// building the index again.
LessonIndex indexOf(const std::vector<std::int64_t> &lessonOrder)
{
    static std::mutex guard;
    static std::vector<std::int64_t> order;
    static std::optional<LessonIndex> index;
    const std::lock_guard<std::mutex> lock(guard);
    if (!index || order != lessonOrder) {
        index.emplace(lessonOrder);
        order = lessonOrder;
    }
    return *index;
}

} // namespace

Session::Session(ProgressStore &store, std::int64_t lessonId, std::vector<std::int64_t> lessonOrder,
                 const Options &options, std::int64_t startUtcMs, int today, std::uint64_t seed)
    : FStore(store), FLessonId(lessonId), FLessonOrder(std::move(lessonOrder)),
      FIndex(indexOf(FLessonOrder)), FOptions(options), FSeed(seed), FStartMs(startUtcMs)
{
    build(today);
}

QueueOptions Session::queueOptions() const
{
    QueueOptions q;
    q.newPerDay = FOptions.newPerDay;
    q.shuffleNew = FOptions.shuffleNew;
    q.seed = FSeed;
    q.reviewsPerDay = FOptions.reviewsPerDay;
    return q;
}

void Session::build(int today)
{
    // A read-only store never learns this sitting's grades: they stay here.
    if (!FStore.readOnly())
        FCards.clear();
    FStore.queueInput(FLessonId, today, FInput);
    const std::vector<QueueEntry> q = buildQueue(FLessonOrder, FIndex, FInput, queueOptions());
    FQueue.assign(q.begin(), q.end());
    // What dueBeyondCap tells, without ordering the due records a second time: the due
    // records the queue takes (those of the lesson not held, as appendDue in Queue.cpp
    // picks them) less those the cap let in.
    int due = 0;
    for (const QueueInput::Due &d : FInput.due)
        due += FIndex.position(d.record) >= 0 && !std::binary_search(FInput.held.begin(), FInput.held.end(), d.record);
    FDueLater = due - int(std::count_if(q.begin(), q.end(), [](const QueueEntry &e) { return !e.isNew; }));
}

Card Session::currentCard() const
{
    const std::int64_t record = current().record;
    auto it = FCards.find(record);
    if (it == FCards.end()) {
        Card c;
        c.record = record;
        if (const auto stored = FStore.card(FLessonId, record))
            c = *stored;
        it = FCards.emplace(record, c).first;
    }
    return it->second;
}

int Session::previewDays(int grade, int today) const
{
    return study::previewDays(currentCard(), grade, today, FModel, FOptions.retention);
}

Card Session::grade(int grade, std::int64_t nowUtcMs, int today, const std::optional<RecordPrint> &print)
{
    const QueueEntry entry = current();
    Undo undo{FQueue, std::nullopt, 0, FSummary};
    const Card before = currentCard();
    if (before.reps > 0)
        undo.before = before;
    Card after;
    if (FStore.readOnly()) {
        after = schedule(before, grade, today, FModel, FOptions.retention);
    } else {
        after = FStore.grade(FLessonId, entry.record, grade, nowUtcMs, today, FModel, FOptions.retention, print);
        undo.reviewId = FStore.lastReviewId();
    }
    FUndo.push_back(std::move(undo));
    FCards[entry.record] = after;
    FQueue.pop_front();
    ++FSummary.reviewed;
    if (entry.isNew)
        ++FSummary.newRecords;
    if (grade != kAgain) {
        ++FSummary.remembered;
    } else {
        const auto at = FQueue.begin() + std::min<std::ptrdiff_t>(kRelearnGap, std::ptrdiff_t(FQueue.size()));
        FQueue.insert(at, QueueEntry{entry.record, false});
    }
    return after;
}

void Session::undo()
{
    if (FUndo.empty())
        return;
    const Undo &u = FUndo.back();
    const std::int64_t record = u.queue.front().record;
    if (!FStore.readOnly())
        FStore.undoGrade(FLessonId, u.reviewId, record, u.before);
    if (u.before)
        FCards[record] = *u.before;
    else
        FCards[record] = Card{record};
    FQueue = u.queue;
    FSummary = u.summary;
    FUndo.pop_back();
}

void Session::hold(int until)
{
    const std::int64_t record = current().record;
    if (!FStore.readOnly())
        FStore.hold(FLessonId, record, until);
    // A forgotten record waiting later in the sitting is put aside with it.
    FQueue.erase(std::remove_if(FQueue.begin(), FQueue.end(), [record](const QueueEntry &e) { return e.record == record; }),
                 FQueue.end());
    // Undo takes back grades only; what was graded before stays so.
    FUndo.clear();
}

void Session::putAside(int today) { hold(today + 1); }

void Session::suspend() { hold(kSuspended); }

void Session::setOptions(const Options &options, int today)
{
    FOptions = options;
    // Records forgotten in this sitting are due tomorrow by their cards, yet still
    // wait in this sitting: they stay at the head of the new queue.
    std::vector<QueueEntry> relearning;
    for (const QueueEntry &e : FQueue) {
        const auto it = FCards.find(e.record);   // graded in this sitting
        if (!e.isNew && it != FCards.end() && it->second.state == CardState::Learning
            && it->second.lastDay == today && it->second.due > today)
            relearning.push_back(e);
    }
    build(today);
    FQueue.insert(FQueue.begin(), relearning.begin(), relearning.end());
}

int Session::dueLeft() const
{
    return int(std::count_if(FQueue.begin(), FQueue.end(), [](const QueueEntry &e) { return !e.isNew; }));
}

int Session::newLeft() const { return int(FQueue.size()) - dueLeft(); }

Summary Session::summary(std::int64_t nowUtcMs) const
{
    Summary s = FSummary;
    s.ms = std::max<std::int64_t>(0, nowUtcMs - FStartMs);
    return s;
}

} // namespace study
