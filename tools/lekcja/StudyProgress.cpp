#include "StudyProgress.h"

#include "Errors.h"
#include "LessonFile.h"

#include "Clock.h"
#include "LessonRead.h"
#include "PhraseCipher.h"
#include "PhraseView.h"
#include "Store.h"
#include "TextCodec.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace lekcja {

const char *const kProgressHelp = R"(Użycie: lekcja postep LEKCJA [opcje]

Wypisuje postępy bieżącego użytkownika w nauce LEKCJI (tryb „Nauka” Orlika): dla
każdego rekordu ID, lp, stan, stabilność (dni), trudność (1–10), termin następnej
powtórki (RRRR-MM-DD), liczbę powtórek i pomyłek.

Stan to „nowy” (jeszcze nieoceniony), „w nauce” albo „powtarzany”, a dla rekordu
odłożonego przez uczącego się także „odłożony do RRRR-MM-DD” (wróci tego dnia) lub
„zawieszony” (nie wróci, dopóki uczący się go nie przywróci), np. „powtarzany,
zawieszony”; w JSON pole "held": "suspended" albo {"until": "RRRR-MM-DD"}.

Lekcja jest rozpoznawana także wtedy, gdy nauczyciel ponownie zapisał dane autora
(lekcja dostaje wtedy nowe losowe litery), zmienił nazwę pliku lub lekcji, skopiował
ją albo przeniósł: po kodzie autora i nazwie lekcji, a gdy i te się zmieniły, po jej
rekordach. Rekord, pod którego ID są teraz inne frazy (zmienione obie), jest znów nowy.

Postępy są w pliku $XDG_DATA_HOME/orlik/postepy.db (bez tej zmiennej
~/.local/share/orlik/postepy.db). Niczego nie zmienia ani w lekcji, ani w postępach
(nie tworzy też plików -wal ani -shm).

Opcje:
  --historia                także każda powtórka: czas (UTC) i ocena, w kolejności,
                            w jakiej oceny zapisano (także gdy zegar cofnięto)
  --json                    wynik jako obiekt JSON
  --klucz KLUCZ             hasło, którym Orlik rozkodowuje frazy (domyślnie klucz
                            programu), gdy lekcję zakodowano innym kluczem
  --help                    ten opis

Przykład:
  lekcja postep angielski.db --historia
)";

namespace {

const char *stateCode(study::CardState s)
{
    return s == study::CardState::Learning ? "learning" : s == study::CardState::Review ? "review" : "new";
}

QString stateText(study::CardState s)
{
    return s == study::CardState::Learning ? QStringLiteral("w nauce")
           : s == study::CardState::Review ? QStringLiteral("powtarzany")
                                           : QStringLiteral("nowy");
}

QString gradeText(int g)
{
    switch (g) {
    case 1: return QStringLiteral("Nie pamiętam");
    case 2: return QStringLiteral("Trudne");
    case 3: return QStringLiteral("Dobrze");
    default: return QStringLiteral("Łatwe");
    }
}

QString isoDay(int day) { return QDate::fromJulianDay(day).toString(Qt::ISODate); }
QString isoTime(std::int64_t ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODate);
}

struct Row {
    std::int64_t id = 0;
    QString lp;
    bool deleted = false;
    std::optional<study::Card> card;
    std::optional<int> heldUntil;   // study::kSuspended: until the learner brings it back
    std::vector<study::Review> history;
};

class Rows {
public:
    void add(std::int64_t id, const QString &lp, bool deleted)
    {
        FAt[id] = FRows.size();
        FRows.push_back({id, lp, deleted});
    }
    Row *find(std::int64_t id)
    {
        const auto it = FAt.find(id);
        return it == FAt.end() ? nullptr : &FRows[it->second];
    }
    // A record the lesson no longer holds keeps its card: it comes after the others.
    Row &orDeleted(std::int64_t id)
    {
        if (!FAt.count(id))
            add(id, QString(), true);
        return *find(id);
    }
    std::vector<Row> take() { return std::move(FRows); }

private:
    std::vector<Row> FRows;
    std::map<std::int64_t, std::size_t> FAt;
};

// A stored phrase as Orlik shows it with its password: the records' prints must be the
// ones Orlik kept, or an edited record would look like another one and start anew.
study::PhraseDecoder phraseDecoder(std::string key)
{
    return [key = std::move(key)](std::string_view stored) {
        const std::string bytes(stored);
        try {
            return platform::fromAnsi(ShownPhrase(bytes, key));
        } catch (const std::exception &) {
            return platform::fromAnsi(bytes);
        }
    };
}

// The lookup Orlik makes when it opens the lesson for study, so both find the same progress.
study::LessonLookup lookupOf(TSQLiteDatabase &db, const QString &lessonPath, const std::string &key)
{
    auto rows = std::make_shared<lesson::ListRows>();
    try {
        *rows = lesson::readList(db);
    } catch (const std::exception &) {
        // no table autor: no list either, as in Orlik; the keys still find the lesson
    }
    std::optional<lesson::IdentityRow> identity = rows->identity();
    if (!identity) {
        try {
            identity = lesson::readIdentity(db);
        } catch (const std::exception &) {
            // no table autor: the lesson is known by its path and its records
        }
    }
    return study::lessonLookup(std::shared_ptr<const lesson::ListRows>(std::move(rows)), identity,
                               QFileInfo(lessonPath).absoluteFilePath(), phraseDecoder(key));
}

// Cards, holds and reviews of the lesson's progress. Opened read-only, the store passes
// over records whose ID now names another record: they stay new here.
void fillProgress(study::ProgressStore &store, std::int64_t lessonId, bool withHistory, Rows &rows)
{
    for (const study::Card &c : store.cards(lessonId))
        rows.orDeleted(c.record).card = c;
    for (const study::Held &h : store.held(lessonId, study::today()))
        if (Row *r = rows.find(h.record))
            r->heldUntil = h.until;
    // Kept in the order the grades were applied: a clock set back must not reorder them.
    if (withHistory)
        for (const study::Review &v : store.history(lessonId))
            if (Row *r = rows.find(v.record))
                r->history.push_back(v);
}

// The lesson's records in study order, each with its card and (when asked) its
// reviews; cards of records deleted since come last.
std::vector<Row> progressRows(const QString &lessonPath, const QString &progressFile, bool withHistory,
                              const std::string &key)
{
    const auto db = openExistingLesson(lessonPath);
    Rows rows;
    for (const lesson::RecordKey &k : lesson::readRecordOrder(*db))
        rows.add(k.ID, platform::fromAnsi(k.lp), false);
    if (!QFileInfo::exists(progressFile))
        return rows.take();
    const study::LessonLookup lookup = lookupOf(*db, lessonPath, key);
    study::ProgressStore store(progressFile, study::ProgressStore::Mode::ReadOnly);
    const study::OpenedLesson opened = store.openLesson(lookup, false);
    if (opened.id != 0)
        fillProgress(store, opened.id, withHistory, rows);
    return rows.take();
}

QString heldText(int until)
{
    return until == study::kSuspended ? QStringLiteral("zawieszony")
                                      : QStringLiteral("odłożony do %1").arg(isoDay(until));
}

QJsonValue heldJson(int until)
{
    if (until == study::kSuspended)
        return QStringLiteral("suspended");
    return QJsonObject{{QStringLiteral("until"), isoDay(until)}};
}

QString jsonReport(const QString &lessonPath, const QString &progressFile, const std::vector<Row> &rows,
                   bool withHistory)
{
    QJsonArray records;
    for (const Row &r : rows) {
        QJsonObject o;
        o[QStringLiteral("id")] = double(r.id);
        o[QStringLiteral("lp")] = r.lp;
        if (r.deleted)
            o[QStringLiteral("deleted")] = true;
        o[QStringLiteral("state")] = QString::fromLatin1(stateCode(r.card ? r.card->state : study::CardState::New));
        o[QStringLiteral("stability")] = r.card ? QJsonValue(r.card->stability) : QJsonValue();
        o[QStringLiteral("difficulty")] = r.card ? QJsonValue(r.card->difficulty) : QJsonValue();
        o[QStringLiteral("due")] = r.card ? QJsonValue(isoDay(r.card->due)) : QJsonValue();
        o[QStringLiteral("reviews")] = r.card ? r.card->reps : 0;
        o[QStringLiteral("lapses")] = r.card ? r.card->lapses : 0;
        if (r.heldUntil)
            o[QStringLiteral("held")] = heldJson(*r.heldUntil);
        if (withHistory) {
            QJsonArray h;
            for (const study::Review &v : r.history)
                h.append(QJsonObject{{QStringLiteral("time"), isoTime(v.timeMs)},
                                     {QStringLiteral("grade"), v.grade}});
            o[QStringLiteral("history")] = h;
        }
        records.append(o);
    }
    QJsonObject top{{QStringLiteral("lesson"), lessonPath},
                    {QStringLiteral("progressFile"), progressFile},
                    {QStringLiteral("records"), records}};
    return QString::fromUtf8(QJsonDocument(top).toJson(QJsonDocument::Indented));
}

QString textReport(const std::vector<Row> &rows)
{
    QString out = QStringLiteral("ID\tlp\tstan\tstabilność\ttrudność\ttermin\tpowtórki\tpomyłki\n");
    for (const Row &r : rows) {
        const study::Card c = r.card.value_or(study::Card{});
        QString state = stateText(c.state);
        if (r.heldUntil)
            state += QStringLiteral(", ") + heldText(*r.heldUntil);
        out += QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8\n")
                   .arg(r.id)
                   .arg(r.deleted ? QStringLiteral("(usunięty)") : r.lp, state,
                        r.card ? QString::number(c.stability, 'f', 4) : QStringLiteral("-"),
                        r.card ? QString::number(c.difficulty, 'f', 4) : QStringLiteral("-"),
                        r.card ? isoDay(c.due) : QStringLiteral("-"))
                   .arg(c.reps)
                   .arg(c.lapses);
        for (const study::Review &v : r.history)
            out += QStringLiteral("\t\t%1\tocena %2 (%3)\n").arg(isoTime(v.timeMs)).arg(v.grade).arg(gradeText(v.grade));
    }
    return out;
}

} // namespace

QString progressReport(const QString &lessonPath, const QString &progressFile, bool json,
                       bool withHistory, const QString &key)
{
    const std::vector<Row> rows = progressRows(lessonPath, progressFile, withHistory,
                                               key.isEmpty() ? std::string(DefaultLessonKey())
                                                             : platform::toAnsiStd(key));
    return json ? jsonReport(lessonPath, progressFile, rows, withHistory) : textReport(rows);
}

int commandProgress(const QStringList &args)
{
    bool json = false, history = false;
    std::optional<QString> key;
    QStringList positional;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == u"--help") {
            std::fputs(QString::fromUtf8(kProgressHelp).toLocal8Bit().constData(), stdout);
            return 0;
        }
        if (a == u"--json")
            json = true;
        else if (a == u"--historia")
            history = true;
        else if (a == u"--klucz" && i + 1 < args.size())
            key = args.at(++i);
        else if (a.startsWith(u"--klucz="))
            key = a.mid(8);
        else if (a == u"--klucz")
            throw UsageError(QStringLiteral("opcja --klucz potrzebuje wartości (lekcja postep --help)"));
        else if (a.startsWith(u"--"))
            throw UsageError(QStringLiteral("nieznana opcja „%1” (lekcja postep --help)").arg(a));
        else
            positional << a;
    }
    if (positional.size() != 1)
        throw UsageError(QStringLiteral("komenda postep potrzebuje argumentu LEKCJA (lekcja postep --help)"));
    if (key && (key->isEmpty() || !platform::firstUnencodable(*key).isNull()))
        throw UsageError(QStringLiteral("klucz lekcji (--klucz) musi być niepusty i zapisywalny w Windows-1250"));
    QString report;
    try {
        report = progressReport(positional.first(), study::defaultStorePath(), json, history, key.value_or(QString()));
    } catch (const study::StoreError &e) {
        throw DataError(QStringLiteral("nie można odczytać postępów: %1").arg(e.message()));
    } catch (const NotALessonError &e) {
        std::fputs(QStringLiteral("lekcja postep: %1\n").arg(e.message()).toLocal8Bit().constData(), stderr);
        return 2;
    }
    std::fputs(report.toLocal8Bit().constData(), stdout);
    return 0;
}

} // namespace lekcja
