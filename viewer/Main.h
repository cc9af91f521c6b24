#pragma once
// The viewer's main window: menus, the bottom panel, the lesson-data panel and the
// two hidden holders every viewer window reads: the record now shown
// (RecordBuffer) and the places, colours and fonts of the presentation windows
// (WindowLayout).
#include "Colors.h"

#include <QFont>
#include <QMainWindow>
#include <QString>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollBar;
class QSpinBox;
class QToolButton;
class QWidget;
class TPhraseWindow;

// A panel used only as a holder of a colour and a font (with its colour).
struct TPanelLook {
    platform::TColor Color = platform::clBlack;
    QFont Font;
    platform::TColor FontColor = platform::clWhite;
};

class TFMain : public QMainWindow {
    Q_OBJECT
public:
    TFMain();
    ~TFMain() override;

    // ---- RecordBuffer (all text) ----
    QString edID, edlp, edznak1, edznak2;
    QString edID2, edkod1, edkod2, edlekcja;
    QString lblRekord = QStringLiteral("00");
    QString LabelCount;
    QString lblBaza, lblDir;
    QString lblCzas1 = QStringLiteral("00"), lblCzas2 = QStringLiteral("00");
    // Fields whose store runs a change handler: decoding, and for sound names the
    // length measurement. Storing the same text again runs nothing.
    const QString &Memo1() const { return m_Memo1; }
    const QString &Memo2() const { return m_Memo2; }
    const QString &edmuzyk1() const { return m_edmuzyk1; }
    const QString &edmuzyk2() const { return m_edmuzyk2; }
    void setMemo1(const QString &t);
    void setMemo2(const QString &t);
    void setEdmuzyk1(const QString &t);
    void setEdmuzyk2(const QString &t);

    // ---- WindowLayout ----
    QString lblLewoObraz = QStringLiteral("010"), lblTopObraz = QStringLiteral("020");
    QString lblOkno1_Lewa = QStringLiteral("010"), lblOkno1_Top = QStringLiteral("632"),
            lblOkno1_Szer = QStringLiteral("630"), lblOkno1_Wys = QStringLiteral("122");
    QString lblOkno2_Lewa = QStringLiteral("431"), lblOkno2_Top = QStringLiteral("265"),
            lblOkno2_Szer = QStringLiteral("312"), lblOkno2_Wys = QStringLiteral("112");
    TPanelLook pnlOk1, pnlOk2;
    QString lblSpin = QStringLiteral("002");

    // ---- main window state ----
    QString SettingsFile;
    int ShowLastRow = 0;
    int SoundSeconds = 0;
    platform::TColor Color() const { return m_color; }
    void setColor(platform::TColor c);
    platform::TColor pnlDolnyFontColor() const { return m_dolnyFontColor; }
    void setPnlDolnyFontColor(platform::TColor c);
    platform::TColor pnlAutorFontColor() const { return m_autorFontColor; }
    void setPnlAutorFontColor(platform::TColor c);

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

    // Main menu
    QAction *mnuBaza = nullptr, *mnuEdytuj = nullptr, *mnuPierwszy = nullptr,
            *mnuPoprzedni = nullptr, *mnuNastepny = nullptr, *mnuOstatni = nullptr,
            *mnuAuto = nullptr, *mnuStop = nullptr, *mnuFind = nullptr, *mnuFind_Nast = nullptr,
            *mnuUkryj1 = nullptr, *mnuKolor_Ekranu = nullptr, *mnuLitery = nullptr,
            *mnuUstaw_okna = nullptr, *mnuKolor_okna1 = nullptr, *mnuFonty_okna1 = nullptr,
            *mnuKolor_okna2 = nullptr, *mnuFonty_okna2 = nullptr, *mnuUkryj_okna = nullptr,
            *mnuFAQ = nullptr, *mnuAutor = nullptr, *mnuKoniec = nullptr;
    QMenu *mnuEdycja = nullptr, *mnuSzukanie = nullptr, *mnuUstaw = nullptr, *mnuPomoc = nullptr;
    // Pop-up menu shared by the list, picture and phrase windows.
    QMenu *PopupMenu1 = nullptr;
    QAction *pupKatalog = nullptr, *pupFind = nullptr, *pupFind_Nast = nullptr,
            *pupPierwszy = nullptr, *pupPoprzedni = nullptr, *pupNastepny = nullptr,
            *pupOstatni = nullptr, *pupAuto = nullptr, *pupStop = nullptr, *pupKoniec = nullptr;
    // Gives another window the pop-up menu: right click and its shortcuts.
    void AttachPopup(QWidget *window);

    // ---- handlers ----
    void FormCreate();
    void FormShow();
    // Opens the last lesson once the main window has been drawn, so that a message
    // it brings appears over the window.
    void OpenLastLesson();
    bool LastLessonPending() const { return m_lastLessonPending; }
    void FormClose();
    void ReadSettings();
    void WriteSettings();

    void mnuBazaClick();
    void pupKatalogClick() { mnuBazaClick(); }
    void mnuEdytujClick();
    bool HasListedRecords() const;
    void mnuPierwszyClick();
    void mnuPoprzedniClick();
    void mnuNastepnyClick();
    void mnuOstatniClick();
    void BitPoprzedniClick() { mnuPoprzedniClick(); }
    void BitKolejnyClick() { mnuNastepnyClick(); }

    void BitAutoEnter();
    void mnuAutoClick();
    void BitAutoClick() { mnuAutoClick(); }
    // Ctrl+A, the menu item and the pop-up item: a show started while none runs
    // takes the display time and record count of the lesson now open.
    void AutoCommandClick();
    void mnuStopClick();
    void BitStopClick() { mnuStopClick(); }

    void mnuFindClick();
    void mnuFind_NastClick();
    void mnuKolor_EkranuClick();
    void mnuLiteryClick();
    void mnuKolor_okna1Click();
    void mnuKolor_okna2Click();
    void mnuFonty_okna1Click();
    void mnuFonty_okna2Click();
    void mnuUkryj1Click();
    void mnuUstaw_oknaClick();
    void mnuUkryj_oknaClick();
    void mnuFAQClick();
    void mnuAutorClick();
    void mnuKoniecClick();
    void pupKoniecClick() { mnuKoniecClick(); }

    void CheckHasloClick();
    void BitAutoraClick();
    void SB1Change();

    void Memo1Change();
    void Memo2Change();
    void edmuzyk1Change();
    void edmuzyk2Change();

    // The author message.
    static QString AuthorMessage();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void ChooseWindowFont(TPanelLook &look, TPhraseWindow *window);
    void BuildMenus();
    void BuildPanels();
    void ApplyColors();
    QString Decode(const QString &text) const;
    void MeasureSound(const QString &name, QString &lblCzas);
    void ShowListIfHidden();
    void QueueLastLesson();
    // A show puts the current record's time into the display time field.
    void ShowRecordTime(int seconds);

    QString m_Memo1, m_Memo2, m_edmuzyk1, m_edmuzyk2;
    platform::TColor m_color = platform::clBackground;
    platform::TColor m_dolnyFontColor = platform::clMaroon;
    platform::TColor m_autorFontColor = platform::clMaroon;
    bool m_hasloMasked = false;
    // The display time field shows a record's time put there by a show, not the
    // user's own time (which then is lblSpin).
    bool m_spinHoldsRecordTime = false;
    bool m_lastLessonPending = false;
};

extern TFMain *FMain;
