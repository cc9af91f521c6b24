#pragma once
// The viewer's main window: menus, the bottom panel and the lesson-data panel. It
// holds the presentation windows' WindowLayout and forwards the commands to the core.
#include "Colors.h"
#include "WindowLayout.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QKeySequence;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollBar;
class QSpinBox;
class QToolButton;
class TPhraseWindow;
class TFNauka;
namespace viewer {
class ViewerCore;
}
namespace study {
class ProgressStore;
}

class TFMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFMain(viewer::ViewerCore &core);
    ~TFMain() override;

    viewer::ViewerCore &Core() { return FCore; }
    const WindowLayout &Layout() const { return FLayout; }
    platform::TColor Color() const { return FColor; }
    platform::TColor pnlDolnyFontColor() const { return FDolnyFontColor; }
    // Gives another window the pop-up menu: right click and its shortcuts.
    void AttachPopup(QWidget *window);
    bool LastLessonPending() const { return FLastLessonPending; }

    // What the core shows on the panels.
    void ShowLessonTitle(const QString &title);
    void ShowLessonName(const QString &fileName);
    void ShowRowCounter(const QString &text);
    void ShowDisplayTime(int seconds);

    // ---- commands ----
    void mnuBazaClick();
    void mnuEdytujClick();
    void mnuPierwszyClick();
    void mnuPoprzedniClick();
    void mnuNastepnyClick();
    void mnuOstatniClick();
    void BitAutoEnter();
    void mnuAutoClick();
    void AutoCommandClick();
    void mnuStopClick();
    void mnuFindClick();
    void mnuFind_NastClick();
    void mnuKolor_EkranuClick();
    void mnuLiteryClick();
    void mnuKolor_okna1Click() { ChooseWindowColor(1); }
    void mnuKolor_okna2Click() { ChooseWindowColor(2); }
    void mnuFonty_okna1Click() { ChooseWindowFont(1); }
    void mnuFonty_okna2Click() { ChooseWindowFont(2); }
    void mnuUkryj1Click();
    // F6: to the record list and its focus, and from it back to the window left.
    void mnuListaClick();
    void mnuUstaw_oknaClick();
    void mnuUkryj_oknaClick();
    void mnuFAQClick();
    void mnuAutorClick();
    void mnuKoniecClick();
    void CheckHasloClick();
    void BitAutoraClick();
    void SB1Change();
    // The study mode: the study window on the open lesson, and its statistics.
    void mnuUczClick();
    void mnuPostepyClick();
    TFNauka *StudyWindow() const;
    // Strong colour pairs for the bottom panels and the list, remembered by the program.
    void mnuWysokiKontrastClick();
    bool HighContrast() const { return FHighContrast; }
    void SetHighContrast(bool on);

    // The author message.
    static QString AuthorMessage();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QPointer<QWidget> FBeforeList;   // where F6 from the list goes back to
    void FormCreate();
    void FormShow();
    // Opens the last lesson once the main window has been drawn, so that a message
    // it brings appears over the window.
    void OpenLastLesson();
    void QueueLastLesson();
    void FormClose();
    void ReadSettings();
    void WriteSettings();
    QAction *AddAction(QWidget *owner, const char *name, const QString &caption,
                       const QKeySequence &key, void (TFMain::*handler)());
    void BuildMenus();
    void BuildPopupMenu();
    void BuildPanels();
    void BuildAuthorPanel(QWidget *central, const QFont &panelFont);
    void BuildBottomPanel(QWidget *central, const QFont &panelFont);
    void ConnectCore();
    void ApplyColors();
    void setPnlAutorFontColor(platform::TColor c);
    void ChooseWindowColor(int window);
    void ChooseWindowFont(int window);
    void KeepWindowPlaces();
    static TPhraseWindow *PhraseWindow(int window);
    // The learner's progress file for a sitting, after asking what to do with a damaged
    // one; null when there is none to study with (the learner has been told). notice:
    // what became of a damaged file, for the study window to say.
    std::unique_ptr<study::ProgressStore> OpenProgressStore(QString &notice);
    // The list, picture and phrase windows stay on top of every other window: they step
    // aside while the study window is open, so they neither cover it nor give answers.
    void StepAsideForStudy();
    void ComeBackAfterStudy();

    viewer::ViewerCore &FCore;
    WindowLayout FLayout;
    QString FSettingsFile;
    platform::TColor FColor = platform::clBackground;
    platform::TColor FDolnyFontColor = platform::clMaroon;
    platform::TColor FAutorFontColor = platform::clMaroon;
    bool FHasloMasked = false;
    bool FLastLessonPending = false;
    QPointer<TFNauka> FNauka;
    // How the windows that stepped aside for the study come back.
    std::vector<std::function<void()>> FAfterStudy;
    bool FHighContrast = false;

    // ---- controls ----
    QWidget *Panel1 = nullptr;
    QFrame *pnlDolny = nullptr, *pnlAutor = nullptr;
    QToolButton *BitAutora = nullptr, *BitPierwszy = nullptr, *BitPoprzedni = nullptr,
                *BitKolejny = nullptr, *BitOstatni = nullptr, *BitAuto = nullptr,
                *BitStop = nullptr;
    QSpinBox *SpinEdit1 = nullptr;
    QCheckBox *CheckRepetuj = nullptr, *CheckTyl = nullptr, *CheckHaslo = nullptr;
    QScrollBar *SB1 = nullptr;
    QLabel *lblKatalog = nullptr, *lblNa_pliku = nullptr, *lblLekcja = nullptr;
    QLineEdit *edHaslo = nullptr;
    QAction *mnuBaza = nullptr, *mnuEdytuj = nullptr, *mnuPierwszy = nullptr,
            *mnuPoprzedni = nullptr, *mnuNastepny = nullptr, *mnuOstatni = nullptr,
            *mnuAuto = nullptr, *mnuStop = nullptr, *mnuFind = nullptr, *mnuFind_Nast = nullptr,
            *mnuUkryj1 = nullptr, *mnuLista = nullptr, *mnuKolor_Ekranu = nullptr, *mnuLitery = nullptr,
            *mnuUstaw_okna = nullptr, *mnuKolor_okna1 = nullptr, *mnuFonty_okna1 = nullptr,
            *mnuKolor_okna2 = nullptr, *mnuFonty_okna2 = nullptr, *mnuUkryj_okna = nullptr,
            *mnuFAQ = nullptr, *mnuAutor = nullptr, *mnuKoniec = nullptr,
            *mnuUcz = nullptr, *mnuPostepy = nullptr, *mnuWysokiKontrast = nullptr;
    QMenu *mnuEdycja = nullptr, *mnuSzukanie = nullptr, *mnuUstaw = nullptr, *mnuPomoc = nullptr,
          *mnuNauka = nullptr;
    // Pop-up menu shared by the list, picture and phrase windows.
    QMenu *PopupMenu1 = nullptr;
    QAction *pupKatalog = nullptr, *pupFind = nullptr, *pupFind_Nast = nullptr,
            *pupPierwszy = nullptr, *pupPoprzedni = nullptr, *pupNastepny = nullptr,
            *pupOstatni = nullptr, *pupAuto = nullptr, *pupStop = nullptr, *pupKoniec = nullptr;
};

extern TFMain *FMain;
