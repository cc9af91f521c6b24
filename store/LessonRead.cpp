#include "LessonRead.h"

#include "LessonFormat.h"
#include "MemoryStream.h"
#include "SQLiteTable3.h"

#include <limits>
#include <stdexcept>

namespace lesson {

namespace {

constexpr const char *kListNames[kListColumnCount] = {"ID", "lp", "werset1", "werset2",
                                                      "muzyk1", "muzyk2", "znak1", "znak2"};

std::string bytesOf(ISQLiteTable &t, int index)
{
    return t.FieldIsNull(std::uint32_t(index)) ? std::string() : t.Fields(std::uint32_t(index));
}

IdentityRow identityOf(ISQLiteTable &t)
{
    return {t.FieldByName("ID2"), t.FieldByName("kod1"), t.FieldByName("kod2"),
            t.FieldByName("lekcja")};
}

} // namespace

std::string_view ListRows::cell(int row, ListColumn c) const
{
    const std::size_t i = std::size_t(row) * kListColumnCount + std::size_t(c);
    const std::uint32_t begin = i == 0 ? 0 : m_ends[i - 1];
    return std::string_view(m_text.data() + begin, m_ends[i] - begin);
}

std::int64_t ListRows::id(int row) const
{
    const std::string_view v = cell(row, ListColumn::ID);
    std::int64_t n = 0;
    for (char ch : v) {
        if (ch < '0' || ch > '9')
            return 0;
        n = n * 10 + (ch - '0');
    }
    return n;
}

void ListRows::appendRow(const std::string_view (&cells)[kListColumnCount], bool lpNull)
{
    m_lpNull.push_back(lpNull);
    for (const std::string_view c : cells) {
        if (m_text.size() + c.size() > std::numeric_limits<std::uint32_t>::max())
            throw std::length_error("list text too large");
        m_text.append(c.data(), c.size());
        m_ends.push_back(std::uint32_t(m_text.size()));
    }
}

ListRows readList(ISQLiteDatabase &db)
{
    ListRows rows;
    auto *direct = dynamic_cast<TSQLiteDatabase *>(&db);
    if (!direct) {
        ISQLiteTablePtr t = db.GetTable(kListQuery);
        if (t->RowCount() == 0)
            return rows;
        int index[kListColumnCount];
        for (int c = 0; c < kListColumnCount; ++c)
            index[c] = t->FieldIndex(kListNames[c]);
        t->MoveFirst();
        rows.setIdentity(identityOf(*t));
        while (!t->EOF_()) {
            std::string cells[kListColumnCount];
            std::string_view views[kListColumnCount];
            for (int c = 0; c < kListColumnCount; ++c) {
                cells[c] = t->Fields(std::uint32_t(index[c]));
                views[c] = cells[c];
            }
            rows.appendRow(views, t->FieldIsNull(std::uint32_t(index[int(ListColumn::lp)])));
            t->Next();
        }
        return rows;
    }
    // Row by row straight into the list: the query's whole result is never held beside it.
    int index[kListColumnCount];
    std::string scratch[kListColumnCount];
    TSQLiteTable::ForEachRow(*direct, kListQuery, [&](TSQLiteTable &t) {
        if (!rows.m_identity) {
            for (int c = 0; c < kListColumnCount; ++c)
                index[c] = t.FieldIndex(kListNames[c]);
            rows.setIdentity(identityOf(t));
        }
        std::string_view views[kListColumnCount];
        for (int c = 0; c < kListColumnCount; ++c)
            views[c] = t.FieldView(std::uint32_t(index[c]), scratch[c]);
        rows.appendRow(views, t.FieldIsNull(std::uint32_t(index[int(ListColumn::lp)])));
    });
    // Growth leaves up to half the buffers unused; a list lives as long as its lesson.
    rows.m_text.shrink_to_fit();
    rows.m_ends.shrink_to_fit();
    return rows;
}

std::optional<IdentityRow> readIdentity(ISQLiteDatabase &db)
{
    ISQLiteTablePtr t = db.GetTable(kIdentityQuery);
    if (t->RowCount() == 0)
        return std::nullopt;
    t->MoveFirst();
    return identityOf(*t);
}

std::vector<RecordKey> readRecordOrder(ISQLiteDatabase &db)
{
    ISQLiteTablePtr t = db.GetTable(kRecordOrderQuery);
    std::vector<RecordKey> out;
    out.reserve(std::size_t(t->RowCount()));
    for (t->MoveFirst(); !t->EOF_(); t->Next())
        out.push_back({t->FieldAsInteger(0), bytesOf(*t, 1)});
    return out;
}

namespace {

Record recordOf(ISQLiteTable &t)
{
    Record r;
    r.ID = t.FieldAsInteger(std::uint32_t(t.FieldIndex("ID")));
    std::string *const texts[] = {&r.lp, &r.werset1, &r.werset2, &r.muzyk1,
                                  &r.muzyk2, &r.znak1, &r.znak2};
    for (int c = 1; c < kListColumnCount; ++c)
        *texts[c - 1] = bytesOf(t, t.FieldIndex(kListNames[c]));
    r.picture = t.FieldAsBlobText(std::uint32_t(t.FieldIndex("picture")));
    return r;
}

} // namespace

std::optional<Record> readRecord(ISQLiteDatabase &db, std::int64_t id)
{
    ISQLiteTablePtr t = db.GetTable(selectRecordSql(id));
    if (t->RowCount() == 0)
        return std::nullopt;
    t->MoveFirst();
    return recordOf(*t);
}

Record readRecordRequired(ISQLiteDatabase &db, std::int64_t id)
{
    ISQLiteTablePtr t = db.GetTable(selectRecordSql(id));
    t->MoveFirst();
    // On an empty result the first field read raises the layer's own error.
    return recordOf(*t);
}

std::optional<Record> readFirstRecord(ISQLiteDatabase &db)
{
    ISQLiteTablePtr t = db.GetTable(kFirstRecordQuery);
    if (t->RowCount() == 0)
        return std::nullopt;
    t->MoveFirst();
    return recordOf(*t);
}

bool hasRecords(ISQLiteDatabase &db)
{
    return db.GetTable(kHasRecordsQuery)->Count() > 0;
}

} // namespace lesson
