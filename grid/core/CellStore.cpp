/*
 * Keeps a grid's cell texts and per-cell pointers row by row, with each row's texts packed into
 * one heap block, and lets a run of rows show a shared read-only source instead of their own
 * texts. A linked row has source >= 0 and reads through FSourceCol, which maps grid columns to
 * source columns. Writing a cell copies the source's texts into the row first (TakeOwnTexts), and
 * clearing a row just drops the link (DropSourceRow). FSourceRows counts linked rows, so the last
 * row to unlink releases the source. Column moves and column shrinks rebuild packed blocks, while
 * row moves and permutations only move RowData.
 */
#include "CellStore.h"

#include <QByteArray>

#include <cstring>
#include <limits>
#include <stdexcept>
#include <string_view>

namespace gridcore {

namespace {

// A row's texts in one block: the cell count, each cell's end offset, then the cells'
// UTF-8 bytes one after another.
std::uint32_t packedCount(const char *p)
{
    // A null block counts as zero cells, so a row with no texts holds no allocation.
    std::uint32_t n = 0;
    if (p)
        std::memcpy(&n, p, sizeof n);
    return n;
}

std::string_view packedCell(const char *p, int i)
{
    const std::uint32_t n = packedCount(p);
    if (i < 0 || std::uint32_t(i) >= n)
        return {};
    // Cell 0 starts at offset 0, so only later cells read their begin from the previous end. For
    // example, "ab", "", "c" pack as count 3, ends 2, 2, 3, then "abc"; cell 2 spans 2..3 and
    // reads "c".
    std::uint32_t begin = 0, end = 0;
    if (i > 0)
        std::memcpy(&begin, p + 4 * i, sizeof begin);
    std::memcpy(&end, p + 4 * (i + 1), sizeof end);
    return std::string_view(p + 4 * (n + 1) + begin, end - begin);
}

// A block of n cells, cell i having the bytes cellAt(i); null when every cell is empty.
template <typename F> std::unique_ptr<char[]> pack(int n, F cellAt)
{
    std::size_t total = 0;
    for (int i = 0; i < n; ++i)
        total += cellAt(i).size();
    // An all-empty row yields null, so erasing a row's last text frees its block.
    if (total == 0)
        return nullptr;
    // Offsets are 32-bit, so the total text of a row must fit in them.
    if (total > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("Tekst wiersza siatki jest za długi");
    // The bytes start uninitialised, but the header, every end offset and all total data bytes are
    // written below.
    auto block = std::make_unique_for_overwrite<char[]>(4 * (std::size_t(n) + 1) + total);
    char *p = block.get();
    const std::uint32_t count = std::uint32_t(n);
    std::memcpy(p, &count, sizeof count);
    char *out = p + 4 * (std::size_t(n) + 1);
    std::uint32_t end = 0;
    for (int i = 0; i < n; ++i) {
        const std::string_view c = cellAt(i);
        if (!c.empty())
            std::memcpy(out + end, c.data(), c.size());
        end += std::uint32_t(c.size());
        std::memcpy(p + 4 * (i + 1), &end, sizeof end);
    }
    return block;
}

QString fromPacked(std::string_view v)
{
    return v.empty() ? QString() : QString::fromUtf8(v.data(), qsizetype(v.size()));
}

} // namespace

int MovedIndex(int i, int from, int to)
{
    // Gives where index i lands when the item at from is moved to to and the others close up. For
    // example, with from 1 and to 3, index 1 becomes 3, 2 becomes 1, 3 becomes 2, and 0 and 4
    // stay.
    if (i == from)
        return to;
    if (from < to && i > from && i <= to)
        return i - 1;
    if (to < from && i >= to && i < from)
        return i + 1;
    return i;
}

CellStore::CellStore(int colCount, int rowCount)
    : FRows(std::size_t(rowCount))
    , FColCount(colCount)
{
}

void CellStore::setRowCount(int n)
{
    // Rows that are cut off are unlinked first so that FSourceRows stays true.
    for (int r = n; r < RowCount(); ++r)
        DropSourceRow(FRows[r]);
    FRows.resize(std::size_t(n));
}

void CellStore::setColCount(int n)
{
    const int old = FColCount;
    FColCount = n;
    // New columns map to no source column, and the map exists only while a source is linked.
    if (!FSourceCol.empty())
        FSourceCol.resize(std::size_t(n), -1);
    // Growing touches no row, because packedCell reads columns past a row's count as empty.
    if (n >= old)
        return;
    for (auto &rd : FRows) {
        const char *texts = rd.texts.get();
        if (int(packedCount(texts)) > n)
            rd.texts = pack(n, [&](int i) { return packedCell(texts, i); });
        if (rd.objects && int(rd.objects->size()) > n)
            rd.objects->resize(n);
    }
}

QString CellStore::Cell(int col, int row) const
{
    if (row < 0 || row >= RowCount() || col < 0 || col >= FColCount)
        return {};
    const RowData &rd = FRows[row];
    // A linked row ignores its own block, and columns mapped to -1 read empty.
    if (rd.source >= 0) {
        const int sc = FSourceCol[col];
        return sc >= 0 ? FSource->Cell(sc, rd.source) : QString();
    }
    return fromPacked(packedCell(rd.texts.get(), col));
}

void CellStore::setCell(int col, int row, const QString &text)
{
    // Unlike Cell, there is no range check, so row must be a valid index.
    RowData &rd = FRows[row];
    TakeOwnTexts(rd);
    const char *old = rd.texts.get();
    const int n0 = int(packedCount(old));
    // Writing empty text past the stored cells changes nothing, so no block is built.
    if (col >= n0 && text.isEmpty())
        return;
    const QByteArray bytes = text.toUtf8();
    const std::string_view value(bytes.constData(), std::size_t(bytes.size()));
    // The old block stays alive while pack reads it, because rd.texts is replaced only after pack
    // returns.
    rd.texts = pack(std::max(n0, col + 1),
                    [&](int i) { return i == col ? value : packedCell(old, i); });
}

void CellStore::TakeOwnTexts(RowData &rd)
{
    if (rd.source < 0)
        return;
    const int row = rd.source;
    // The texts are copied out before DropSourceRow, because unlinking the last row resets FSource
    // and clears FSourceCol.
    std::vector<QByteArray> texts(static_cast<std::size_t>(FColCount));
    for (int c = 0; c < FColCount; ++c)
        if (FSourceCol[c] >= 0)
            texts[c] = FSource->Cell(FSourceCol[c], row).toUtf8();
    DropSourceRow(rd);
    rd.texts = pack(FColCount, [&](int i) {
        return std::string_view(texts[i].constData(), std::size_t(texts[i].size()));
    });
}

void CellStore::DropSourceRow(RowData &rd)
{
    if (rd.source < 0)
        return;
    rd.source = -1;
    // The last row to leave lets the source go.
    if (--FSourceRows == 0) {
        FSource.reset();
        FSourceCol.clear();
    }
}

bool CellStore::setSource(std::shared_ptr<const TGridCellSource> source, int firstCol, int firstRow)
{
    const int rowCount = RowCount();
    // Nothing is shown for a null or empty source, or for a start outside the grid.
    const bool shown = source && firstRow < rowCount && firstCol < FColCount && source->RowCount() > 0;
    const int rows = shown ? std::min(source->RowCount(), rowCount - firstRow) : 0;
    // Rows about to show the new source lose their texts; any other row of an old
    // source keeps what it showed.
    for (int r = firstRow; r < firstRow + rows; ++r) {
        DropSourceRow(FRows[r]);
        FRows[r].texts.reset();
    }
    // Rows in the new range are already unlinked and are skipped. Every other old-source row keeps
    // its texts, so the count reaches zero before the new source is stored.
    for (RowData &rd : FRows)
        TakeOwnTexts(rd);
    if (!shown)
        return false;
    FSource = std::move(source);
    FSourceCol.assign(std::size_t(FColCount), -1);
    // Source columns past the grid's last column are dropped. For example, with firstCol 2, 5
    // source columns and 5 grid columns, grid columns 2..4 map to source columns 0..2.
    for (int c = 0; c < FSource->ColCount() && firstCol + c < FColCount; ++c)
        FSourceCol[firstCol + c] = c;
    for (int i = 0; i < rows; ++i)
        FRows[firstRow + i].source = i;
    FSourceRows = rows;
    return true;
}

void CellStore::ClearRow(int row)
{
    RowData &rd = FRows[row];
    DropSourceRow(rd);
    rd.texts.reset();
    rd.objects.reset();
}

void CellStore::ClearCol(int col)
{
    // Unmapping the column makes linked rows read it as empty.
    if (col < int(FSourceCol.size()))
        FSourceCol[col] = -1;
    for (auto &rd : FRows) {
        const char *old = rd.texts.get();
        // Only rows holding text in col are repacked, and the cell count is kept.
        if (!packedCell(old, col).empty())
            rd.texts = pack(int(packedCount(old)),
                            [&](int i) { return i == col ? std::string_view() : packedCell(old, i); });
        if (rd.objects && col < int(rd.objects->size()))
            (*rd.objects)[col] = nullptr;
    }
}

void *CellStore::Object(int col, int row) const
{
    if (row < 0 || row >= RowCount() || col < 0 || col >= FColCount)
        return nullptr;
    const auto &o = FRows[row].objects;
    return o && col < int(o->size()) ? (*o)[col] : nullptr;
}

void CellStore::setObject(int col, int row, void *obj)
{
    auto &o = FRows[row].objects;
    if (!o) {
        if (!obj)
            return;
        o = std::make_unique<std::vector<void *>>();
    }
    if (col >= int(o->size()))
        o->resize(std::max(col + 1, FColCount), nullptr);
    (*o)[col] = obj;
}

void CellStore::PermuteRows(int first, const std::vector<int> &source)
{
    // In place, cycle by cycle: no copy of the rows is made.
    const int n = int(source.size());
    std::vector<char> done(n, 0);
    RowData *d = FRows.data() + first;
    for (int i = 0; i < n; ++i) {
        if (done[i] || source[i] - first == i) {
            done[i] = 1;
            continue;
        }
        RowData tmp = std::move(d[i]);
        for (int j = i;;) {
            const int k = source[j] - first;
            done[j] = 1;
            if (k == i) {
                d[j] = std::move(tmp);
                break;
            }
            d[j] = std::move(d[k]);
            j = k;
        }
    }
}

void CellStore::MoveRow(int fromIndex, int toIndex)
{
    MoveItem(FRows, fromIndex, toIndex);
}

void CellStore::MoveColumn(int fromIndex, int toIndex)
{
    // from is permuted the same way as the columns, so from[i] names the old column now at i.
    std::vector<int> from(static_cast<std::size_t>(FColCount)); // old column of each column
    for (int c = 0; c < FColCount; ++c)
        from[c] = c;
    MoveItem(from, fromIndex, toIndex);
    if (!FSourceCol.empty())
        MoveItem(FSourceCol, fromIndex, toIndex);
    for (auto &rd : FRows) {
        // Rows without a block keep none, and the others read each new column from its old
        // position.
        if (const char *old = rd.texts.get())
            rd.texts = pack(FColCount, [&](int i) { return packedCell(old, from[i]); });
        if (rd.objects) {
            // Object lists are padded to every column before being moved, so the move covers all
            // columns.
            if (int(rd.objects->size()) < FColCount)
                rd.objects->resize(FColCount, nullptr);
            MoveItem(*rd.objects, fromIndex, toIndex);
        }
    }
}

} // namespace gridcore
