#pragma once
// Czeladnik's one window: the record list, the edit fields of the current record,
// its picture and sound names, phrase encoding and the author-code panel.
#include "uSQLite3.h"

#include <QByteArray>
#include <QHash>
#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <exception>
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
class TFajny;
class TStringGrid;

namespace lesson { struct RecordFields; }

class TFEdycja : public QMainWindow {
    Q_OBJECT
public:
    explicit TFEdycja(QWidget *parent = nullptr);
    ~TFEdycja() override;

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
    // Hidden carriers of values between commands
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
    QAction *mnuNowa = nullptr, *mnuOpen = nullptr, *mnuRegeneruj = nullptr;
    QAction *mnuEdytuj = nullptr, *mnuPierwszy = nullptr, *mnuPoprzedni = nullptr,
            *mnuNastepny = nullptr, *mnuOstatni = nullptr;
    QAction *mnuDodaj = nullptr, *mnuZapis_zmian = nullptr, *mnuZniszcz = nullptr;
    QAction *mnuFind = nullptr, *mnuFind_Nast = nullptr, *mnuHelp = nullptr, *mnuKoniec = nullptr;

    // Window state
    QString LastFileName;
    QString LastFolder;
    std::int64_t CurrentID = 0;    // 0: no record loaded from the open lesson
    std::int64_t IdentityID = 0;
    ISQLiteDatabasePtr Database;
    ISQLiteTablePtr Query;
    int CurrentRow = 0;
    int LoadRow = 0;

    // The picture in Image1 as the bytes that a save writes; empty when none is shown.
    const QByteArray &Image1Bytes() const { return FPicture; }
    bool Image1Empty() const { return FPicture.isEmpty(); }
    bool Locked() const;

    // Memo text as the lesson keeps it (CR LF line breaks, non-breaking spaces kept) and back.
    static QString memoText(const QPlainTextEdit *memo);
    static void setMemoText(QPlainTextEdit *memo, const QString &text);

public slots:
    // Lesson files
    void mnuNowaClick();
    void mnuOpenClick();
    void mnuRegenerujClick();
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
    void btnZerujClick();
    void mnuFindClick();
    void mnuFind_NastClick();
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

public:
    void LoadRecordFields();
    void ProbePhrase1();
    void ProbePhrase2();
    void LockEditing();
    void UnlockEditing();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void BuildWindow();
    void BuildMenu();
    void FormCreate();
    void FormShow();
    void SetupColumns();
    void ClearList();
    void LoadIdentityAlone();
    void UpdateLessonCommands();
    void G1DrawCell(TStringGrid *grid, int col, int row, const QRect &rect, int state);
    void Navigate(int row);
    bool HasListedRows() const;
    int ListRowOf(std::int64_t id) const;
    bool RequireRecord();
    void ClearRecordFields();
    void ShowLoaded(QWidget *field, const std::string &bytes);
    std::string FieldBytes(const QWidget *field) const;
    lesson::RecordFields FieldsForWrite() const;
    QByteArray PictureForWrite() const;
    void ShowPicture(const QByteArray &jpeg);
    void ClearPicture();
    void SetPicture(const QByteArray &bytes, const QImage &image);
    void ChooseSound(QLineEdit *field);
    void Encode(QPlainTextEdit *memo, QLineEdit *sound, QLineEdit *mark,
                QPushButton *koduj, QPushButton *rozkoduj);
    void Decode(QPlainTextEdit *memo, QLineEdit *sound, QLineEdit *mark,
                QPushButton *koduj, QPushButton *rozkoduj);
    void Probe(QPlainTextEdit *memo, QPushButton *koduj, QPushButton *rozkoduj);
    void Fail(const std::exception &e);
    template <class F> void Guarded(F &&f);

    QByteArray FPicture;
    bool FShownOnce = false;
    // Per text field: the bytes the last record load read and the text shown for them.
    // A field still showing that text is written back as those bytes.
    struct LoadedText {
        QString shown;
        std::string bytes;
    };
    QHash<const QWidget *, LoadedText> FLoaded;
};

// The editor's one window.
extern TFEdycja *FEdycja;

// The built-in 3 x 3 placeholder picture: a complete JPEG file of 632 bytes.
QByteArray PlaceholderJpeg();

// 22 letters A-Z, a-z, each of the 52 equally likely.
std::string RandomLetters();
