#include "StudyProgress.h"

#include "Errors.h"
#include "LessonFile.h"

#include "Clock.h"
#include "Grades.h"
#include "LessonRead.h"
#include "PhraseCipher.h"
#include "PhraseView.h"
#include "Store.h"
#include "TextCodec.h"

#include <QDate>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Big enough for any double in either form (fixed with four decimals: up to 309 digits).
constexpr std::size_t kNumberRoom = 340;

char *putInteger(char *b, std::int64_t n)
{
    return std::to_chars(b, b + 24, n).ptr;
}

char *putJsonNumber(char *b, double d)
{
    if (!std::isfinite(d))
        return std::copy_n("null", 4, b);
    // QJsonValue keeps a whole number a double holds exactly as an integer.
    if (d == std::floor(d) && std::fabs(d) <= 9007199254740992.0)
        return putInteger(b, std::int64_t(d));
    // Otherwise Qt's shortest digits, in whichever of the two forms is shorter (the plain
    // one when they tie), the exponent of two digits at least.
    char sci[40];
    char *const sciEnd = std::to_chars(sci, sci + sizeof sci, std::fabs(d), std::chars_format::scientific).ptr;
    const char *e = std::find(sci, sciEnd, 'e');
    int exp = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), sciEnd, exp);
    char digits[24];
    int n = 0;
    for (const char *p = sci; p < e; ++p)
        if (*p != '.')
            digits[n++] = *p;
    const int point = exp + 1, absExp = exp < 0 ? -exp : exp;
    const int sciSize = n + (n > 1 ? 1 : 0) + 2 + (absExp < 100 ? 2 : 3);
    const int plainSize = point <= 0 ? 2 - point + n : point >= n ? point : n + 1;
    if (d < 0)
        *b++ = '-';
    if (sciSize < plainSize) {
        *b++ = digits[0];
        if (n > 1) {
            *b++ = '.';
            b = std::copy_n(digits + 1, n - 1, b);
        }
        *b++ = 'e';
        *b++ = exp < 0 ? '-' : '+';
        if (absExp < 10)
            *b++ = '0';
        return putInteger(b, absExp);
    }
    if (point <= 0) {
        *b++ = '0';
        *b++ = '.';
        b = std::fill_n(b, -point, '0');
        return std::copy_n(digits, n, b);
    }
    if (point >= n)
        return std::fill_n(std::copy_n(digits, n, b), point - n, '0');
    b = std::copy_n(digits, point, b);
    *b++ = '.';
    return std::copy_n(digits + point, n - point, b);
}

char *putFixed4(char *b, double d)
{
    if (std::isnan(d))
        return std::copy_n("nan", 3, b);
    if (std::isinf(d))
        return d < 0 ? std::copy_n("-inf", 4, b) : std::copy_n("inf", 3, b);
    // Qt rounds a value halfway between two results away from zero, not to even; only an
    // odd multiple of 1/32 lies halfway at the fourth decimal, which is then 2 or 7 (so
    // rounding it up carries no further).
    const double s = d * 32;
    const bool halfway = std::fabs(d) < 0x1p53 && s == std::floor(s) && std::fmod(s, 2.0) != 0;
    char *end = std::to_chars(b, b + kNumberRoom, d, std::chars_format::fixed, halfway ? 5 : 4).ptr;
    if (halfway) {
        --end;
        ++end[-1];
    }
    // Zero has no sign in Qt's text, however small a negative value rounded to it does.
    if (d == 0 && b[0] == '-') {
        std::memmove(b, b + 1, std::size_t(end - b - 1));
        --end;
    }
    return end;
}

// A Julian day as QDate writes it in ISO form ("2026-05-04"), empty outside the years 1
// to 9999; returns the end.
char *putIsoDay(char *b, std::int64_t day)
{
    if (day < 1'721'426 || day > 5'373'484)
        return b;
    // The proleptic Gregorian calendar, as QDate counts.
    const std::int64_t a = day + 32'044, c = (4 * a + 3) / 146'097, e = a - 146'097 * c / 4,
                       d = (4 * e + 3) / 1461, f = e - 1461 * d / 4, m = (5 * f + 2) / 153;
    const int dayOfMonth = int(f - (153 * m + 2) / 5 + 1), month = int(m + 3 - 12 * (m / 10)),
              year = int(100 * c + d - 4800 + m / 10);
    const auto two = [&](int v) {
        *b++ = char('0' + v / 10);
        *b++ = char('0' + v % 10);
    };
    two(year / 100);
    two(year % 100);
    *b++ = '-';
    two(month);
    *b++ = '-';
    two(dayOfMonth);
    return b;
}

// A moment as QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODate) writes it:
// whole seconds, empty where the day is.
char *putIsoTime(char *b, std::int64_t ms)
{
    std::int64_t day = ms / 86'400'000, inDay = ms % 86'400'000;
    if (inDay < 0) {
        --day;
        inDay += 86'400'000;
    }
    char *const dateEnd = putIsoDay(b, day + 2'440'588);   // 1970-01-01
    if (dateEnd == b)
        return b;
    b = dateEnd;
    const int secs = int(inDay / 1000);
    *b++ = 'T';
    for (const int v : {secs / 3600, secs / 60 % 60, secs % 60}) {
        *b++ = char('0' + v / 10);
        *b++ = char('0' + v % 10);
        *b++ = ':';
    }
    b[-1] = 'Z';
    return b;
}

// A text as QJsonDocument writes it, quotes included: '"' and '\\' escaped, control
// characters by name or as \u00XX, the rest as UTF-8.
std::string jsonQuoted(const QString &text)
{
    std::string out = "\"";
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (QChar::isSurrogate(u)) {
            if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                out += QStringView(text).mid(i, 2).toUtf8().toStdString();
                ++i;
                continue;
            }
            // A lone half of a pair: Qt's own way with it.
            const QByteArray quoted = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
            return quoted.mid(1, quoted.size() - 2).toStdString();
        }
        if (u == '"' || u == '\\') {
            out += '\\';
            out += char(u);
        } else if (u < 0x20) {
            static const char names[] = "btnvfr";
            out += '\\';
            if (u >= 8 && u <= 13 && u != 11) {
                out += names[u - 8];
            } else {
                static const char hex[] = "0123456789abcdef";
                out += "u00";
                out += hex[u >> 4];
                out += hex[u & 15];
            }
        } else {
            out += QStringView(text).mid(i, 1).toUtf8().toStdString();
        }
    }
    return out + '"';
}

// The report goes out in pieces as it is made: it is never held whole.
class Out {
public:
    explicit Out(std::FILE *file) : FFile(file) {}
    ~Out() { flush(); }
    Out(const Out &) = delete;
    Out &operator=(const Out &) = delete;
    void put(std::string_view s)
    {
        if (s.size() > sizeof FBuf - FUsed) {
            flush();
            if (s.size() > sizeof FBuf) {
                std::fwrite(s.data(), 1, s.size(), FFile);
                return;
            }
        }
        if (s.empty())
            return;   // an empty view may carry no pointer at all
        std::memcpy(FBuf + FUsed, s.data(), s.size());
        FUsed += s.size();
    }
    void put(char c)
    {
        if (FUsed == sizeof FBuf)
            flush();
        FBuf[FUsed++] = c;
    }
    void integer(std::int64_t n)
    {
        char b[24];
        put(std::string_view(b, std::size_t(putInteger(b, n) - b)));
    }
    void jsonNumber(double d)
    {
        char b[kNumberRoom];
        put(std::string_view(b, std::size_t(putJsonNumber(b, d) - b)));
    }
    void fixed4(double d)
    {
        char b[kNumberRoom];
        put(std::string_view(b, std::size_t(putFixed4(b, d) - b)));
    }
    void isoDay(std::int64_t day)
    {
        char b[16];
        put(std::string_view(b, std::size_t(putIsoDay(b, day) - b)));
    }
    void isoTime(std::int64_t ms)
    {
        char b[32];
        put(std::string_view(b, std::size_t(putIsoTime(b, ms) - b)));
    }
    void flush()
    {
        std::fwrite(FBuf, 1, FUsed, FFile);
        FUsed = 0;
    }

private:
    std::FILE *FFile;
    std::size_t FUsed = 0;
    char FBuf[1 << 16];
};

// lp's Windows-1250 bytes as the report has always written them: in JSON as Qt escapes
// the decoded text, in the text report as UTF-8. Each byte's form is made once.
class LpText {
public:
    void putJson(Out &out, std::string_view lp)
    {
        out.put('"');
        if (std::all_of(lp.begin(), lp.end(), [](char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; }))
            out.put(lp);
        else
            for (const char c : lp)
                out.put(form(FJson, c, true));
        out.put('"');
    }
    void putText(Out &out, std::string_view lp)
    {
        if (std::all_of(lp.begin(), lp.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            out.put(lp);
        else
            for (const char c : lp)
                out.put(form(FText, c, false));
    }

private:
    struct Form {
        bool set = false;
        std::string bytes;
    };
    static std::string_view form(std::array<Form, 256> &forms, char c, bool json)
    {
        Form &f = forms[static_cast<unsigned char>(c)];
        if (!f.set) {
            const QString decoded = platform::fromAnsi(std::string(1, c));
            f.bytes = json ? jsonQuoted(decoded).substr(1) : decoded.toUtf8().toStdString();
            if (json)
                f.bytes.pop_back();   // within the quotes
            f.set = true;
        }
        return f.bytes;
    }
    std::array<Form, 256> FJson, FText;
};

const char *stateCode(study::CardState s)
{
    return s == study::CardState::Learning ? "learning" : s == study::CardState::Review ? "review" : "new";
}

const char *stateText(study::CardState s)
{
    return s == study::CardState::Learning ? "w nauce" : s == study::CardState::Review ? "powtarzany" : "nowy";
}

// What the report shows of a card (has: there is one).
struct Shown {
    double stability = 0, difficulty = 0;
    int due = 0, reps = 0, lapses = 0;
    bool has = false;
    std::uint8_t state = std::uint8_t(study::CardState::New);
    study::CardState cardState() const { return study::CardState(state); }
};

Shown shownOf(const study::Card &c)
{
    return {c.stability, c.difficulty, c.due, c.reps, c.lapses, true, std::uint8_t(c.state)};
}

struct Held {
    std::uint32_t row;
    int until;
};

struct Graded {
    std::uint32_t row;
    int grade;
    std::int64_t timeMs;
};

// The records of a lesson by ID: a table by ID where the IDs lie close together (most
// lessons), else the IDs in order beside their places.
class RowIndex {
public:
    void build(const lesson::StudyRecords &records)
    {
        const int n = records.size();
        if (n == 0)
            return;
        std::int64_t lo = records.id(0), hi = lo;
        for (int i = 1; i < n; ++i) {
            lo = std::min(lo, records.id(i));
            hi = std::max(hi, records.id(i));
        }
        if (std::uint64_t(hi) - std::uint64_t(lo) < 4 * std::uint64_t(n)) {
            FFirst = lo;
            FTable.assign(std::size_t(hi - lo) + 1, -1);
            for (int i = 0; i < n; ++i)
                FTable[std::size_t(records.id(i) - lo)] = i;
            return;
        }
        FSorted.reserve(std::size_t(n));
        for (int i = 0; i < n; ++i)
            FSorted.push_back({records.id(i), i});
        std::sort(FSorted.begin(), FSorted.end());
    }
    // The record's place, or -1.
    int find(std::int64_t id) const
    {
        if (!FTable.empty()) {
            const std::uint64_t at = std::uint64_t(id) - std::uint64_t(FFirst);
            return at < FTable.size() ? FTable[at] : -1;
        }
        const auto it = std::lower_bound(FSorted.begin(), FSorted.end(), std::pair<std::int64_t, int>{id, -1});
        return it != FSorted.end() && it->first == id ? it->second : -1;
    }

private:
    std::int64_t FFirst = 0;
    std::vector<int> FTable;
    std::vector<std::pair<std::int64_t, int>> FSorted;
};

// The lesson's records in study order, each with its card, and (when asked) their
// reviews; cards of records deleted since come last, as rows of their own.
struct Report {
    lesson::StudyRecords records;
    std::vector<Shown> cards;                   // one a record
    std::vector<std::int64_t> deletedIds;       // in the order of their cards
    std::vector<Shown> deletedCards;
    std::vector<Held> held;                     // by row
    std::vector<Graded> history;                // by row, each row's in the order applied
    std::size_t rows() const { return std::size_t(records.size()) + deletedIds.size(); }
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

// The lookup Orlik makes when it opens the lesson for study, so both find the same
// progress: from the records' own list where it was read with them, else from the list.
study::LessonLookup lookupOf(TSQLiteDatabase &db, const lesson::StudyRecords &records, const QString &lessonPath,
                             const std::string &key)
{
    const QString path = QFileInfo(lessonPath).absoluteFilePath();
    if (records.hasList())
        return study::lessonLookup(records, path, phraseDecoder(key));
    auto rows = std::make_shared<lesson::ListRows>();
    try {
        *rows = lesson::readList(db);
    } catch (const std::exception &) {
        // no table autor: no list either, as in Orlik; the keys still find the lesson
    }
    const std::optional<lesson::IdentityRow> identity = study::studyIdentity(*rows, db);
    return study::lessonLookup(std::shared_ptr<const lesson::ListRows>(std::move(rows)), identity, path,
                               phraseDecoder(key));
}

// Cards, holds and reviews of the lesson's progress. Opened read-only, the store passes
// over records whose ID now names another record: they stay new here.
void fillProgress(study::ProgressStore &store, std::int64_t lessonId, bool withHistory, Report &r)
{
    RowIndex index;
    index.build(r.records);
    const std::size_t n = std::size_t(r.records.size());
    // A record the lesson no longer holds keeps its card: it comes after the others.
    store.eachCard(lessonId, [&](const study::Card &c) {
        const int at = index.find(c.record);
        if (at >= 0) {
            r.cards[std::size_t(at)] = shownOf(c);
        } else {
            r.deletedIds.push_back(c.record);
            r.deletedCards.push_back(shownOf(c));
        }
    });
    std::vector<std::pair<std::int64_t, std::uint32_t>> deleted;
    deleted.reserve(r.deletedIds.size());
    for (std::size_t k = 0; k < r.deletedIds.size(); ++k)
        deleted.push_back({r.deletedIds[k], std::uint32_t(n + k)});
    std::sort(deleted.begin(), deleted.end());
    const auto rowOf = [&](std::int64_t record) -> std::int64_t {
        if (const int at = index.find(record); at >= 0)
            return at;
        const auto it = std::lower_bound(deleted.begin(), deleted.end(), std::pair<std::int64_t, std::uint32_t>{record, 0});
        return it != deleted.end() && it->first == record ? it->second : -1;
    };
    for (const study::Held &h : store.held(lessonId, study::today()))
        if (const std::int64_t row = rowOf(h.record); row >= 0)
            r.held.push_back({std::uint32_t(row), h.until});
    std::stable_sort(r.held.begin(), r.held.end(), [](const Held &a, const Held &b) { return a.row < b.row; });
    // Kept in the order the grades were applied: a clock set back must not reorder them.
    if (withHistory) {
        store.eachReview(lessonId, -1, [&](const study::Review &v) {
            if (const std::int64_t row = rowOf(v.record); row >= 0)
                r.history.push_back({std::uint32_t(row), v.grade, v.timeMs});
        });
        std::stable_sort(r.history.begin(), r.history.end(),
                         [](const Graded &a, const Graded &b) { return a.row < b.row; });
    }
}

// Everything the report shows, read before a byte of it is written: a failure leaves
// nothing half written. The list read to find the progress is freed before the cards
// are read.
void gather(Report &r, const QString &lessonPath, const QString &progressFile, bool withHistory,
            const std::string &key)
{
    const auto db = openExistingLesson(lessonPath);
    // Every record is read once: pages need no cache, the memory goes to the phrases.
    sqlite3_exec(db->Handle(), "PRAGMA cache_size = -64", nullptr, nullptr, nullptr);
    const bool progress = QFileInfo::exists(progressFile);
    r.records = lesson::readStudyRecords(*db, progress);
    if (!progress) {
        r.cards.resize(std::size_t(r.records.size()));
        return;
    }
    std::optional<study::LessonLookup> lookup = lookupOf(*db, r.records, lessonPath, key);
    study::ProgressStore store(progressFile, study::ProgressStore::Mode::ReadOnly);
    store.limitCache(64);
    const std::int64_t lessonId = store.openLesson(*lookup, false).id;
    lookup.reset();
    r.records.dropPhrases();
    r.cards.resize(std::size_t(r.records.size()));
    if (lessonId != 0)
        fillProgress(store, lessonId, withHistory, r);
}

// Walks the rows with what each one has: id, lp, whether deleted, card, the day it is
// held until (none: not held) and its reviews.
template <typename Row> void eachRow(const Report &r, Row row)
{
    const std::size_t n = std::size_t(r.records.size());
    auto held = r.held.begin();
    auto graded = r.history.begin();
    for (std::size_t i = 0; i < r.rows(); ++i) {
        const bool deleted = i >= n;
        std::optional<int> until;
        for (; held != r.held.end() && held->row == i; ++held)
            until = held->until;
        const auto from = graded;
        while (graded != r.history.end() && graded->row == i)
            ++graded;
        row(deleted ? r.deletedIds[i - n] : r.records.id(int(i)),
            deleted ? std::string_view() : r.records.lp(int(i)), deleted,
            deleted ? r.deletedCards[i - n] : r.cards[i], until, from, graded);
    }
}

using Reviews = std::vector<Graded>::const_iterator;

void writeJson(Out &out, const Report &r, const QString &lessonPath, const QString &progressFile, bool withHistory)
{
    LpText lps;
    out.put("{\n    \"lesson\": ");
    out.put(jsonQuoted(lessonPath));
    out.put(",\n    \"progressFile\": ");
    out.put(jsonQuoted(progressFile));
    out.put(",\n    \"records\": [\n");
    std::size_t left = r.rows();
    eachRow(r, [&](std::int64_t id, std::string_view lp, bool deleted, const Shown &c, std::optional<int> until,
                   Reviews from, Reviews to) {
        out.put("        {\n");
        if (deleted)
            out.put("            \"deleted\": true,\n");
        out.put("            \"difficulty\": ");
        c.has ? out.jsonNumber(c.difficulty) : out.put("null");
        out.put(",\n            \"due\": ");
        if (c.has) {
            out.put('"');
            out.isoDay(c.due);
            out.put('"');
        } else {
            out.put("null");
        }
        out.put(",\n");
        if (until) {
            if (*until == study::kSuspended) {
                out.put("            \"held\": \"suspended\",\n");
            } else {
                out.put("            \"held\": {\n                \"until\": \"");
                out.isoDay(*until);
                out.put("\"\n            },\n");
            }
        }
        if (withHistory) {
            out.put("            \"history\": [\n");
            for (auto v = from; v != to; ++v) {
                out.put("                {\n                    \"grade\": ");
                out.integer(v->grade);
                out.put(",\n                    \"time\": \"");
                out.isoTime(v->timeMs);
                out.put(v + 1 != to ? "\"\n                },\n" : "\"\n                }\n");
            }
            out.put("            ],\n");
        }
        out.put("            \"id\": ");
        out.jsonNumber(double(id));
        out.put(",\n            \"lapses\": ");
        out.integer(c.has ? c.lapses : 0);
        out.put(",\n            \"lp\": ");
        lps.putJson(out, lp);
        out.put(",\n            \"reviews\": ");
        out.integer(c.has ? c.reps : 0);
        out.put(",\n            \"stability\": ");
        c.has ? out.jsonNumber(c.stability) : out.put("null");
        out.put(",\n            \"state\": \"");
        out.put(stateCode(c.cardState()));
        out.put(--left > 0 ? "\"\n        },\n" : "\"\n        }\n");
    });
    out.put("    ]\n}\n");
}

QString heldText(int until)
{
    return until == study::kSuspended
               ? QStringLiteral("zawieszony")
               : QStringLiteral("odłożony do %1").arg(QDate::fromJulianDay(until).toString(Qt::ISODate));
}

// A record's line as QString::arg has always made it. An lp holding a placeholder of its
// own ("%3") takes the reviews or mistakes in its place: such a line is made so still.
QByteArray argLine(std::int64_t id, std::string_view lp, bool deleted, const Shown &c, std::optional<int> until)
{
    QString state = QString::fromUtf8(stateText(c.cardState()));
    if (until)
        state += QStringLiteral(", ") + heldText(*until);
    return QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8\n")
        .arg(id)
        .arg(deleted ? QStringLiteral("(usunięty)") : platform::fromAnsi(std::string(lp)), state,
             c.has ? QString::number(c.stability, 'f', 4) : QStringLiteral("-"),
             c.has ? QString::number(c.difficulty, 'f', 4) : QStringLiteral("-"),
             c.has ? QDate::fromJulianDay(c.due).toString(Qt::ISODate) : QStringLiteral("-"))
        .arg(c.reps)
        .arg(c.lapses)
        .toUtf8();
}

void writeText(Out &out, const Report &r)
{
    LpText lps;
    out.put("ID\tlp\tstan\tstabilność\ttrudność\ttermin\tpowtórki\tpomyłki\n");
    eachRow(r, [&](std::int64_t id, std::string_view lp, bool deleted, const Shown &c, std::optional<int> until,
                   Reviews from, Reviews to) {
        if (lp.find('%') != std::string_view::npos) {
            out.put(argLine(id, lp, deleted, c, until).toStdString());
        } else {
            out.integer(id);
            out.put('\t');
            deleted ? out.put("(usunięty)") : lps.putText(out, lp);
            out.put('\t');
            out.put(stateText(c.cardState()));
            if (until) {
                if (*until == study::kSuspended) {
                    out.put(", zawieszony");
                } else {
                    out.put(", odłożony do ");
                    out.isoDay(*until);
                }
            }
            out.put('\t');
            if (c.has) {
                out.fixed4(c.stability);
                out.put('\t');
                out.fixed4(c.difficulty);
                out.put('\t');
                out.isoDay(c.due);
            } else {
                out.put("-\t-\t-");
            }
            out.put('\t');
            out.integer(c.has ? c.reps : 0);
            out.put('\t');
            out.integer(c.has ? c.lapses : 0);
            out.put('\n');
        }
        for (auto v = from; v != to; ++v) {
            out.put("\t\t");
            out.isoTime(v->timeMs);
            out.put("\tocena ");
            out.integer(v->grade);
            out.put(" (");
            // The report has always named a grade below the first (a damaged file) as the last.
            out.put(study::gradeName(v->grade < study::kAgain ? study::kEasy : v->grade));
            out.put(")\n");
        }
    });
}

} // namespace

std::string jsonNumber(double d)
{
    char b[kNumberRoom];
    return std::string(b, putJsonNumber(b, d));
}

std::string fixed4(double d)
{
    char b[kNumberRoom];
    return std::string(b, putFixed4(b, d));
}

std::string isoDay(std::int64_t julianDay)
{
    char b[16];
    return std::string(b, putIsoDay(b, julianDay));
}

std::string isoTime(std::int64_t msUtc)
{
    char b[32];
    return std::string(b, putIsoTime(b, msUtc));
}

std::string jsonText(const QString &text)
{
    return jsonQuoted(text);
}

void writeProgressReport(std::FILE *to, const QString &lessonPath, const QString &progressFile, bool json,
                         bool withHistory, const QString &key)
{
    Report r;
    gather(r, lessonPath, progressFile, withHistory,
           key.isEmpty() ? std::string(DefaultLessonKey()) : platform::toAnsiStd(key));
    // Text and JSON are UTF-8, as QString::toLocal8Bit wrote them on Linux.
    Out out(to);
    if (json)
        writeJson(out, r, lessonPath, progressFile, withHistory);
    else
        writeText(out, r);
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
    try {
        writeProgressReport(stdout, positional.first(), study::defaultStorePath(), json, history,
                            key.value_or(QString()));
    } catch (const study::StoreError &e) {
        throw DataError(QStringLiteral("nie można odczytać postępów: %1").arg(e.message()));
    } catch (const NotALessonError &e) {
        std::fputs(QStringLiteral("lekcja postep: %1\n").arg(e.message()).toLocal8Bit().constData(), stderr);
        return 2;
    }
    return 0;
}

} // namespace lekcja
