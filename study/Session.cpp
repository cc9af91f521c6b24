#include "Session.h"

#include <algorithm>

namespace study {

Session::Session(ProgressStore &store, std::int64_t lessonId, std::vector<std::int64_t> lessonOrder,
                 const Options &options, std::int64_t startUtcMs, int today, std::uint64_t seed)
    : m_store(store), m_lessonId(lessonId), m_lessonOrder(std::move(lessonOrder)),
      m_index(m_lessonOrder), m_options(options), m_seed(seed), m_startMs(startUtcMs)
{
    build(today);
}

void Session::build(int today)
{
    m_cards.clear();
    m_store.queueInput(m_lessonId, today, m_input);
    const std::vector<QueueEntry> q =
        buildQueue(m_lessonOrder, m_index, m_input, {m_options.newPerDay, m_options.shuffleNew, m_seed});
    m_queue.assign(q.begin(), q.end());
}

Card Session::currentCard() const
{
    const std::int64_t record = current().record;
    auto it = m_cards.find(record);
    if (it == m_cards.end()) {
        Card c;
        c.record = record;
        if (const auto stored = m_store.card(m_lessonId, record))
            c = *stored;
        it = m_cards.emplace(record, c).first;
    }
    return it->second;
}

int Session::previewDays(int grade, int today) const
{
    return study::previewDays(currentCard(), grade, today, m_model, m_options.retention);
}

Card Session::grade(int grade, std::int64_t nowUtcMs, int today)
{
    const QueueEntry entry = current();
    const Card after = m_store.grade(m_lessonId, entry.record, grade, nowUtcMs, today, m_model,
                                     m_options.retention);
    m_cards[entry.record] = after;
    m_queue.pop_front();
    ++m_summary.reviewed;
    if (entry.isNew)
        ++m_summary.newRecords;
    if (grade != kAgain) {
        ++m_summary.remembered;
    } else {
        const auto at = m_queue.begin() + std::min<std::ptrdiff_t>(kRelearnGap, std::ptrdiff_t(m_queue.size()));
        m_queue.insert(at, QueueEntry{entry.record, false});
    }
    return after;
}

void Session::setOptions(const Options &options, int today)
{
    m_options = options;
    // Records forgotten in this sitting are due tomorrow by their cards, yet still
    // wait in this sitting: they stay at the head of the new queue.
    std::vector<QueueEntry> relearning;
    for (const QueueEntry &e : m_queue) {
        const auto it = m_cards.find(e.record);   // graded in this sitting
        if (!e.isNew && it != m_cards.end() && it->second.state == CardState::Learning
            && it->second.lastDay == today && it->second.due > today)
            relearning.push_back(e);
    }
    build(today);
    m_queue.insert(m_queue.begin(), relearning.begin(), relearning.end());
}

int Session::dueLeft() const
{
    return int(std::count_if(m_queue.begin(), m_queue.end(), [](const QueueEntry &e) { return !e.isNew; }));
}

int Session::newLeft() const { return int(m_queue.size()) - dueLeft(); }

Summary Session::summary(std::int64_t nowUtcMs) const
{
    Summary s = m_summary;
    s.ms = std::max<std::int64_t>(0, nowUtcMs - m_startMs);
    return s;
}

} // namespace study
