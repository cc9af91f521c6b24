#pragma once
// The „Zamień w frazach” dialog of Czeladnik: what to find, what to put instead and in
// which phrases; the changes listed before any is made, then all of them at once. The
// work is the core's (editor/core/PhraseReplace); the window lends it what only the
// window knows: the lock's guidance and the record in its fields.
#include "PhraseReplace.h"

#include <QDialog>
#include <functional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class TReplaceDialog : public QDialog {
    Q_OBJECT
public:
    struct Host {
        editor::LessonSession *session = nullptr;
        std::string key;                      // the lesson key the editor encodes with
        editor::IEditorView *view = nullptr;  // told to read the list anew
        // What the window says about the lock, for a replace refused by it.
        std::function<QString()> lockGuidance;
        // Whether the plan may go ahead with the fields as they are (asked when it
        // would replace the record whose edits they hold).
        std::function<bool(const editor::ReplacePlan &)> mayReplace;
        // After the write: the window shows the records as they are now.
        std::function<void(const editor::ReplacePlan &)> replaced;
    };

    TReplaceDialog(QWidget *owner, Host host);

    // The query the controls hold now.
    editor::ReplaceQuery Query() const;
    const editor::ReplacePlan &Plan() const { return FPlan; }
    // „Pokaż zmiany”: lists what a replace would change; „Zamień wszystkie”: writes it.
    void PokazClick();
    void ZamienClick();

    QLineEdit *edZnajdz = nullptr, *edZamienNa = nullptr;
    QCheckBox *chkWielkoscLiter = nullptr, *chkFraza1 = nullptr, *chkFraza2 = nullptr;
    QPushButton *btnPokazZmiany = nullptr, *btnZamienWszystkie = nullptr, *btnZamknijZamiane = nullptr;
    QTreeWidget *lstZmiany = nullptr;
    QLabel *lblWynik = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void BuildControls();
    void ShowPlan();
    void Forget();
    void Say(const QString &text);
    bool Write();

    Host FHost;
    editor::ReplacePlan FPlan;
};
