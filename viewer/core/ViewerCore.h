#pragma once
// The viewer without its windows: the open lesson and its list, the current row and
// the navigation, the record buffer, and the presentation and automatic show as a
// state machine over the phrase timers (Timer22, Timer33), the show timer (Timer11)
// and the one sound player. It never touches a widget: it tells IViewerView what to show.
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
// A phrase with sound stays a little past its length, so the sound is not cut.
inline constexpr int kAfterSoundMs = 200;
// A phrase without sound, and every second phrase, gets a shorter margin.
inline constexpr int kAfterSilenceMs = 100;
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

    RecordBuffer &Buffer() { return m_buffer; }
    const RecordBuffer &Buffer() const { return m_buffer; }

    // ---- the open lesson (one connection while it is open) ----
    const QString &LessonFile() const { return m_lessonFile; }
    const QString &LessonDir() const { return m_lessonDir; }
    void SetLessonDir(const QString &dir) { m_lessonDir = dir; }
    bool HasLesson() const { return m_db != nullptr; }
    // The folder the open dialog starts in: the lesson, else its folder.
    QString ChooseStart() const;
    // Opens the file the user chose in the open dialog.
    void OpenChosen(const QString &absolutePath);
    // Opens the lesson named in lblBaza (its folder in lblDir) and lists it.
    void lblBazaClick();
    // Reads the list anew from the open lesson.
    void LoadGrid();

    // ---- the list ----
    const lesson::ListRows &Rows() const { return *m_rows; }
    // The list's row count (data rows); rows are numbered from 1.
    int RowCount() const { return m_rows->size(); }
    // The ID text of a list row; empty outside the list.
    QString IdOfRow(int row) const;
    bool HasListedRecords() const;
    // "<count> na <row>" as the lesson-data panel shows it.
    QString RowCounterText() const;

    // ---- the current row and navigation ----
    int CurrentRow() const { return m_currentRow; }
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
    const QString &WindowText(int window) const { return window == 1 ? m_windowText1 : m_windowText2; }
    const QString &SoundPath1() const { return m_soundPath1; }
    const QString &SoundPath2() const { return m_soundPath2; }

    // ---- the automatic show ----
    void BitAutoEnter();
    // Ctrl+A, the menu item, the pop-up item and the show button: a show started while
    // none runs takes the display time and record count of the lesson now open.
    void AutoCommandClick();
    void mnuAutoClick();
    void mnuStopClick();
    void Timer11Timer();
    int ShowLastRow() const { return m_showLastRow; }
    int SoundSeconds() const { return m_soundSeconds; }

    // ---- the bottom panel's settings of the show ----
    // The user's display time: the field's text taken when a show is prepared.
    const QString &lblSpin() const { return m_lblSpin; }
    void setLblSpin(const QString &text) { m_lblSpin = text; }
    // The display time field; setting another value makes it the user's again.
    int DisplayTime() const { return m_displayTime; }
    void SetDisplayTime(int seconds);
    bool Reversed() const { return m_reversed; }
    void SetReversed(bool on) { m_reversed = on; }
    bool Repeat() const { return m_repeat; }
    void SetRepeat(bool on) { m_repeat = on; }

    const platform::TTimer &Timer11() const { return m_timer11; }
    const platform::TTimer &Timer22() const { return m_timer22; }
    const platform::TTimer &Timer33() const { return m_timer33; }
    platform::IMediaPlayer &Player() { return *m_player; }
    // The program ends: timers stop and the sound closes.
    void Shutdown();

private:
    void GoToRow(int row);
    void SelectCurrentRow();
    void EndShow();
    void ShowRecordTime(int seconds);
    bool StartSound(const QString &path);
    void HideStepWindows();

    IViewerView &m_view;
    RecordBuffer m_buffer;
    std::unique_ptr<platform::IMediaPlayer> m_player;
    platform::TTimer m_timer11, m_timer22, m_timer33;

    QString m_lessonFile, m_lessonDir;
    ISQLiteDatabasePtr m_db;
    // Shared with the list window, which shows it without a copy of its text.
    std::shared_ptr<const lesson::ListRows> m_rows = std::make_shared<const lesson::ListRows>();
    int m_currentRow = 0;

    QString m_windowText1, m_windowText2, m_soundPath1, m_soundPath2;
    int m_phraseTime1 = 0, m_phraseTime2 = 0;
    bool m_hasPicture = false;

    QString m_lblSpin = QStringLiteral("002");
    int m_displayTime = 4;
    // The display time field shows a record's time put there by a show, not the
    // user's own time (which then is lblSpin).
    bool m_spinHoldsRecordTime = false;
    bool m_reversed = false, m_repeat = false;
    int m_showLastRow = 0;
    int m_soundSeconds = 0;
};

} // namespace viewer
