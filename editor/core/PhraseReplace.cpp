#include "PhraseReplace.h"

#include "PhraseView.h"
#include "TextCodec.h"

#include <set>

namespace editor {

namespace {

// The bytes a replaced phrase is stored as: an encoded phrase is encoded again by the
// editor's one rule (an empty one stays plain), a plain one stays plain.
std::string storedForm(const std::string &after, bool encoded, const std::string &key)
{
    if (!encoded || after.empty())
        return after;
    return EncodePhrase(after, std::string(), key).phrase;
}

// The replacement as lesson bytes: refused, naming the character, when a lesson cannot
// hold it.
void requireEncodable(const QString &text)
{
    try {
        platform::toAnsi(text);
    } catch (const platform::EncodingError &e) {
        throw ReplaceRefused(ReplaceRefused::Reason::Unencodable,
                             e.message() + QStringLiteral(" Popraw pole „Zamień na:” – nic nie zostało zmienione."));
    }
}

void requireQuery(const ReplaceQuery &q)
{
    if (q.find.isEmpty())
        throw ReplaceRefused(ReplaceRefused::Reason::EmptyFind,
                             QStringLiteral("Wpisz w pole „Znajdź:” tekst, który ma zostać zamieniony."));
    if (!q.phrase1 && !q.phrase2)
        throw ReplaceRefused(ReplaceRefused::Reason::NoPhrase,
                             QStringLiteral("Zaznacz, w których frazach zamieniać: „Fraza 1”, „Fraza 2” "
                                            "albo obie."));
    requireEncodable(q.replaceWith);
}

// The change of one stored phrase; false when the query leaves it as it is.
bool changeOf(const std::string &stored, const ReplaceQuery &q, const std::string &key, PhraseChange &c)
{
    c.storedBefore = stored;
    c.before = ShownPhrase(stored, key, &c.encoded);
    const QString shown = platform::fromAnsi(c.before);
    const Qt::CaseSensitivity cs = q.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (!shown.contains(q.find, cs))
        return false;
    const QString replaced = QString(shown).replace(q.find, q.replaceWith, cs);
    if (replaced == shown)
        return false;
    c.after = platform::toAnsiStd(replaced);
    c.storedAfter = storedForm(c.after, c.encoded, key);
    // The viewer would decode a plain phrase of bare hexadecimal pairs: it would show
    // something else than the text written.
    if (!c.encoded && DecodesWithKey(c.storedAfter, key))
        throw ReplaceRefused(ReplaceRefused::Reason::LooksEncoded,
                             QStringLiteral("Po zamianie fraza %1 rekordu Lp. „%2” składałaby się z samych cyfr "
                                            "szesnastkowych, więc przeglądarka wzięłaby ją za zakodowaną i pokazała "
                                            "co innego. Zmień tekst w polu „Zamień na:” – nic nie zostało zmienione.")
                                 .arg(c.field)
                                 .arg(platform::fromAnsi(c.lp)));
    return true;
}

} // namespace

ReplaceRefused::ReplaceRefused(Reason reason, const QString &text)
    : std::runtime_error(text.toStdString()), FReason(reason)
{
}

ReplacePlan PlanReplace(ISQLiteDatabase &db, const ReplaceQuery &query, const std::string &key)
{
    requireQuery(query);
    ReplacePlan plan;
    auto rows = db.GetTable(lesson::kPhraseRowsQuery);
    for (rows->MoveFirst(); !rows->EOF_(); rows->Next()) {
        const bool chosen[2] = {query.phrase1, query.phrase2};
        for (int field = 1; field <= 2; ++field) {
            if (!chosen[field - 1])
                continue;
            PhraseChange c;
            c.id = rows->FieldAsInteger(0);
            c.lp = rows->FieldAsString(1);
            c.field = field;
            if (changeOf(rows->FieldAsString(std::uint32_t(1 + field)), query, key, c))
                plan.push_back(std::move(c));
        }
    }
    return plan;
}

int RecordsTouched(const ReplacePlan &plan)
{
    std::set<std::int64_t> ids;
    for (const PhraseChange &c : plan)
        ids.insert(c.id);
    return int(ids.size());
}

int ApplyReplace(LessonSession &session, const ReplacePlan &plan, IEditorView *view)
{
    // A read-only lesson stays locked, so this one rule covers it too.
    if (!session.IsOpen() || session.Locked())
        throw ReplaceRefused(ReplaceRefused::Reason::Locked,
                             QStringLiteral("Lekcja jest zablokowana – zamiana nie została wykonana."));
    if (plan.empty())
        return 0;
    std::vector<lesson::PhraseWrite> writes;
    writes.reserve(plan.size());
    for (const PhraseChange &c : plan)
        writes.push_back({c.id, c.field, c.storedBefore, c.storedAfter});
    if (const auto stale = lesson::writePhrases(session.Database(), writes))
        throw ReplaceRefused(ReplaceRefused::Reason::Changed,
                             QStringLiteral("Rekord Lp. „%1” zmienił się albo zniknął od chwili pokazania zmian "
                                            "(zmienił go inny program?) – nic nie zostało zamienione. Naciśnij "
                                            "„Pokaż zmiany” jeszcze raz i sprawdź listę.")
                                 .arg(platform::fromAnsi(plan[*stale].lp)));
    if (view)
        view->ListChanged({ListChange::Kind::Reload});
    return RecordsTouched(plan);
}

} // namespace editor
