/*
 * Runs the step-by-step search that the header's templates drive. Start records the text and
 * order, and PrepareNext folds the text before each step. AdvanceSearch walks the rectangle one
 * cell at a time, and CellMatches judges a single cell, either by substring or by a key cut out of
 * the cell.
 */
#include "Search.h"

#include "Locale.h"

#include <algorithm>

using namespace platform;

namespace gridcore {

void CellSearch::Start(const QString &text, bool byRows)
{
    FSearchText = text;
    FSearchByRows = byRows;
    FSearchMore = true;
    FSearchExists = true;
}

bool CellSearch::PrepareNext()
{
    if (!FSearchMore)
        return false;
    // Folding on every step leaves an already folded text as it is and folds a text set by Start
    // before its first comparison.
    if (FKeyType == soString && FSearchSubstring)
        FSearchText = UpperCaseAscii(FSearchText);
    return true;
}

bool CellSearch::AdvanceSearch()
{
    if (FSearchByRows) {
        // By rows the column moves first: in columns 1..3 and rows 1..2 the cell after (3, 1) is
        // (1, 2), and stepping past (3, 2) ends the search.
        if (++FSearchCol <= FSearchLastCol)
            return true;
        FSearchCol = FSearchFirstCol;
        return ++FSearchRow <= FSearchLastRow;
    }
    if (++FSearchRow <= FSearchLastRow)
        return true;
    FSearchRow = FSearchFirstRow;
    return ++FSearchCol <= FSearchLastCol;
}

namespace {

// Whether the folded text occurs in the cell, folding a to z of the cell on the fly.
bool ContainsFoldedAscii(const QString &cell, const QString &folded)
{
    const QChar *h = cell.constData(), *n = folded.constData();
    const qsizetype hn = cell.size(), nn = folded.size();
    auto fold = [](char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; };
    for (qsizetype i = 0; i + nn <= hn; ++i) {
        qsizetype j = 0;
        while (j < nn && fold(h[i + j].unicode()) == n[j].unicode())
            ++j;
        if (j == nn)
            return true;
    }
    return false;
}

} // namespace

bool CellSearch::CellMatches(const QString &cell) const
{
    if (FSearchSubstring) {
        if (FSearchText.isEmpty())
            return false;
        if (FKeyType == soString)
            return ContainsFoldedAscii(cell, FSearchText); // the search text is already folded
        if (FKeyType == soStringCaseSensitive)
            return cell.contains(FSearchText);
        return false;
    }
    // FKeyPos counts from 1 and anything below 1 reads as 1: with pos 3, length 2 and cell ABCDE
    // the key is CD, and a start past the cell's end gives an empty key.
    const int pos = std::max(FKeyPos, 1);
    QString key;
    if (pos <= cell.size() && FKeyLen >= 1)
        key = cell.mid(pos - 1, FKeyLen);
    if (FKeyType == soString)
        return AnsiSameText(key, FSearchText);
    if (FKeyType == soStringCaseSensitive)
        return key == FSearchText;
    return false;
}

} // namespace gridcore
