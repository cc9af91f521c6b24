#pragma once
// One study sitting without its window: which record is shown and how (the direction,
// the phrase being learned), the answer on demand, grades and their undo, records put
// aside, the lesson's sounds found as the show finds them. It tells IStudyView what to
// show; the window only shows it and forwards keys.
#include "Session.h"
#include "Store.h"
#include "Timer.h"

#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace viewer {

class ViewerCore;

// The lesson a sitting or "Postępy" works on, as the viewer has it open.
struct StudyLesson {
    QString title;                          // the lesson's name, else its file name
    std::vector<std::int64_t> order;        // record IDs in lesson order
    study::LessonLookup lookup;
};
// From the viewer's open lesson and its list (reads only the identity row).
StudyLesson readStudyLesson(ViewerCore &core);

// What the study window shows now.
struct StudyCard {
    bool open = false;            // false: nothing left for today
    bool answerShown = false;
    bool listening = false;
    bool isNew = false;
    std::int64_t record = 0;
    QString lp;
    QString prompt;               // the phrase asked, or what to do (listening)
    QString answer;               // empty until shown
    std::string picture;          // JPEG bytes; empty: none
    bool pictureShown = true;     // listening hides it until the answer
    bool sound = false;           // a recording plays with the card
};

class IStudyView {
public:
    virtual ~IStudyView() = default;
    // A new card, or the same card with its answer; the window shows and speaks it.
    virtual void CardChanged(const StudyCard &card) = 0;
    // Counts of the sitting ("Do powtórki …").
    virtual void StatusChanged(const QString &status) = 0;
    // Something the learner should know (a missing recording, grades not saved).
    virtual void Notice(const QString &text) = 0;
};

class StudyCore {
public:
    // store: the learner's progress file, open (read-only: grades last the sitting).
    // Raises study::StoreError when the lesson's progress cannot be read.
    StudyCore(ViewerCore &core, IStudyView &view, std::unique_ptr<study::ProgressStore> store,
              StudyLesson lesson);
    ~StudyCore();

    // Shows the first card (and says what the learner should know first).
    void Start();
    void ShowAnswer();
    // Raise study::StoreError when the grade could not be saved (nothing changed).
    void Grade(int grade);
    void Undo();
    void PutAside();
    void Suspend();
    // Brings back every suspended record of the lesson; returns how many.
    int ReleaseSuspended();
    int SuspendedCount();
    void Replay();
    void SetOptions(const study::Options &options);
    // Stops the sounds and timers: the sitting ends.
    void Stop();

    const StudyCard &Card() const { return FCard; }
    const study::Session &Session() const { return *FSession; }
    const study::Options &Options() const { return FSession->options(); }
    const QString &Title() const { return FLesson.title; }
    bool ReadOnly() const { return FStore->readOnly(); }
    bool CanUndo() const { return FSession->canUndo(); }
    // "Dobrze · 3 dni": the grade and when the record comes back with it.
    QString GradeCaption(int grade) const;
    QString StatusText() const;
    QString SummaryText() const;
    // The current record's reviews, grades and next review, as lines.
    QString HistoryText();
    // The two sounds of the current card, as found beside the lesson (empty: none).
    const QString &FrontSound() const { return FFrontSound; }
    const QString &BackSound() const { return FBackSound; }

private:
    void ShowCard();
    void LoadCard(const struct CardTexts &texts);
    long long PlaySound(const QString &path);
    QString FindSound(const std::string &stored, const QString &decoded);
    void Tell();

    ViewerCore &FCore;
    IStudyView &FView;
    std::unique_ptr<study::ProgressStore> FStore;
    StudyLesson FLesson;
    std::int64_t FLessonId = 0;
    std::unique_ptr<study::Session> FSession;
    StudyCard FCard;
    QString FFrontSound, FBackSound, FAnswerPrompt, FAnswerText;
    std::optional<study::RecordPrint> FPrint;
    bool FMissingSaid = false;
    platform::TTimer FReplayBack;
};

} // namespace viewer
