#pragma once
// The find dialog and the two find procedures both programs run on their record grid.
#include <QDialog>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TFajny;

// Asks for a phrase and three choices. It has no logic of its own: the caller reads
// the controls' states after the modal display.
class Tfinddlg : public QDialog {
    Q_OBJECT
public:
    explicit Tfinddlg(QWidget *owner);

    QLabel *Label1 = nullptr;
    QLineEdit *Search = nullptr;
    QCheckBox *chkLitery = nullptr;
    QCheckBox *chkSlowa = nullptr;
    QPushButton *Button1 = nullptr;   // "OK"
    QPushButton *Button2 = nullptr;   // "Anuluj", the cancel button
    QGroupBox *RadioGroup1 = nullptr;
    QRadioButton *RadioGroup1Items[2] = {nullptr, nullptr};

    // Index of the selected item of RadioGroup1 (0 or 1).
    int RadioGroup1ItemIndex() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
};

// The find command: shows a fresh dialog modally (platform::execModal) and, on OK,
// hands the phrase and choices to the grid's search and moves to the first match.
void RunFind(QWidget *owner, TFajny *grid, QAction *mnuFind_Nast);
// The find-next command: continues the grid's last search; no dialog.
void RunFindNext(QWidget *owner, TFajny *grid, QAction *mnuFind_Nast);
