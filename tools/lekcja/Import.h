#pragma once
// lekcja import: a table of records becomes records of a lesson, all or nothing.
#include "Progress.h"
#include "Table.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace lekcja {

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
    int maxPicture = 0;                     // --max-obraz; 0: no scaling
    bool dryRun = false;                    // --proba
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
};

// How many faulty rows a trial run (--proba) names before it only counts the rest.
inline constexpr int kListedRowErrors = 100;

// Throws DataError (row named), UsageError or Interrupted; on any of them the lesson and
// its folder are as they were.
ImportResult runImport(const ImportOptions &options, Progress &progress);

} // namespace lekcja
