#pragma once
// Czeladnik's one window: the record list, the edit fields of the current record,
// its picture and sound names, phrase encoding and the author-code panel. The work on
// the lesson is the session's (editor/core); the window builds the controls, forwards
// each command and shows what came of it.
#include "LessonSession.h"
#include "LessonTools.h"

#include <QByteArray>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <memory>
#include <cstdint>
#include <string>

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class TFajny;
class TStringGrid;

class TFEdycja : public QMainWindow, private editor::IEditorView {
    Q_OBJECT
public:
    explicit TFEdycja(QWidget *parent = nullptr);
    ~TFEdycja() override;

    // The lesson as the window works on it (read access for whoever drives the window).
    editor::LessonSession &Session() { return FSession; }
    const QString &LastFileName() const { return FLastFileName; }
    const QString &LastFolder() const { return FLastFolder; }
    std::int64_t CurrentID() const { return FSession.CurrentID(); }
    // The picture in Image1 as the bytes that a save writes; empty when none is shown.
    QByteArray Image1Bytes() const;
    bool Image1Empty() const { return FSession.Picture().empty(); }
    bool Locked() const;

    // Memo text as the lesson keeps it (CR LF line breaks, non-breaking spaces kept) and back.
    static QString memoText(const QPlainTextEdit *memo);
    static void setMemoText(QPlainTextEdit *memo, const QString &text);

public slots:
    // Lesson files
    void mnuNowaClick();
    void mnuOpenClick();
    void mnuRegenerujClick();
    void mnuZapiszKopieClick();
    void OpenLessonFile(const QString &path);
    void LoadGrid();
    // Records
    void mnuEdytujClick();
    void G1Click();
    void G1DblClick();
    void SelectCurrentRow();
    void mnuPierwszyClick();
    void mnuPoprzedniClick();
    void mnuNastepnyClick();
    void mnuOstatniClick();
    void mnuDodajClick();
    void mnuZapis_zmianClick();
    void mnuZniszczClick();
    void mnuPodgladClick();   // EdycjaPreview.cpp
    // F6: the keyboard to the record list, and from it back to the field it came from.
    void mnuListaClick();
    void btnZerujClick();
    void mnuFindClick();
    void mnuFind_NastClick();
    void mnuZamienClick();   // EdycjaReplace.cpp
    void mnuHelpClick();
    // Pictures and sounds
    void btnFotoClick();
    void btnUsuwaClick();
    void bitmuzyk1Click();
    void bitMuzyk2Click();
    // Encoding and identity
    void bitKoduj1Click();
    void bitRozkoduj1Click();
    void bitKoduj2Click();
    void bitRozkoduj2Click();
    void edautorChange();
    void bitKoduj_autoraClick();
    void bitSprawdzenieClick();
    void ZamknijClick();

protected:
    void showEvent(QShowEvent *e) override;
    bool event(QEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QPointer<QWidget> FBeforeList;   // where F6 from the list goes back to
    // Building (EdycjaBuild.cpp)
    void BuildWindow();
    void BuildTopPanel(QVBoxLayout *box);
    void BuildIdentityPanel();
    void BuildRecordPanel(QVBoxLayout *box);
    void BuildListPanel(QVBoxLayout *box);
    void BuildBottomBar(QVBoxLayout *box);
    void ConnectButtons();
    void BuildMenu();
    void BuildMenuKeys();
    void NameFields();
    void BuildToolsMenu();   // EdycjaTools.cpp
    // Showing the session
    void FormCreate();
    void FormShow();
    void SetEditingLocked(bool locked);
    void UpdateLessonCommands();
    void ShowIdentity();
    void ShowRecord(const lesson::Record &r);
    void ShowLoaded(QWidget *field, const std::string &bytes);
    void ClearRecordFields();
    editor::FieldEdits FieldEditsNow() const;
    std::optional<std::string> FieldEdit(const QWidget *field) const;
    std::string FieldBytes(const QWidget *field) const;
    void ProbePhrase1();
    void ProbePhrase2();
    void Probe(QPlainTextEdit *memo, QPushButton *koduj, QPushButton *rozkoduj);
    void Encode(QPlainTextEdit *memo, QLineEdit *sound, QLineEdit *mark, QPushButton *koduj,
                QPushButton *rozkoduj);
    void Decode(QPlainTextEdit *memo, QLineEdit *sound, QLineEdit *mark, QPushButton *koduj,
                QPushButton *rozkoduj);
    std::string LessonKey() const;
    void ShowPicture(const QByteArray &jpeg);
    void SetPicture(const QByteArray &bytes, const QImage &image);
    void ChooseSound(QLineEdit *field);
    // The list (EdycjaList.cpp)
    void SetupColumns();
    void ClearList();
    void ShowEmptyList();
    void LoadIdentityAlone();
    void FillRow(int row, const QString &id, const lesson::RecordFields &texts);
    void ShowListChange(const editor::ListChange &change);
    // Loads a listed row's record into the fields and marks its row; asks first when
    // the fields hold edits the load would lose (ask false: after a delete, nothing is).
    void Navigate(int row, bool ask = true);
    bool MayLeaveRecord(int row);
    // The fields differ from the record they show (an unstorable character counts).
    bool FieldsHaveEdits() const;
    // Marks the row of the record in the fields as the current one, loading nothing.
    void MarkRecordInFields();
    // What the fields show now is what the record in them holds.
    void TakeFieldsAsWritten();
    bool RequireRecord();
    bool ConfirmRepeats(const editor::FieldEdits &edits);
    void RemoveLeftovers(const QString &folder);
    void PlaceOnScreen();
    // What the core tells the window (IEditorView)
    void ListChanged(const editor::ListChange &change) override { ShowListChange(change); }
    void CurrentRowChanged(int row) override;
    void LockChanged(bool locked) override { SetEditingLocked(locked); }

    class ToolsHost;
    std::unique_ptr<ILessonToolsHost> FToolsHost;
    // Quick commands (EdycjaMedia.cpp, EdycjaSound.cpp): pictures from anywhere, sounds
    // beside the lesson, speech and recording, the next record, guidance on screen.
    class Conveniences;
    std::unique_ptr<Conveniences> FConv;
    editor::LessonSession FSession;
    QString FLastFileName;
    QString FLastFolder;
    bool FShownOnce = false;
    bool FFramePlaced = false;   // fitted again once the window manager told the frame
    bool FMarking = false;       // the grid follows the session; its clicks load nothing
    int FGridRow = -1;           // the list row a click or a mark last brought
    // Per text field: the text shown for the bytes the last record load read. A field
    // still showing that text is written back as those bytes.
    QHash<const QWidget *, QString> FLoadedText;

    // Areas
    QFrame *pnlMain = nullptr, *pnlCentrum = nullptr, *pnlGrida = nullptr, *pnlDolny = nullptr;
    // Picture
    QScrollArea *ScrollBox1 = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Image2 = nullptr;   // hidden; shows the placeholder
    // Lesson and identity panel
    QLabel *StaticText8 = nullptr, *lblBaza = nullptr, *StaticText5 = nullptr, *LabelCount = nullptr;
    QGroupBox *GroupBox1 = nullptr, *GroupBox2 = nullptr;
    QLabel *StaticText1 = nullptr, *StaticText2 = nullptr, *StaticText7 = nullptr;
    QLineEdit *edautor = nullptr, *edlekcja = nullptr, *edSerial = nullptr;
    QPushButton *bitKoduj_autora = nullptr, *bitSprawdzenie = nullptr;
    // Record fields
    QLabel *StaticText3 = nullptr, *StaticText4 = nullptr, *StaticText6 = nullptr;
    QLabel *StaticText10 = nullptr, *StaticText11 = nullptr;
    QLineEdit *edLp = nullptr, *edMuzyk1 = nullptr, *edmuzyk2 = nullptr;
    QPlainTextEdit *memo1 = nullptr, *Memo2 = nullptr;
    QPushButton *bitKoduj1 = nullptr, *bitRozkoduj1 = nullptr, *bitKoduj2 = nullptr, *bitRozkoduj2 = nullptr;
    QPushButton *btnFoto = nullptr, *btnUsuwa = nullptr, *bitmuzyk1 = nullptr, *bitMuzyk2 = nullptr;
    // Hidden carriers: the chosen row's ID, the identity row, the phrases' marks
    QLineEdit *edID = nullptr, *edID2 = nullptr, *edkod1 = nullptr, *edkod2 = nullptr;
    QLineEdit *edZnak1 = nullptr, *edZnak2 = nullptr;
    // List and bottom bar
    TFajny *G1 = nullptr;
    QPushButton *bitPierwszy = nullptr, *bitPoprzedni = nullptr, *bitNastepny = nullptr, *bitOstatni = nullptr;
    QPushButton *bitDodaj = nullptr, *btnWstaw = nullptr, *bitDelete = nullptr;
    QLabel *StaticText9 = nullptr, *lblRekord = nullptr;
    QPushButton *btnZeruj = nullptr, *btnZamknij = nullptr;
    // Menu
    QMenu *mnuBaza = nullptr, *mnuEdycja = nullptr, *mnuSzukanie = nullptr;
    QAction *mnuNowa = nullptr, *mnuOpen = nullptr, *mnuZapiszKopie = nullptr, *mnuRegeneruj = nullptr;
    QAction *mnuEdytuj = nullptr, *mnuPierwszy = nullptr, *mnuPoprzedni = nullptr,
            *mnuNastepny = nullptr, *mnuOstatni = nullptr;
    QAction *mnuDodaj = nullptr, *mnuZapis_zmian = nullptr, *mnuZniszcz = nullptr;
    QAction *mnuFind = nullptr, *mnuFind_Nast = nullptr, *mnuHelp = nullptr, *mnuKoniec = nullptr;
};

// The editor's one window.
extern TFEdycja *FEdycja;
