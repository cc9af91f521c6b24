#pragma once
// The viewer without its windows: the open lesson and its list, the current row and
// the navigation, the record buffer, and the presentation and automatic show as a
// state machine over the phrase timers (Timer22, Timer33), the show timer (Timer11)
// and the one sound player. It never touches a widget: it tells IViewerView what to show.
#include "PhraseTiming.h"
#include "RecordBuffer.h"
#include "ViewerView.h"

#include "LessonRead.h"
#include "MediaPlayer.h"
#include "Timer.h"
#include "uSQLite3.h"

#include <memory>

namespace viewer {

// The times that carry the show's rhythm.
namespace timing {
using platform::kAfterSilenceMs;
using platform::kAfterSoundMs;
// The blocking pause between two records of a show, once the windows are hidden.
inline constexpr int kStepPauseMs = 200;
// A show step lasts the display time plus one second for the windows to settle.
inline constexpr int kStepExtraSeconds = 1;
} // namespace timing

class ViewerCore {
public:
    explicit ViewerCore(IViewerView &view);
    ~ViewerCore();
    ViewerCore(const ViewerCore &) = delete;
    ViewerCore &operator=(const ViewerCore &) = delete;

    RecordBuffer &Buffer() { return FBuffer; }
    const RecordBuffer &Buffer() const { return FBuffer; }

    // ---- the open lesson (one connection while it is open) ----
    const QString &LessonFile() const { return FLessonFile; }
    const QString &LessonDir() const { return FLessonDir; }
    void SetLessonDir(const QString &dir) { FLessonDir = dir; }
    bool HasLesson() const { return FDb != nullptr; }
    // The open lesson's connection (reads of the study mode); none when no lesson is open.
    ISQLiteDatabasePtr Database() const { return FDb; }
    // The folder the open dialog starts in: the lesson, else its folder.
    QString ChooseStart() const;
    // Opens the file the user chose in the open dialog.
    void OpenChosen(const QString &absolutePath);
    // Opens the lesson named in lblBaza (its folder in lblDir) and lists it.
    void lblBazaClick();
    // Reads the list anew from the open lesson.
    void LoadGrid();

    // ---- the list ----
    const lesson::ListRows &Rows() const { return *FRows; }
    std::shared_ptr<const lesson::ListRows> SharedRows() const { return FRows; }
    // The list's row count (data rows); rows are numbered from 1.
    int RowCount() const { return FRows->size(); }
    // The ID text of a list row; empty outside the list.
    QString IdOfRow(int row) const;
    bool HasListedRecords() const;
    // "<count> na <row>" as the lesson-data panel shows it.
    QString RowCounterText() const;

    // ---- the current row and navigation ----
    int CurrentRow() const { return FCurrentRow; }
    void mnuPierwszyClick();
    void mnuPoprzedniClick();
    void mnuNastepnyClick();
    void mnuOstatniClick();
    // Shows the record whose ID is in edID.
    void mnuEdytujClick();
    // A click on the list (G1Click): the row becomes the current one; a running show pauses.
    void ListClick(int row);
    // A double click on a row holding a record shows it.
    void ListDoubleClick(int row);

    // ---- presentation of one record ----
    void LoadRecord(const lesson::Record &record);
    void PresentRecord();
    void ShowFirstPhrase();
    void ShowSecondPhrase();
    void Timer22Timer();
    void Timer33Timer();
    const QString &WindowText(int window) const { return window == 1 ? FWindowText1 : FWindowText2; }
    const QString &SoundPath1() const { return FSoundPath1; }
    const QString &SoundPath2() const { return FSoundPath2; }

    // ---- the automatic show ----
    void BitAutoEnter();
    // Ctrl+A, the menu item, the pop-up item and the show button: a show started while
    // none runs takes the display time and record count of the lesson now open.
    void AutoCommandClick();
    void mnuAutoClick();
    void mnuStopClick();
    void Timer11Timer();
    int ShowLastRow() const { return FShowLastRow; }
    int SoundSeconds() const { return FSoundSeconds; }

    // ---- the bottom panel's settings of the show ----
    // The user's display time: the field's text taken when a show is prepared.
    const QString &lblSpin() const { return FLblSpin; }
    void setLblSpin(const QString &text) { FLblSpin = text; }
    // The display time field; setting another value makes it the user's again.
    int DisplayTime() const { return FDisplayTime; }
    void SetDisplayTime(int seconds);
    bool Reversed() const { return FReversed; }
    void SetReversed(bool on) { FReversed = on; }
    bool Repeat() const { return FRepeat; }
    void SetRepeat(bool on) { FRepeat = on; }

    const platform::TTimer &Timer11() const { return FTimer11; }
    const platform::TTimer &Timer22() const { return FTimer22; }
    const platform::TTimer &Timer33() const { return FTimer33; }
    platform::IMediaPlayer &Player() { return *FPlayer; }
    // The program ends: timers stop and the sound closes.
    void Shutdown();

private:
    void GoToRow(int row);
    void SelectCurrentRow();
    void EndShow();
    void ShowRecordTime(int seconds);
    bool StartSound(const QString &path);
    void HideStepWindows();

    IViewerView &FView;
    RecordBuffer FBuffer;
    std::unique_ptr<platform::IMediaPlayer> FPlayer;
    platform::TTimer FTimer11, FTimer22, FTimer33;

    QString FLessonFile, FLessonDir;
    ISQLiteDatabasePtr FDb;
    // Shared with the list window, which shows it without a copy of its text.
    std::shared_ptr<const lesson::ListRows> FRows = std::make_shared<const lesson::ListRows>();
    int FCurrentRow = 0;

    QString FWindowText1, FWindowText2, FSoundPath1, FSoundPath2;
    int FPhraseTime1 = 0, FPhraseTime2 = 0;
    bool FHasPicture = false;

    QString FLblSpin = QStringLiteral("002");
    int FDisplayTime = 4;
    // The display time field shows a record's time put there by a show, not the
    // user's own time (which then is lblSpin).
    bool FSpinHoldsRecordTime = false;
    bool FReversed = false, FRepeat = false;
    int FShowLastRow = 0;
    int FSoundSeconds = 0;
};

} // namespace viewer
