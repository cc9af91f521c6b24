/*
 * Identifies a lesson and its records for the progress file. Keys are tagged parts joined with NUL
 * bytes, and the path key always comes last. lookupOf hashes every row's ID and both stored
 * phrases into a single digest. printsOf is deferred into a function and hashes each decoded
 * phrase instead. Two small views give the list and the study records the same interface, so both
 * templates serve either source.
 */
#include "LessonMatch.h"

#include "LessonFormat.h"
#include "LessonIdentity.h"
#include "LessonRead.h"

#include <QFileInfo>

#include <unordered_set>

namespace study {

namespace {

const char kByIdentity[] = "tozsamosc";
const char kByRow[] = "autor";
const char kByPath[] = "plik";

// NUL separators keep the parts apart: ("ab","c") and ("a","bc") give different keys.
std::string joined(std::initializer_list<std::string_view> parts)
{
    std::string out;
    bool first = true;
    for (std::string_view p : parts) {
        if (!first)
            out += '\0';
        out += p;
        first = false;
    }
    return out;
}

} // namespace

void Digest::add(const char *data, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        // FNV-1a step: xor the byte in, then multiply by the 64-bit prime; unsigned overflow
        // wraps.
        FValue ^= static_cast<unsigned char>(data[i]);
        FValue *= 1099511628211ull;
    }
}

void Digest::add(std::int64_t value)
{
    char bytes[8];
    // Bytes are taken least significant first whatever the host's byte order, so an integer hashes
    // the same on every machine.
    for (int i = 0; i < 8; ++i)
        bytes[i] = char((std::uint64_t(value) >> (8 * i)) & 0xff);
    add(bytes, 8);
}

std::uint64_t phrasePrint(const QString &decoded)
{
    // simplified() trims both ends and turns each run of whitespace into one space, so "a  b " and
    // "a b" print alike.
    const QByteArray text = decoded.simplified().toUtf8();
    Digest d;
    d.add(text.constData(), std::size_t(text.size()));
    return d.value();
}

std::vector<std::string> lessonKeys(const std::optional<lesson::IdentityRow> &identity,
                                    const QString &lessonPath)
{
    std::vector<std::string> keys;
    // A placeholder identity yields neither identity key, which leaves only the path key.
    if (identity && !lesson::isPlaceholderIdentity(identity->kod1, identity->kod2, identity->lekcja)) {
        const std::string code = identity::AuthorCodeOf(identity->kod1);
        // Without a code the name alone would join unrelated lessons.
        if (!code.empty())
            keys.push_back(joined({kByIdentity, code, identity->lekcja}));
        keys.push_back(joined({kByRow, identity->ID2, identity->kod1, identity->kod2, identity->lekcja}));
    }
    const QFileInfo info(lessonPath);
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath resolves links but is empty for a file that does not exist; the absolute
    // path is used then.
    keys.push_back(joined({kByPath, (canonical.isEmpty() ? info.absoluteFilePath() : canonical).toStdString()}));
    return keys;
}

std::optional<lesson::IdentityRow> studyIdentity(const lesson::ListRows &rows, ISQLiteDatabase &db)
{
    if (rows.identity())
        return rows.identity();
    try {
        // Any std::exception from reading the identity counts as no identity, and the lesson is
        // then found by path and records.
        return lesson::readIdentity(db);
    } catch (const std::exception &) {
        return std::nullopt;   // no identity table
    }
}

std::vector<std::int64_t> studyOrder(const lesson::ListRows &rows)
{
    std::vector<std::int64_t> order;
    order.reserve(std::size_t(rows.size()));
    // The list shows a record once per identity row: the study takes it once.
    std::unordered_set<std::int64_t> seen;
    // Duplicates are dropped only when the list was read with an identity row, and the first
    // occurrence wins. Otherwise every row's ID is kept, repeats included.
    const bool repeats = rows.identity() && rows.size() > 0;
    for (int r = 0; r < rows.size(); ++r) {
        const std::int64_t id = rows.id(r);
        if (!repeats || seen.insert(id).second)
            order.push_back(id);
    }
    return order;
}

namespace {

// The list's rows, however they were read: the ID as the list reads it and both stored phrases.
struct ListRowsView {
    const lesson::ListRows &rows;
    int size() const { return rows.size(); }
    std::int64_t id(int r) const { return rows.id(r); }
    std::string_view phrase1(int r) const { return rows.cell(r, lesson::ListColumn::werset1); }
    std::string_view phrase2(int r) const { return rows.cell(r, lesson::ListColumn::werset2); }
};

struct StudyRecordsView {
    const lesson::StudyRecords &rows;
    int size() const { return rows.size(); }
    std::int64_t id(int r) const { return rows.listId(r); }
    std::string_view phrase1(int r) const { return rows.phrase1(r); }
    std::string_view phrase2(int r) const { return rows.phrase2(r); }
};

template <typename Rows>
LessonLookup lookupOf(const Rows &rows, const std::optional<lesson::IdentityRow> &identity,
                      const QString &lessonPath)
{
    LessonLookup l;
    l.keys = lessonKeys(identity, lessonPath);
    Digest d;
    for (int r = 0; r < rows.size(); ++r) {
        d.add(rows.id(r));
        // Row order counts: swapping two rows changes the digest, as does any change to an ID or a
        // stored phrase. Each phrase is NUL-terminated, so phrase boundaries count too.
        d.add(rows.phrase1(r));
        d.add(rows.phrase2(r));
    }
    l.digest = d.value();
    return l;
}

template <typename Rows> std::vector<RecordPrint> printsOf(const Rows &rows, const PhraseDecoder &decode)
{
    std::vector<RecordPrint> out;
    out.reserve(std::size_t(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        out.push_back({rows.id(r), phrasePrint(decode(rows.phrase1(r))), phrasePrint(decode(rows.phrase2(r)))});
    return out;
}

} // namespace

LessonLookup lessonLookup(std::shared_ptr<const lesson::ListRows> rows,
                          const std::optional<lesson::IdentityRow> &identity, const QString &lessonPath,
                          PhraseDecoder decode)
{
    LessonLookup l = lookupOf(ListRowsView{*rows}, identity, lessonPath);
    // The lambda holds the shared_ptr, which keeps the rows alive as long as prints exists.
    l.prints = [rows, decode = std::move(decode)] { return printsOf(ListRowsView{*rows}, decode); };
    return l;
}

LessonLookup lessonLookup(const lesson::StudyRecords &records, const QString &lessonPath, PhraseDecoder decode)
{
    LessonLookup l = lookupOf(StudyRecordsView{records}, records.identity(), lessonPath);
    // records is captured by reference, so it must still exist whenever prints is called.
    l.prints = [&records, decode = std::move(decode)] { return printsOf(StudyRecordsView{records}, decode); };
    return l;
}

bool isPathKey(const std::string &key)
{
    // sizeof kByPath counts the terminating NUL, so five bytes are compared: "plik" followed by
    // joined's separator. A key whose tag merely begins with "plik" does not match.
    return key.compare(0, sizeof kByPath, std::string(kByPath, sizeof kByPath)) == 0;
}

} // namespace study
