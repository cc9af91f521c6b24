// The raw work of `lekcja postep --json`: a small program that reads the lesson's records
// in study order and the lesson's cards with plain sqlite3 and writes the same JSON text
// through a hand-written writer. No held records, no deleted ones, no history: the
// benchmark's lesson has none of them.
// raw_postep LESSON PROGRESS_FILE LESSON_ID LESSON_TEXT PROGRESS_TEXT
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// One row of the progress file's cards table. state goes through stateCode (1 learning, 2 review,
// anything else new), due is a Julian day number written by day(), and stability and difficulty
// are written by number().
struct Card {
    std::int64_t record;
    int state;
    double stability, difficulty;
    int due, reps, lapses;
};

// Every writer below appends here. main reserves 128 KiB and flushes once the buffer passes 64
// KiB, so one record never makes it grow past the reserve.
std::string out;

void flush()
{
    std::fwrite(out.data(), 1, out.size(), stdout);
    out.clear();
}

void text(std::string_view s)
{
    out += '"';
    for (const char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char u[8];
            std::snprintf(u, sizeof u, "\\u%04x", c);
            out += u;
        } else {
            out += c;
        }
    }
    out += '"';
}

void integer(std::int64_t n)
{
    // 24 bytes hold any int64, whose longest form is 20 characters with its sign.
    char b[24];
    out.append(b, std::to_chars(b, b + sizeof b, n).ptr);
}

// A double as Qt's JSON writes it: whole numbers a double holds exactly as integers, the
// rest in the shorter of the plain and the exponent form of its shortest digits.
void number(double d)
{
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    // Whole values up to 2^53 are printed as integers, so 5.0 gives "5" and -0.0 gives "0".
    if (d == std::floor(d) && std::fabs(d) <= 9007199254740992.0) {
        integer(std::int64_t(d));
        return;
    }
    char b[64];
    char *const end = std::to_chars(b, b + sizeof b, std::fabs(d), std::chars_format::scientific).ptr;
    char *e = b;
    // The scientific form always has an 'e', so this loop stops inside the buffer.
    while (*e != 'e')
        ++e;
    int exp = 0;
    // from_chars takes a leading minus but not a plus, so a '+' is stepped over.
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exp);
    char digits[24];
    int n = 0;
    for (const char *p = b; p < e; ++p)
        if (*p != '.')
            digits[n++] = *p;
    // point is where the decimal point falls among the digits. For 123.45 the digits are 12345 (n
    // 5) with exp 2, so point is 3.
    const int point = exp + 1;
    const int absExp = exp < 0 ? -exp : exp;
    // Both sizes are counted before anything is written, and a tie goes to the plain form. For
    // 0.0001234 the sci form is 9 characters and the plain form is 2+3+4 = 9, so "0.0001234" is
    // written. For 1.5e-7 the sci form is 7 against 10, so "1.5e-07" is written.
    const int sciSize = n + (n > 1) + 2 + (absExp < 10 ? 2 : absExp < 100 ? 2 : 3);
    const int plainSize = point <= 0 ? 2 - point + n : point >= n ? point : n + 1;
    // The digits come from fabs(d), so the sign is written once here, before either form.
    if (d < 0)
        out += '-';
    if (sciSize < plainSize) {
        out += digits[0];
        if (n > 1) {
            out += '.';
            out.append(digits + 1, std::size_t(n - 1));
        }
        out += exp < 0 ? "e-" : "e+";
        if (absExp < 10)
            out += '0';
        integer(absExp);
    } else if (point <= 0) {
        out += "0.";
        out.append(std::size_t(-point), '0');
        out.append(digits, std::size_t(n));
    } else if (point >= n) {
        out.append(digits, std::size_t(n));
        out.append(std::size_t(point - n), '0');
    } else {
        out.append(digits, std::size_t(point));
        out += '.';
        out.append(digits + point, std::size_t(n - point));
    }
}

// Writes the date quoted, as "YYYY-MM-DD". Tracing 2440588 through the steps gives f 2442002, e
// 9768011, g 306 and h 1532, which is 1970-01-01.
void day(int jd)
{
    // The Gregorian date of a Julian day number (Richards' algorithm).
    const int f = jd + 1401 + (((4 * jd + 274277) / 146097) * 3) / 4 - 38;
    const int e = 4 * f + 3, g = e % 1461 / 4, h = 5 * g + 2;
    const int d = h % 153 / 5 + 1, m = (h / 153 + 2) % 12 + 1, y = e / 1461 - 4716 + (14 - m) / 12;
    char b[16];
    std::snprintf(b, sizeof b, "\"%04d-%02d-%02d\"", y, m, d);
    out += b;
}

const char *stateCode(int s)
{
    return s == 1 ? "learning" : s == 2 ? "review" : "new";
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 6)
        return 2;
    sqlite3 *lesson = nullptr, *progress = nullptr;
    // Both files are opened read-only, and a failure on either one exits with 1.
    if (sqlite3_open_v2(argv[1], &lesson, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_open_v2(argv[2], &progress, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return 1;
    struct Key {
        std::int64_t id;
        std::string lp;
    };
    std::vector<Key> order;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(lesson, "SELECT ID, lp FROM mowa ORDER BY lp, ID", -1, &st, nullptr) != SQLITE_OK)
        return 1;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const auto *lp = reinterpret_cast<const char *>(sqlite3_column_text(st, 1));
        // Records come in lp order, with ties broken by ID. A NULL lp is kept as an empty string.
        order.push_back({sqlite3_column_int64(st, 0), lp ? lp : ""});
    }
    sqlite3_finalize(st);
    std::vector<Card> cards;
    if (sqlite3_prepare_v2(progress,
                           "SELECT record, state, stability, difficulty, due, last_day, first_day, reps, lapses"
                           " FROM cards WHERE lesson = ?",
                           -1, &st, nullptr) != SQLITE_OK)
        return 1;
    // The lesson id comes from argv[3] through atoll, so text that is not a number binds 0.
    sqlite3_bind_int64(st, 1, std::atoll(argv[3]));
    while (sqlite3_step(st) == SQLITE_ROW)
        cards.push_back({sqlite3_column_int64(st, 0), sqlite3_column_int(st, 1), sqlite3_column_double(st, 2),
                         sqlite3_column_double(st, 3), sqlite3_column_int(st, 4), sqlite3_column_int(st, 7),
                         sqlite3_column_int(st, 8)});
    sqlite3_finalize(st);
    // Sorting by record lets the loop below find each record's card by binary search.
    std::sort(cards.begin(), cards.end(), [](const Card &a, const Card &b) { return a.record < b.record; });

    out.reserve(1 << 17);
    out += "{\n    \"lesson\": ";
    text(argv[4]);
    out += ",\n    \"progressFile\": ";
    text(argv[5]);
    out += ",\n    \"records\": [\n";
    // Keys are in alphabetical order with four-space indentation, as Qt's indented JSON writes
    // them. A record with no card gets null difficulty, due and stability, 0 lapses and reviews,
    // and state "new".
    for (std::size_t i = 0; i < order.size(); ++i) {
        const auto it = std::lower_bound(cards.begin(), cards.end(), order[i].id,
                                         [](const Card &c, std::int64_t id) { return c.record < id; });
        const Card *c = it != cards.end() && it->record == order[i].id ? &*it : nullptr;
        out += "        {\n            \"difficulty\": ";
        c ? number(c->difficulty) : void(out += "null");
        out += ",\n            \"due\": ";
        c ? day(c->due) : void(out += "null");
        out += ",\n            \"id\": ";
        // The id goes through number(), so ids up to 2^53 print as integers.
        number(double(order[i].id));
        out += ",\n            \"lapses\": ";
        integer(c ? c->lapses : 0);
        out += ",\n            \"lp\": ";
        text(order[i].lp);
        out += ",\n            \"reviews\": ";
        integer(c ? c->reps : 0);
        out += ",\n            \"stability\": ";
        c ? number(c->stability) : void(out += "null");
        out += ",\n            \"state\": \"";
        out += stateCode(c ? c->state : 0);
        // Every record but the last is followed by a comma.
        out += i + 1 < order.size() ? "\"\n        },\n" : "\"\n        }\n";
        if (out.size() > (1 << 16))
            flush();
    }
    out += "    ]\n}\n";
    flush();
    sqlite3_close(progress);
    sqlite3_close(lesson);
    return 0;
}
