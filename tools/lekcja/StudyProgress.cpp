#include "StudyProgress.h"

#include "Errors.h"
#include "LessonFile.h"

#include "LessonRead.h"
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

namespace lekcja {

const char *const kProgressHelp = R"(Użycie: lekcja postep LEKCJA [opcje]

Wypisuje postępy bieżącego użytkownika w nauce LEKCJI (tryb „Nauka” Orlika): dla
każdego rekordu ID, lp, stan (nowy, w nauce, powtarzany), stabilność (dni),
trudność (1–10), termin następnej powtórki (RRRR-MM-DD), liczbę powtórek i pomyłek.
Postępy są w pliku $XDG_DATA_HOME/orlik/postepy.db (bez tej zmiennej
~/.local/share/orlik/postepy.db). Niczego nie zmienia ani w lekcji, ani w postępach.

Opcje:
  --historia                także każda powtórka: czas (UTC) i ocena
  --json                    wynik jako obiekt JSON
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
    std::vector<study::Review> history;
};

// The lesson's records in study order, each with its card and (when asked) its
// reviews; cards of records deleted since come last.
std::vector<Row> progressRows(const QString &lessonPath, const QString &progressFile, bool withHistory)
{
    const auto db = openExistingLesson(lessonPath);
    std::optional<lesson::IdentityRow> identity;
    try {
        identity = lesson::readIdentity(*db);
    } catch (const std::exception &) {
        // no table autor: the lesson is known by its path
    }
    const std::vector<lesson::RecordKey> order = lesson::readRecordOrder(*db);

    std::vector<Row> rows;
    std::map<std::int64_t, std::size_t> at;
    for (const lesson::RecordKey &k : order) {
        at[k.ID] = rows.size();
        rows.push_back({k.ID, platform::fromAnsi(k.lp)});
    }
    if (!QFileInfo::exists(progressFile))
        return rows;
    study::ProgressStore store(progressFile, study::ProgressStore::Mode::ReadOnly);
    const std::int64_t lessonId =
        store.lessonId(study::lessonKey(identity, QFileInfo(lessonPath).absoluteFilePath()), false);
    if (lessonId == 0)
        return rows;
    for (const study::Card &c : store.cards(lessonId)) {
        auto it = at.find(c.record);
        if (it == at.end()) {
            it = at.emplace(c.record, rows.size()).first;
            rows.push_back({c.record, QString(), true});
        }
        rows[it->second].card = c;
    }
    if (withHistory)
        for (const study::Review &r : store.history(lessonId))
            if (const auto it = at.find(r.record); it != at.end())
                rows[it->second].history.push_back(r);
    return rows;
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
        out += QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8\n")
                   .arg(r.id)
                   .arg(r.deleted ? QStringLiteral("(usunięty)") : r.lp, stateText(c.state),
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
                       bool withHistory)
{
    const std::vector<Row> rows = progressRows(lessonPath, progressFile, withHistory);
    return json ? jsonReport(lessonPath, progressFile, rows, withHistory) : textReport(rows);
}

int commandProgress(const QStringList &args)
{
    bool json = false, history = false;
    QStringList positional;
    for (const QString &a : args) {
        if (a == u"--help") {
            std::fputs(QString::fromUtf8(kProgressHelp).toLocal8Bit().constData(), stdout);
            return 0;
        }
        if (a == u"--json")
            json = true;
        else if (a == u"--historia")
            history = true;
        else if (a.startsWith(u"--"))
            throw UsageError(QStringLiteral("nieznana opcja „%1” (lekcja postep --help)").arg(a));
        else
            positional << a;
    }
    if (positional.size() != 1)
        throw UsageError(QStringLiteral("komenda postep potrzebuje argumentu LEKCJA (lekcja postep --help)"));
    QString report;
    try {
        report = progressReport(positional.first(), study::defaultStorePath(), json, history);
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
