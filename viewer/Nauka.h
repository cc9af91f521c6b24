#pragma once
// The study window "Nauka – <lesson>" over viewer::StudyCore: it shows what the core
// tells it and forwards the learner's keys and buttons; the sitting lives in the core.
#include "StudyCore.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QWidget>
#include <memory>

class QGridLayout;
class QPushButton;
namespace viewer {
class ViewerCore;
}

// The record's picture, decoded once per card and scaled to whatever room the window
// gives it, so a small screen shrinks the picture and never the buttons.
class TStudyPicture : public QLabel {
public:
    explicit TStudyPicture(QWidget *parent);
    void SetPicture(const QImage &image);
    bool HasPicture() const { return !FImage.isNull(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QImage FImage;
    QPixmap FScaled;   // FImage at the size last painted
};

class TFNauka : public QWidget, public viewer::IStudyView {
    Q_OBJECT
public:
    // store: the learner's progress file, already open. Raises study::StoreError when
    // the lesson's progress cannot be read (no window is left behind).
    TFNauka(viewer::ViewerCore &core, std::unique_ptr<study::ProgressStore> store,
            viewer::StudyLesson lesson, QWidget *parent);
    ~TFNauka() override;

    // ---- commands (keys and buttons) ----
    void ShowAnswer();            // Space, Enter
    void Grade(int grade);        // 1 .. 4
    void Replay();                // R
    void Undo();                  // Ctrl+Z
    void PutAside();              // O: until tomorrow
    void Suspend();               // Z: until asked
    void ShowHistory();           // H
    void SayCard();               // F6: the card once more to the screen reader
    void EndSession();            // Esc: the summary, then the window closes
    void ChooseOptions();         // "Ustawienia nauki…"

    viewer::StudyCore &Core() { return *FStudy; }
    const study::Session &Session() const { return FStudy->Session(); }
    bool AnswerShown() const { return FCard.answerShown; }
    // The summary text as the closing message shows it.
    QString SummaryText() const { return FStudy->SummaryText(); }

    // ---- what the core tells ----
    void CardChanged(const viewer::StudyCard &card) override;
    void StatusChanged(const QString &status) override;
    void Notice(const QString &text) override;

signals:
    // The sitting is over (after its summary); the window goes next.
    void Closed();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void BuildControls();
    QLayout *BuildButtons();
    // Whether the key is one of the window's; run: and does what it says.
    bool HandleKey(int key, Qt::KeyboardModifiers mods, bool run);
    void SpaceOrEnter();
    // Runs a command of the core; a progress file that fails says so and keeps all.
    template <class F> void Command(const QString &failed, F f);
    void ShowPicture(const viewer::StudyCard &card);
    void UpdateButtons();
    // Four grade buttons in a row, or two rows when the screen is too narrow for one.
    void ArrangeGrades();

    std::unique_ptr<viewer::StudyCore> FStudy;
    viewer::StudyCard FCard;
    std::int64_t FPictureRecord = -1;
    QStringList FNotices;
    bool FSummaryShown = false;
    int FGradeColumns = 0;

    QLabel *lblStan = nullptr, *lblUwaga = nullptr, *lblPrzod = nullptr, *lblTyl = nullptr;
    TStudyPicture *imgObraz = nullptr;
    QPushButton *btnPokaz = nullptr, *btnPowtorz = nullptr, *btnCofnij = nullptr, *btnOdloz = nullptr,
                *btnZawies = nullptr, *btnHistoria = nullptr, *btnUstawienia = nullptr,
                *btnKoniec = nullptr;
    QPushButton *btnOcena[4] = {};
    QGridLayout *FGrades = nullptr;
};
