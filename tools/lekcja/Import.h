#pragma once
// lekcja import: a table of records becomes records of a lesson, all or nothing.
#include "Durable.h"
#include "Progress.h"
#include "Table.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lekcja {

// What an import does with a row whose lp is taken (see findLpClashes): refuses the
// table, naming every such row (the default), adds it anyway (--dopisz-powtorzone), or
// leaves it out (--pomin-istniejace).
enum class RepeatedLp { Refuse, Add, Skip };

// A row of a table whose lp is taken: by a record of the lesson (earlierRow 0) or by an
// earlier row of the table.
struct LpClash {
    int row = 0;           // as a spreadsheet numbers it: the header is row 1
    QString lp;
    int earlierRow = 0;
    bool operator==(const LpClash &) const = default;
};

struct ImportOptions {
    QString table;
    QString lesson;
    QString mediaDir;                       // pictures and sounds; empty: the table's folder
    TableEncoding encoding = TableEncoding::Utf8;
    std::optional<QString> authorCode;      // required for a new lesson
    QString lessonName;                     // new lesson; empty: the file's base name
    bool encode = false;                    // --koduj
    std::optional<QString> key;             // lesson key; none: the build's default key
    QStringList voices;                     // --mowa: voice of phrase 1 and of phrase 2
    std::optional<int> maxPicture;          // --max-obraz; none: the default box, 0: no scaling
    bool dryRun = false;                    // --proba
    RepeatedLp repeatedLp = RepeatedLp::Refuse;
    QString espeakProgram, lameProgram;     // empty: looked up on PATH; lame "-": none
    // Polled before every row and before the commit; true stops with nothing written.
    std::function<bool()> cancelled = interruptRequested;
};

struct ImportResult {
    int records = 0;
    bool created = false;                   // the lesson file is new
    int picturesConverted = 0;              // converted or scaled to JPEG
    int placeholders = 0;                   // rows without a picture
    int soundsCopied = 0;
    int soundsReused = 0;                   // identical file already beside the lesson
    int soundsSpoken = 0;
    QStringList warnings;                   // stored sound names without their file, one line each
    QStringList leftoversRemoved;           // unfinished files of an earlier killed run, removed
    QStringList leftoversRestored;          // the same, named by a record, put where it looks (paths)
    std::vector<LpClash> skipped;           // rows left out (RepeatedLp::Skip), in table order
    QString identityFrom;                   // the identity file a new lesson's identity came from
    QString identityNotTaken;               // one left aside: the author code given does not fit it
};

// How many faulty rows a trial run (--proba) names before it only counts the rest.
inline constexpr int kListedRowErrors = 100;

// Throws DataError (row named), UsageError or Interrupted; on any of them the lesson and
// its folder are as they were. A table with an ID column (a copy from lekcja export)
// into a new lesson takes the identity rows of kIdentityFileName beside it, when there.
ImportResult runImport(const ImportOptions &options, Progress &progress);

// What killed runs left beside a lesson, cleared as an import clears it (the editor calls
// it on open): a leftover a record of the lesson names while its file is missing is put
// where the record looks for it (names decoded with key, none: the build's default),
// the others removed. A lesson that cannot be read keeps every leftover. Throws
// DataError when a file cannot be put in place.
Leftovers clearLeftoversBeside(const QString &lesson, const std::optional<QString> &key = std::nullopt);

// The one rule for which rows repeat an lp, for the tool and the editor's import alike:
// a row whose lp, as the lesson would store it, a record of the lesson (lessonLps)
// already has, or an earlier row of the table. An empty lp (a new number is made, or a
// copy's empty lp) repeats nothing, and a copy of a lesson (an ID column) going into a
// new lesson is taken whole.
std::vector<LpClash> findLpClashes(const Table &table, const std::vector<std::string> &lessonLps, bool newLesson);
// The same for a table file and a lesson file (none there: a new lesson), as the editor
// asks before an import. Throws DataError when either cannot be read.
std::vector<LpClash> findLpClashes(const QString &table, TableEncoding encoding, const QString &lesson);
// "wiersz 5: lp „003” jest już w lekcji", "wiersz 7: lp „003” ma już wiersz 5 tabeli".
QString lpClashLine(const LpClash &clash);
// One line each for the first kListedRowErrors, then how many more.
QStringList lpClashLines(const std::vector<LpClash> &clashes);

} // namespace lekcja
