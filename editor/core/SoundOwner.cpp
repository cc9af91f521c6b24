/*
 * Decides whether the sound name in a phrase's field may stay with the words now in the fields.
 * NamedForAnotherRecord matches the name against the editor's own naming pattern, which
 * media::soundStem builds. SoundOrigins keeps, for each phrase, the sound and text it last noted.
 * SoundBelongs passes a sound only when its name is not empty and neither check marks it as
 * another record's.
 */
#include "SoundOwner.h"

#include "SoundName.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace editor {

namespace {

// An optional "_" plus digits for a further file of the same stem, then .mp3 or .wav at the very
// end. For example, both "_2.wav" and ".mp3" match.
const QString kNumberAndKind = QStringLiteral("(_[0-9]+)?\\.(mp3|wav)$");

} // namespace

bool NamedForAnotherRecord(const QString &lessonPath, const QString &lp, int phrase, const QString &name)
{
    // The stem's lesson part comes from the naming rule itself: the stem of an empty lp
    // and phrase 1 ends in "__1".
    const QString own = media::soundStem(lessonPath, lp.trimmed(), phrase);
    // chopped(3) drops the trailing "__1" of the empty-lp, phrase-1 stem and leaves only the
    // lesson part. If that stem were "L__1", anyLp would be "L".
    const QString anyLp = media::soundStem(lessonPath, QString(), 1).chopped(3);
    // Matches any name the editor makes for this lesson, whatever the lp, for phrase 1 or 2. The
    // match ignores case, so ".WAV" counts too.
    const QRegularExpression editorMade(QLatin1Char('^') + QRegularExpression::escape(anyLp)
                                            + QStringLiteral("_.*_[12]") + kNumberAndKind,
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression forThese(QLatin1Char('^') + QRegularExpression::escape(own) + kNumberAndKind,
                                      QRegularExpression::CaseInsensitiveOption);
    const QString bare = name.trimmed();
    // A name the editor would make for this lp and phrase gives false, and so does a name of any
    // other form. With stem "L_5_1", the name "L_7_1.wav" gives true, while "L_5_1_2.mp3" and
    // "song.mp3" give false.
    return editorMade.match(bare).hasMatch() && !forThese.match(bare).hasMatch();
}

void SoundOrigins::Note(int phrase, const QString &sound, const QString &text)
{
    // Index 1 is phrase 2, and any other phrase value uses index 0. Trimming and simplifying here
    // lets the later comparisons ignore spacing.
    FOrigin[phrase == 2] = Origin{sound.trimmed(), text.simplified()};
}

void SoundOrigins::Forget()
{
    // With both slots empty, MadeForOtherText stays false until the next Note.
    FOrigin[0].reset();
    FOrigin[1].reset();
}

bool SoundOrigins::MadeForOtherText(int phrase, const QString &sound, const QString &text) const
{
    const std::optional<Origin> &o = FOrigin[phrase == 2];
    // With ("a.wav", "Dzień dobry") noted and the field still naming a.wav, the text "Dzień
    // dobry" gives false because it simplifies to the same words. The text "Do widzenia" gives
    // true.
    return o && !o->sound.isEmpty() && o->sound == sound.trimmed() && o->text != text.simplified();
}

bool SoundBelongs(const SoundOrigins &origins, const QString &lessonPath, const QString &lp, int phrase,
                  const QString &sound, const QString &text)
{
    // A name that is empty or only spaces never belongs.
    return !sound.trimmed().isEmpty() && !NamedForAnotherRecord(lessonPath, lp, phrase, sound)
           && !origins.MadeForOtherText(phrase, sound, text);
}

} // namespace editor
