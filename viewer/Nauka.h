#pragma once
// The study window "Nauka – <lesson>": one record at a time, the answer on demand,
// four grades, the learner's progress kept in the progress file (never in the lesson).
#include "Session.h"
#include "Timer.h"

#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
namespace viewer {
class ViewerCore;
}

// The lesson a study window or "Postępy" works on, as the viewer has it open.
struct StudyLesson {
    QString title;                          // the lesson's name, else its file name
    std::vector<std::int64_t> order;        // record IDs in lesson order
    study::LessonKey key;
};
// Reads it from the viewer's open lesson (reads only). Raises on a read failure.
StudyLesson readStudyLesson(viewer::ViewerCore &core);

class TFNauka : public QWidget {
    Q_OBJECT
public:
    // store: the learner's progress file, already open.
    TFNauka(viewer::ViewerCore &core, std::unique_ptr<study::ProgressStore> store,
            StudyLesson lesson, QWidget *parent);
    ~TFNauka() override;

    // ---- commands (keys and buttons) ----
    void ShowAnswer();            // Space, Enter
    void Grade(int grade);        // 1 .. 4
    void Replay();                // R
    void EndSession();            // Esc: the summary, then the window closes
    void ChooseOptions();         // "Ustawienia nauki…"

    const study::Session &Session() const { return *FSession; }
    bool AnswerShown() const { return FAnswerShown; }
    // The summary text as the closing message shows it.
    QString SummaryText() const;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    bool HandleKey(int key, Qt::KeyboardModifiers mods);
    void ShowCard();
    void ShowStatus();
    void UpdateGradeButtons();
    // Plays a sound; returns its length in ms (0 when there is none to play).
    long long PlaySound(const QString &path);

    viewer::ViewerCore &FCore;
    std::unique_ptr<study::ProgressStore> FStore;
    StudyLesson FLesson;
    std::int64_t FLessonId = 0;
    std::unique_ptr<study::Session> FSession;
    bool FAnswerShown = false;
    bool FSummaryShown = false;
    // The current record as shown: texts decoded, sounds resolved.
    QString FFrontText, FBackText, FFrontSound, FBackSound;
    bool FHasPicture = false;
    // R after the answer: the second recording follows the first.
    platform::TTimer FReplayBack;

    QLabel *lblStan = nullptr, *imgObraz = nullptr, *lblPrzod = nullptr, *lblTyl = nullptr;
    QPushButton *btnPokaz = nullptr, *btnPowtorz = nullptr, *btnUstawienia = nullptr,
                *btnKoniec = nullptr;
    QPushButton *btnOcena[4] = {};
};
