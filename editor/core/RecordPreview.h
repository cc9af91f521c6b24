#pragma once
// The preview of the record in the editor's fields („Podgląd”), played as the viewer
// plays a record: the picture, then phrase 1 while its sound plays, then phrase 2
// while its sound plays. It decides what comes next and when; the window only shows
// it. Nothing is read from or written to the lesson: the fields are taken as they are.
#include "MediaPlayer.h"
#include "PhraseTiming.h"
#include "Timer.h"

#include <QString>
#include <memory>
#include <string>

namespace editor {

// The fields now, saved or not: texts as typed (maybe encoded), the picture as a save
// would write it.
struct PreviewRecord {
    QString lp;
    QString phrase1, phrase2;
    QString sound1, sound2;
    std::string picture;   // JPEG bytes; empty: no picture
};

// The margins past a phrase's sound are the show's (platform/PhraseTiming).
namespace preview {
using platform::kAfterSilenceMs;
using platform::kAfterSoundMs;
// Half the viewer's usual display time: a phrase stays at least this long, with or
// without a sound, so that it can be read.
inline constexpr int kShortestPhraseMs = 2000;
} // namespace preview

// What the preview asks of its window, in the order the user sees it.
class IPreviewView {
public:
    virtual ~IPreviewView() = default;
    // A new run begins: nothing is shown yet, notes of the last run are gone.
    virtual void PreviewStarted(const QString &lp) = 0;
    virtual void PictureShown(const std::string &jpeg) = 0;   // empty: the record has none
    // The phrase as the viewer shows it (decoded when it is encoded).
    virtual void PhraseShown(int phrase, const QString &text) = 0;
    virtual void PhraseHidden(int phrase) = 0;
    // The phrase names a sound that is not beside the lesson; the phrase shows anyway.
    virtual void SoundMissing(int phrase, const QString &name) = 0;
    // The sound is there but does not play; reason is the player's Polish text.
    virtual void SoundFailed(int phrase, const QString &reason) = 0;
    virtual void PreviewEnded() = 0;
};

class RecordPreview {
public:
    enum class Step { Idle, Phrase1, Phrase2, Ended };

    explicit RecordPreview(IPreviewView &view);
    ~RecordPreview();
    RecordPreview(const RecordPreview &) = delete;
    RecordPreview &operator=(const RecordPreview &) = delete;

    // Plays record from the start; a run still going stops first, its sound with it.
    // Sounds are looked for in lessonDir; key decodes what is encoded.
    void Start(const PreviewRecord &record, const QString &lessonDir, const QString &key);
    // Ends the run and its sound; nothing more is shown.
    void Stop();

    Step CurrentStep() const { return FStep; }
    // What the phrase shows and the file its sound comes from (empty: none) in this run.
    const QString &ShownText(int phrase) const { return FText[index(phrase)]; }
    const QString &SoundPath(int phrase) const { return FSound[index(phrase)]; }
    const platform::TTimer &Timer() const { return FTimer; }

private:
    static int index(int phrase) { return phrase == 2 ? 1 : 0; }
    void ShowPhrase(int phrase);
    // Starts the phrase's sound; returns its length in ms, or -1 when none plays.
    long long PlaySound(int phrase);
    void TimerFired();

    IPreviewView &FView;
    std::unique_ptr<platform::IMediaPlayer> FPlayer;
    platform::TTimer FTimer;
    Step FStep = Step::Idle;
    QString FText[2], FSound[2], FSoundName[2];
};

// The text as the viewer shows it: decoded with key when it decodes, else as it is.
QString PreviewText(const QString &stored, const QString &key);

} // namespace editor
