#pragma once
// Which recording belongs to the words in the edit fields. After an add the fields keep
// the last record's sound names; a recording made for other words must never go into
// the next record unnoticed. A sound is another record's when the editor's naming
// (media::soundStem: "<lesson>_<lp>_<phrase>", a "_<n>" for a second file, .mp3/.wav)
// gives it another lp or phrase, or when it was spoken, recorded, chosen or loaded for
// a phrase that now reads otherwise.
#include <QString>

#include <optional>

namespace editor {

// Whether name is one the editor makes for this lesson, made for another lp or phrase
// than these (spaces around lp and name aside). A name of any other form says nothing
// and is not another record's.
bool NamedForAnotherRecord(const QString &lessonPath, const QString &lp, int phrase, const QString &name);

// What each phrase's sound in the fields was made for.
class SoundOrigins {
public:
    // The sound in phrase's field (1 or 2) was made, chosen or loaded for this text.
    void Note(int phrase, const QString &sound, const QString &text);
    void Forget();
    // The field still names the sound noted for the phrase, and the phrase now reads
    // otherwise (spacing aside). A name typed by hand is the teacher's choice: never.
    bool MadeForOtherText(int phrase, const QString &sound, const QString &text) const;

private:
    struct Origin {
        QString sound, text;
    };
    std::optional<Origin> FOrigin[2];
};

// Whether the sound in phrase's field belongs to the words in the fields: the phrase
// may keep it, and a new recording may replace that file.
bool SoundBelongs(const SoundOrigins &origins, const QString &lessonPath, const QString &lp, int phrase,
                  const QString &sound, const QString &text);

} // namespace editor
