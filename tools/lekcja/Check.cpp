#include "Check.h"

#include "Errors.h"
#include "LessonFile.h"
#include "LessonFormat.h"
#include "LessonRead.h"
#include "Media.h"
#include "MediaPlayer.h"
#include "PhraseCipher.h"
#include "PhraseView.h"
#include "SQLiteTable3.h"
#include "SoundPath.h"
#include "TextCodec.h"
#include "StoreErrors.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <map>

namespace lekcja {

namespace {

// A byte the viewer would show as a character of a phrase: printable Windows-1250, tab
// and line breaks. A wrong key turns a phrase into bytes that mostly are not.
bool printable(unsigned char b)
{
    if (b == '\t' || b == '\r' || b == '\n')
        return true;
    if (b < 0x20 || b == 0x7F)
        return false;
    return b != 0x81 && b != 0x83 && b != 0x88 && b != 0x90 && b != 0x98;
}

bool plausibleText(const std::string &s)
{
    for (char c : s)
        if (!printable(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// Windows-1250 signs a phrase hardly ever holds (daggers, per mille, trade mark, the
// spacing accents, currency and broken bar, ...), while scrambled bytes often do.
bool rareSign(unsigned char b)
{
    static const unsigned char rare[] = {0x86, 0x87, 0x89, 0x8B, 0x95, 0x99, 0x9B, 0xA1, 0xA2, 0xA4, 0xA6, 0xA8,
                                         0xA9, 0xAC, 0xAD, 0xAE, 0xB1, 0xB2, 0xB4, 0xB5, 0xB6, 0xB8, 0xBD};
    return std::find(std::begin(rare), std::end(rare), b) != std::end(rare);
}

// What a learner would take for a phrase: printable, without rare signs, and, when
// long enough to tell, mostly plain Latin letters (no language written in Windows-1250
// has half of its letters outside ASCII; scrambled bytes do).
bool readsAsPhrase(const std::string &s)
{
    if (!plausibleText(s))
        return false;
    int high = 0;
    for (char c : s) {
        const auto b = static_cast<unsigned char>(c);
        if (rareSign(b))
            return false;
        high += b >= 0x80 ? 1 : 0;
    }
    return s.size() < 8 || high * 100 <= int(s.size()) * 45;
}

// A detail on one line of the text output: line breaks and other control characters
// written as escapes.
QString oneLine(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7F || (c.unicode() >= 0x80 && c.unicode() < 0xA0))
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
            else
                out += c;
        }
    }
    return out;
}

// A decoded sound name: "brak" (none), or a file name with an extension, as the editor
// stores them. Scrambled bytes almost never end in a dot and two to four letters.
bool plausibleFileName(const std::string &s)
{
    if (s == "brak")
        return true;
    if (!plausibleText(s))
        return false;
    for (char c : s)
        if (c == '\t' || c == '\r' || c == '\n' || std::string_view("<>\"|?*").find(c) != std::string_view::npos)
            return false;
    const std::size_t dot = s.rfind('.');
    if (dot == std::string::npos || dot == 0 || s.size() - dot - 1 < 2 || s.size() - dot - 1 > 4)
        return false;
    for (std::size_t i = dot + 1; i < s.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(s[i])))
            return false;
    return true;
}

struct SoundResult {
    QString failure;   // empty when it opens and has a length
};

// One pass over the lesson: the identity table, then every record in lp order, each
// with its phrases, sounds and picture.
class LessonCheck {
public:
    LessonCheck(TSQLiteDatabase &db, const QString &dir, std::string key)
        : FDb(db), FDir(dir), FKey(std::move(key)), FPictures(db)
    {
    }
    std::vector<Problem> run();

private:
    void add(const char *code, const QString &detail)
    {
        FProblems.push_back({FId, FLp, QString::fromLatin1(code), detail});
    }
    void checkIdentity();
    void findNulBytes();
    void checkRecord(TSQLiteTable &row);
    void checkLp(const std::string &lpBytes);
    void checkPhrase(int i, const std::string &phrase, const std::string &sound);
    void checkSound(int i, const std::string &name, const std::string &shownPhrase);
    void findUnusedSounds();
    const SoundResult &measure(const QString &file);
    void checkPicture();

    TSQLiteDatabase &FDb;
    const QString FDir;
    const std::string FKey;
    lesson::PictureReader FPictures;
    std::vector<Problem> FProblems;
    std::optional<qint64> FId;   // the record being checked
    QString FLp;
    // The access layer reads a text only up to a zero byte: those are found on the
    // stored values.
    std::map<qint64, QStringList> FNulColumns;
    std::map<std::string, qint64> FFirstWithLp;
    QHash<QString, SoundResult> FMeasured;   // one measurement per file
    // Who names each sound file first: a recording fits the words it was made for.
    struct SoundUser {
        qint64 id;
        QString lp;
        std::string phrase;
    };
    QHash<QString, SoundUser> FSoundUsers;
    // A sound name the key cannot read: which files are named is then unknown.
    bool FNamesUnread = false;
    std::unique_ptr<platform::IMediaPlayer> FPlayer;
};

std::vector<Problem> LessonCheck::run()
{
    // Every picture is read once: a small cache keeps the memory flat in the rows.
    FDb.ExecSQL(lesson::kSmallCacheStatement);
    checkIdentity();
    findNulBytes();
    // The records stream in while their pictures are read: one read of the file
    // throughout, not one for each picture.
    TSQLiteTable::ForEachRow(FDb, lesson::kCheckRowsQuery, [this](TSQLiteTable &row) { checkRecord(row); });
    findUnusedSounds();
    return std::move(FProblems);
}

void LessonCheck::checkIdentity()
{
    const lesson::IdentityTable identity = lesson::readIdentityTable(FDb);
    if (!identity.exists)
        add("identity", QStringLiteral("lekcja nie ma tabeli autor: przeglądarka nie pokaże żadnego rekordu"));
    else if (identity.rows == 0)
        add("identity", QStringLiteral("tabela autor jest pusta: przeglądarka nie pokaże żadnego rekordu"));
    else if (identity.rows > 1)
        add("identity", QStringLiteral("tabela autor ma %1 wiersze: przeglądarka pokaże każdy rekord %1 razy")
                            .arg(identity.rows));
}

void LessonCheck::findNulBytes()
{
    forEachStoredRow(FDb, [&](const StoredRow &row) {
        static const char *const kTextNames[] = {"lp", "werset1", "werset2", "muzyk1", "muzyk2", "znak1", "znak2"};
        for (std::size_t c = 0; c < row.texts.size(); ++c)
            if (row.texts[c] && row.texts[c]->find('\0') != std::string::npos)
                FNulColumns[row.id] << QString::fromLatin1(kTextNames[c]);
    });
}

void LessonCheck::checkRecord(TSQLiteTable &row)
{
    const qint64 id = row.FieldAsInteger(0);
    const std::string lpBytes = row.FieldAsString(1);
    FId = id;
    FLp = platform::fromAnsi(lpBytes);

    // Every program shows a text only up to a NUL byte, and a table cannot carry it.
    if (const auto nul = FNulColumns.find(id); nul != FNulColumns.end())
        for (const QString &column : nul->second)
            add("nul-byte", QStringLiteral("kolumna %1 zawiera bajt NUL: programy pokażą tekst tylko do niego, "
                                           "a eksport do tabeli go nie przeniesie")
                                .arg(column));
    checkLp(lpBytes);
    for (int i = 0; i < 2; ++i)
        checkPhrase(i, row.FieldAsString(static_cast<std::uint32_t>(2 + i)),
                    row.FieldAsString(static_cast<std::uint32_t>(4 + i)));
    checkPicture();
}

void LessonCheck::checkLp(const std::string &lpBytes)
{
    if (lpBytes.find_first_not_of(" \t") == std::string::npos)
        add("empty-lp", QStringLiteral("rekord nie ma lp (klucza kolejności)"));
    else if (const auto first = FFirstWithLp.find(lpBytes); first != FFirstWithLp.end())
        add("duplicate-lp", QStringLiteral("lp „%1” ma już rekord o ID %2").arg(FLp).arg(first->second));
    else
        FFirstWithLp.emplace(lpBytes, *FId);
}

void LessonCheck::checkPhrase(int i, const std::string &phrase, const std::string &sound)
{
    if (phrase.find_first_not_of(" \t\r\n") == std::string::npos)
        add("empty-phrase", QStringLiteral("fraza %1 jest pusta").arg(i + 1));
    // "Encoded" as the viewer decides it: the text decodes with the key, and the viewer
    // then shows the decoding. A phrase and its sound name are encoded together, so one
    // wrong key shows in either; the pair is one problem. A sound name that decodes to a
    // file name (or "brak") proves the key.
    bool phraseDecodes = false;
    const std::string shownPhrase = ShownPhrase(phrase, FKey, &phraseDecodes);
    bool encoded = false;
    const std::string name = ShownPhrase(sound, FKey, &encoded);
    const bool soundBad = encoded && !plausibleFileName(name);
    const bool keyProven = encoded && !soundBad;
    if (phraseDecodes && !HasEncoderForm(phrase)) {
        add("hex-phrase", QStringLiteral("fraza %1 „%2” składa się z samych cyfr szesnastkowych, więc "
                                         "przeglądarka weźmie ją za zakodowaną i pokaże „%3”")
                              .arg(i + 1)
                              .arg(platform::fromAnsi(phrase), platform::fromAnsi(shownPhrase)));
    } else if (phraseDecodes && !(keyProven ? plausibleText(shownPhrase) : readsAsPhrase(shownPhrase))) {
        add("not-decodable", QStringLiteral("fraza %1 jest zakodowana, ale tym kluczem rozkodowuje się "
                                            "w bezładne znaki (zakodowana innym kluczem?)")
                                 .arg(i + 1));
        FNamesUnread = FNamesUnread || encoded;
        return;
    } else if (soundBad) {
        add("not-decodable", QStringLiteral("nazwa dźwięku frazy %1 jest zakodowana, ale tym kluczem "
                                            "rozkodowuje się w bezładne znaki (zakodowana innym kluczem?)")
                                 .arg(i + 1));
        FNamesUnread = true;
        return;
    }
    checkSound(i, name, shownPhrase);
}

void LessonCheck::checkSound(int i, const std::string &name, const std::string &shownPhrase)
{
    if (name.empty() || name == kNoSound)
        return;   // no recording meant
    const QString shownName = platform::fromAnsi(name);
    const QString file = platform::resolveSoundFile(FDir, shownName);
    if (file.isEmpty()) {
        add("missing-sound", QStringLiteral("nie ma pliku dźwiękowego „%1” (fraza %2)").arg(shownName).arg(i + 1));
        return;
    }
    const auto user = FSoundUsers.constFind(file);
    if (user == FSoundUsers.constEnd())
        FSoundUsers.insert(file, {*FId, FLp, shownPhrase});
    else if (user->id != *FId && user->phrase != shownPhrase)
        add("shared-sound", QStringLiteral("plik dźwiękowy „%1” (fraza %2) nazywa też rekord o lp „%3” (ID %4) z inną "
                                           "frazą: nagranie pasuje tylko do jednej z nich")
                                .arg(shownName)
                                .arg(i + 1)
                                .arg(user->lp)
                                .arg(user->id));
    const SoundResult &r = measure(file);
    if (!r.failure.isEmpty())
        add("bad-sound", QStringLiteral("pliku dźwiękowego „%1” (fraza %2) nie można odtworzyć ani zmierzyć: %3")
                             .arg(shownName)
                             .arg(i + 1)
                             .arg(r.failure));
}

const SoundResult &LessonCheck::measure(const QString &file)
{
    if (const auto known = FMeasured.constFind(file); known != FMeasured.constEnd())
        return *known;
    if (!FPlayer)
        FPlayer = platform::createRealMediaPlayer();
    SoundResult r;
    try {
        FPlayer->setFileName(file);
        FPlayer->open();
        if (FPlayer->lengthMs() <= 0)
            r.failure = QStringLiteral("plik nie ma długości");
    } catch (const platform::MediaError &e) {
        r.failure = QString::fromUtf8(e.what());
    }
    FPlayer->close();
    return *FMeasured.insert(file, r);
}

// Sound files beside the lesson that no record names: left over from edits, or meant
// for a record that names another file.
void LessonCheck::findUnusedSounds()
{
    if (FNamesUnread)
        return;
    static const QStringList kSoundPatterns = {QStringLiteral("*.mp3"), QStringLiteral("*.wav"), QStringLiteral("*.ogg"),
                                               QStringLiteral("*.flac"), QStringLiteral("*.mid"), QStringLiteral("*.wma")};
    QDir dir(FDir);
    dir.setNameFilters(kSoundPatterns);
    dir.setFilter(QDir::Files);
    dir.setSorting(QDir::Name);
    FId.reset();
    FLp.clear();
    for (const QFileInfo &f : dir.entryInfoList())
        if (!FSoundUsers.contains(f.absoluteFilePath()) && !f.fileName().startsWith(u'.'))
            add("unused-sound", QStringLiteral("plik dźwiękowy „%1” leży przy lekcji, ale żaden rekord go nie nazywa")
                                    .arg(f.fileName()));
}

// The picture, one record at a time.
void LessonCheck::checkPicture()
{
    const auto bytes = FPictures.read(*FId);
    if (!bytes) {
        add("no-picture", QStringLiteral("rekord nie ma obrazu, więc przeglądarka go nie pokaże"));
        return;
    }
    // Decoded as the programs decode it: it fails where they show the picture damaged or not at all.
    QSize size;
    const QString failure =
        checkJpeg(QByteArray::fromRawData(bytes->data(), static_cast<qsizetype>(bytes->size())), &size);
    const QSize box = media::kDefaultPictureBox;
    if (!failure.isEmpty())
        add("bad-picture", failure);
    else if (size.width() > box.width() || size.height() > box.height())
        add("large-picture", QStringLiteral("obraz %1 x %2 jest większy niż %3 x %4 – do tylu programy zmniejszają "
                                            "wstawiane obrazy (uwaga)")
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(box.width())
                                 .arg(box.height()));
}

} // namespace

std::vector<Problem> runCheck(const CheckOptions &o)
{
    const QString path = QFileInfo(o.lesson).absoluteFilePath();
    auto db = openExistingLesson(path);
    std::string key = DefaultLessonKey();
    if (o.key) {
        if (o.key->isEmpty() || !platform::firstUnencodable(*o.key).isNull())
            throw UsageError(QStringLiteral("klucz lekcji (--klucz) musi być niepusty i zapisywalny w Windows-1250"));
        key = platform::toAnsiStd(*o.key);
    }
    try {
        return LessonCheck(*db, QFileInfo(path).absolutePath(), key).run();
    } catch (const ESQLiteException &e) {
        throw NotALessonError(QStringLiteral("nie można odczytać lekcji „%1”: %2").arg(path, QString::fromStdString(lesson::StoreErrorSentence(e))));
    }
}

QString problemLine(const Problem &p)
{
    const QString where = p.id ? QStringLiteral("%1 (ID %2)").arg(p.lp.isEmpty() ? QStringLiteral("(puste lp)") : p.lp).arg(*p.id)
                               : QStringLiteral("(lekcja)");
    return oneLine(QStringLiteral("%1: %2 [%3]").arg(where, p.detail, p.code));
}

namespace {

QString jsonString(const QString &s)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : s) {
        switch (c.unicode()) {
        case '"': out += QStringLiteral("\\\""); break;
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
            else
                out += c;
        }
    }
    return out + u'"';
}

} // namespace

QString problemsJson(const std::vector<Problem> &problems)
{
    QString out = QStringLiteral("[");
    for (std::size_t i = 0; i < problems.size(); ++i) {
        const Problem &p = problems[i];
        out += i == 0 ? QStringLiteral("\n  ") : QStringLiteral(",\n  ");
        out += QStringLiteral("{\"id\": %1, \"lp\": %2, \"problem\": %3, \"detail\": %4}")
                   .arg(p.id ? QString::number(*p.id) : QStringLiteral("null"), jsonString(p.lp), jsonString(p.code),
                        jsonString(p.detail));
    }
    out += problems.empty() ? QStringLiteral("]\n") : QStringLiteral("\n]\n");
    return out;
}

} // namespace lekcja
