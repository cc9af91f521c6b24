/*
 * Provides the process-wide IDialogs seam: a Qt-backed implementation made on first use, a
 * shared_ptr slot a test can fill to replace it, and a hook that replaces exec() for the program's
 * own modal dialogs. The show and ask shortcuts all go through dialogs(), with the application's
 * title as caption. Loading this file also registers the error box as the reporter of exceptions
 * that escape timer callbacks. qtFilter rewrites Windows-style file filters into Qt's form.
 */
#include "Dialogs.h"
#include "Guarded.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QStringList>

namespace platform {

namespace {

class QtDialogs : public IDialogs {
public:
    MsgResult message(QWidget *parent, MsgKind kind, const QString &caption, const QString &text,
                      MsgButtons buttons) override
    {
        QMessageBox::Icon icon = QMessageBox::Information;
        switch (kind) {
        case MsgKind::Information: icon = QMessageBox::Information; break;
        case MsgKind::Warning: icon = QMessageBox::Warning; break;
        case MsgKind::Error: icon = QMessageBox::Critical; break;
        case MsgKind::Confirmation: icon = QMessageBox::Question; break;
        }
        // Each button set picks its default button, the one Enter presses: Yes for YesNo and
        // YesNoCancel, No for the DefaultNo sets.
        QMessageBox::StandardButtons set = QMessageBox::Ok;
        QMessageBox::StandardButton def = QMessageBox::Ok;
        switch (buttons) {
        case MsgButtons::Ok: set = QMessageBox::Ok; def = QMessageBox::Ok; break;
        case MsgButtons::YesNo: set = QMessageBox::Yes | QMessageBox::No; def = QMessageBox::Yes; break;
        case MsgButtons::YesNoCancel:
            set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            def = QMessageBox::Yes;
            break;
        case MsgButtons::OkCancel: set = QMessageBox::Ok | QMessageBox::Cancel; def = QMessageBox::Ok; break;
        case MsgButtons::YesNoDefaultNo: set = QMessageBox::Yes | QMessageBox::No; def = QMessageBox::No; break;
        case MsgButtons::YesNoCancelDefaultNo:
            set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            def = QMessageBox::No;
            break;
        }
        QString title = caption;
        // An empty caption falls back to the application's display name.
        if (title.isEmpty())
            title = QApplication::applicationDisplayName();
        QMessageBox box(icon, title, text, set, parent);
        box.setDefaultButton(def);
        const int r = box.exec();
        switch (r) {
        case QMessageBox::Ok: return MsgResult::Ok;
        case QMessageBox::Yes: return MsgResult::Yes;
        case QMessageBox::No: return MsgResult::No;
        default:
            // Closing the box without a button: the safe answer of its set.
            return buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoDefaultNo ? MsgResult::No
                   : buttons == MsgButtons::Ok                                        ? MsgResult::Ok
                                                                                      : MsgResult::Cancel;
        }
    }

    std::optional<QString> openFile(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter) override
    {
        const QString f = QFileDialog::getOpenFileName(parent, caption, dir, filter);
        // Qt returns an empty name when the user cancels, which becomes an empty optional.
        if (f.isEmpty())
            return std::nullopt;
        return f;
    }

    std::optional<QString> saveFile(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &fileName, const QString &filter) override
    {
        QString start = dir;
        // A suggested file name is joined to the folder, so dir "/tmp" with "a.db" starts the
        // dialog at "/tmp/a.db"; with no dir, the name alone is used.
        if (!fileName.isEmpty())
            start = dir.isEmpty() ? fileName : dir + u'/' + fileName;
        // The caller decides about an existing file: the dialog itself never asks.
        const QString f = QFileDialog::getSaveFileName(parent, caption, start, filter, nullptr,
                                                       QFileDialog::DontConfirmOverwrite);
        if (f.isEmpty())
            return std::nullopt;
        return f;
    }

    std::optional<QColor> chooseColor(QWidget *parent, const QColor &initial) override
    {
        const QColor c = QColorDialog::getColor(initial, parent);
        // A cancelled colour dialog returns an invalid colour.
        if (!c.isValid())
            return std::nullopt;
        return c;
    }

    std::optional<QFont> chooseFont(QWidget *parent, const QFont &initial) override
    {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, initial, parent);
        // The font dialog reports a cancel only through ok; the returned font is then not used.
        if (!ok)
            return std::nullopt;
        return f;
    }
};

std::shared_ptr<IDialogs> &installed()
{
    // Function-local statics are built on first use, so they exist even when another file's static
    // initialisation calls in.
    static std::shared_ptr<IDialogs> d;
    return d;
}

std::function<int(QDialog *)> &modalHook()
{
    static std::function<int(QDialog *)> h;
    return h;
}

QString appTitle()
{
    const QString t = QApplication::applicationDisplayName();
    return t.isEmpty() ? QApplication::applicationName() : t;
}

// An exception that escaped a timer callback shows in the standard error box; the
// program goes on. Installed whenever the dialogs are part of the program.
void showEscapedException(const std::exception &e)
{
    try {
        showError(nullptr, QString::fromStdString(exceptionText(e)));
    } catch (...) {
        // The error box itself failed: nothing more can be shown.
    }
}

// The comma expression registers the reporter while this file is initialised; the bool only gives
// the call a place to run.
[[maybe_unused]] const bool g_reporterInstalled =
    (setExceptionReporter(&showEscapedException), true);

} // namespace

IDialogs &dialogs()
{
    // An installed replacement is used; otherwise one QtDialogs is made on the first call and kept
    // for the life of the process.
    if (auto &d = installed())
        return *d;
    static QtDialogs qt;
    return qt;
}

void setDialogs(std::shared_ptr<IDialogs> replacement)
{
    installed() = std::move(replacement);
}

void showInfo(QWidget *parent, const QString &text)
{
    dialogs().message(parent, MsgKind::Information, appTitle(), text, MsgButtons::Ok);
}

void showWarning(QWidget *parent, const QString &text)
{
    dialogs().message(parent, MsgKind::Warning, appTitle(), text, MsgButtons::Ok);
}

void showError(QWidget *parent, const QString &text)
{
    dialogs().message(parent, MsgKind::Error, appTitle(), text, MsgButtons::Ok);
}

MsgResult ask(QWidget *parent, const QString &text, MsgButtons buttons)
{
    return dialogs().message(parent, MsgKind::Confirmation, appTitle(), text, buttons);
}

int execModal(QDialog *dialog)
{
    // A set hook takes the dialog instead of exec(), and its return value becomes the dialog's
    // result.
    if (auto &h = modalHook())
        return h(dialog);
    return dialog->exec();
}

void setModalHook(std::function<int(QDialog *)> hook)
{
    modalHook() = std::move(hook);
}

QString qtFilter(const QString &windowsFilter)
{
    // Pairs of description and pattern list; Qt shows the description, which already
    // names the patterns, and uses the patterns written in it.
    const QStringList parts = windowsFilter.split(u'|');
    QStringList out;
    // Walks the '|'-separated parts in pairs: "Opis (*.db)|*.db|Wszystkie (*.*)|*.*" gives "Opis
    // (*.db)" and "Wszystkie (*)", joined by ";;".
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString description = parts.at(i).trimmed();
        // An odd last part is a description with no patterns, which then matches every file.
        const QString patterns = i + 1 < parts.size() ? parts.at(i + 1).trimmed() : QString();
        if (description.isEmpty() && patterns.isEmpty())
            continue;
        QStringList pats;
        for (QString p : patterns.split(u';', Qt::SkipEmptyParts)) {
            p = p.trimmed();
            // The Windows "*.*" becomes "*", so files without an extension match too.
            if (p == u"*.*")
                p = QStringLiteral("*");
            if (!p.isEmpty())
                pats << p;
        }
        if (pats.isEmpty())
            pats << QStringLiteral("*");
        QString label = description;
        const qsizetype open = label.lastIndexOf(u'(');
        // A trailing parenthesised list is cut off the description, since the patterns are written
        // again from pats: "Opis (*.db)" leaves "Opis".
        if (open >= 0 && label.endsWith(u')'))
            label = label.left(open).trimmed();
        // With no description left, the patterns themselves become the label.
        if (label.isEmpty())
            label = pats.join(u' ');
        out << QStringLiteral("%1 (%2)").arg(label, pats.join(u' '));
    }
    return out.join(QStringLiteral(";;"));
}

} // namespace platform
