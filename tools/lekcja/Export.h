#pragma once
// lekcja export: a lesson becomes a table, its pictures and a copy of its sounds.
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace lekcja {

struct ExportOptions {
    QString lesson;
    QString folder;                       // KATALOG
    bool decode = false;                  // --rozkoduj
    std::optional<QString> key;           // none: the build's default key
};

struct ExportResult {
    int records = 0;
    int pictures = 0;
    int soundsCopied = 0;
    QStringList warnings;                 // sound files not found, one line each
};

// Writes folder/lekcja.csv (UTF-8, ';', Polish header, lp order), folder/obrazy/<lp>.jpg
// with the stored bytes, and every sound file found. Throws DataError.
ExportResult runExport(const ExportOptions &options);

// The picture file names one export has given, compared without regard to case.
class PictureNames {
public:
    bool contains(const QString &name) const;
    void insert(const QString &name);

private:
    QSet<QString> FFolded;   // each name case-folded
};

// The file name a picture of this lp gets: lp itself when it is a plain file name,
// otherwise made safe; unique among taken (compared without regard to case).
QString pictureFileName(const QString &lp, qint64 id, PictureNames &taken);

// One CSV field: quoted when it holds the separator, a quote, a line break or spaces at
// its ends.
QString csvField(const QString &value, QChar separator);

} // namespace lekcja
