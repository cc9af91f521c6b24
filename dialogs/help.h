#pragma once
// The help window: the program's user guide (an RTF file beside the program), read-only.
#include <QDialog>
#include <QString>

class QFrame;
class QTextEdit;

class TFhelp : public QDialog {
    Q_OBJECT
public:
    // helpFileName: the bare name, "Orlik.rtf" or "Czeladnik.rtf"; it is looked up in
    // platform::programFolder() and named by the built-in notice.
    explicit TFhelp(const QString &helpFileName, QWidget *parent = nullptr);

    QFrame *Panel1 = nullptr;
    QTextEdit *RichEdit1 = nullptr;

    // The built-in notice shown while the help file is missing.
    static QString notice(const QString &helpFileName);

    // Loads the help file into RichEdit1 (run on every change of size).
    void FormShow();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormKeyDown(QKeyEvent *event);
    void FormResize();
    QString FFileName;
};

// Creates the help window, shows it modally through platform::execModal, destroys it.
void ShowHelp(const QString &helpFileName, QWidget *parent = nullptr);
