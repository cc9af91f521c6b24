#pragma once
// The editor's own preferences, kept between runs in Czeladnik.ini in the user's
// configuration folder (never in a lesson), and the small rules of the quick commands.
#include <QString>
#include <QStringList>

namespace editor {

// $XDG_CONFIG_HOME/orlik/Czeladnik.ini, or ~/.config/orlik/Czeladnik.ini.
QString PrefsPath();

class EditorPrefs {
public:
    explicit EditorPrefs(QString path = PrefsPath());
    const QString &Path() const { return FPath; }

    // Longest side of a picture taken into a record, in pixels; 0 keeps every size.
    int MaxPictureSide() const;
    void SetMaxPictureSide(int pixels);
    // Sounds from another folder are copied beside the lesson without asking.
    bool CopySoundsAlways() const;
    void SetCopySoundsAlways(bool on);
    // After an add, lp moves on to the next free number and the phrases empty.
    bool NextNumberAfterAdd() const;
    void SetNextNumberAfterAdd(bool on);
    // The speech voice of phrase 1 or 2 for one lesson (pl and en unless chosen).
    QString Voice(const QString &lessonPath, int phrase) const;
    void SetVoice(const QString &lessonPath, int phrase, const QString &voice);

    // -1: pictures fit the default box (1920x1080); 0: no shrinking; N: an N x N box.
    static constexpr int kDefaultMaxPictureSide = -1;

private:
    QString read(const QString &section, const QString &key, const QString &def) const;
    // Throws std::runtime_error with a Polish message when the file cannot be written.
    void write(const QString &section, const QString &key, const QString &value);
    QString FPath;
};

// The lp that follows current: the next number of the same width (leading zeros kept)
// that no listed record uses. A current text that is no number gives the next number
// after the largest listed one, three digits wide.
QString NextFreeLp(const QString &current, const QStringList &taken);

} // namespace editor
