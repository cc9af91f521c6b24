#pragma once
// Message boxes and the standard file, colour and font dialogs behind one seam,
// so that tests can answer them without a modal loop.
#include <QColor>
#include <QFont>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QWidget;
class QDialog;

namespace platform {

enum class MsgKind { Information, Warning, Error, Confirmation };

// Button sets and answers as the programs ask them. A question whose „Tak” deletes or
// replaces something takes a ...DefaultNo set: Enter then answers „Nie”.
enum class MsgButtons { Ok, YesNo, YesNoCancel, OkCancel, YesNoDefaultNo, YesNoCancelDefaultNo };
enum class MsgResult { Ok, Cancel, Yes, No };

class IDialogs {
public:
    virtual ~IDialogs() = default;
    virtual MsgResult message(QWidget *parent, MsgKind kind, const QString &caption,
                              const QString &text, MsgButtons buttons) = 0;
    // filter in Qt form, e.g. "Pliki bazowe (*.db);;Dowolne pliki (*)".
    // Return an empty optional when the user cancels. saveFile does not ask about an
    // existing file: the caller checks for it.
    virtual std::optional<QString> openFile(QWidget *parent, const QString &caption,
                                            const QString &dir, const QString &filter) = 0;
    virtual std::optional<QString> saveFile(QWidget *parent, const QString &caption,
                                            const QString &dir, const QString &fileName,
                                            const QString &filter) = 0;
    virtual std::optional<QColor> chooseColor(QWidget *parent, const QColor &initial) = 0;
    virtual std::optional<QFont> chooseFont(QWidget *parent, const QFont &initial) = 0;
};

// The process-wide dialogs; Qt's own until a test installs another.
IDialogs &dialogs();
// Installs a replacement (tests); nullptr restores the Qt dialogs.
void setDialogs(std::shared_ptr<IDialogs> replacement);

// Shortcuts for the common cases.
void showInfo(QWidget *parent, const QString &text);
void showWarning(QWidget *parent, const QString &text);
void showError(QWidget *parent, const QString &text);
MsgResult ask(QWidget *parent, const QString &text, MsgButtons buttons);

// Runs a modal dialog of our own (find dialog, help window). Tests install a hook
// that gets the dialog instead of a modal loop: it may set controls and returns the
// result the dialog ends with (QDialog::Accepted / Rejected).
int execModal(QDialog *dialog);
void setModalHook(std::function<int(QDialog *)> hook);   // empty function: real exec()

// Converts a Windows filter ("Opis (*.db)|*.db|Wszystkie (*.*)|*.*") to Qt's form.
QString qtFilter(const QString &windowsFilter);

} // namespace platform
