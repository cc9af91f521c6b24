/*
 * Shows a read-only help window: a sunken frame holding a text edit that starts with a notice
 * naming the missing help file. Every resize runs FormShow, which sets the paragraph indents and,
 * when the shipped file exists, reloads it as RTF over the notice. Esc without modifiers closes
 * the window, whether it reaches the dialog itself or passes through the event filter on the edit
 * and its viewport. A close ends the modal run as Accepted. ShowHelp keeps the window on its stack
 * for one modal run.
 */
#include "help.h"

#include "Dialogs.h"
#include "ProgramFolder.h"
#include "ScreenFit.h"
#include "Rtf.h"

#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

TFhelp::TFhelp(const QString &helpFileName, QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
    , FFileName(helpFileName)
{
    setObjectName(QStringLiteral("Fhelp"));
    setWindowTitle(QStringLiteral("Plik pomocy"));
    setToolTip(QStringLiteral("Klawisz <ESC> zamyka to okno"));
    setSizeGripEnabled(false);

    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Dark));
    setPalette(pal);
    setAutoFillBackground(true);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(4);
    outer->addWidget(Panel1);

    auto *inner = new QVBoxLayout(Panel1);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);

    RichEdit1 = new QTextEdit(Panel1);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setAccessibleName(QStringLiteral("Treść pomocy"));
    RichEdit1->setFrameShape(QFrame::NoFrame);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(13);
    f.setBold(true);
    RichEdit1->setFont(f);
    RichEdit1->setReadOnly(true);
    RichEdit1->setTabChangesFocus(true);
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The notice stays unless FormShow finds the file.
    RichEdit1->setPlainText(notice(helpFileName));
    // Esc has to close the window whatever holds the focus.
    RichEdit1->installEventFilter(this);
    RichEdit1->viewport()->installEventFilter(this);
    inner->addWidget(RichEdit1);

    resize(744, 415);
}

QString TFhelp::notice(const QString &helpFileName)
{
    // The leading spaces set the two lines off to the right in the edit's font.
    return QStringLiteral(" \n") + QString(17, QLatin1Char(' '))
           + QStringLiteral("Nie widzę  w katalogu programu pliku pomocy - ''") + helpFileName
           + QStringLiteral("''.\n\n") + QString(43, QLatin1Char(' '))
           + QStringLiteral("Proszę dostarczyć mi ten plik!");
}

void TFhelp::FormShow()
{
    // This runs on each resize, so these settings and the indents are applied again each time.
    RichEdit1->setAcceptRichText(true);
    RichEdit1->setLineWrapMode(QTextEdit::WidgetWidth);
    RichEdit1->setReadOnly(true);

    // The notice's paragraph gets hanging indents; the right margin stays 0 so the
    // paragraph keeps the full width of the text area.
    QTextCursor cursor = RichEdit1->textCursor();
    QTextBlockFormat indents;
    // Worked: a left margin of 40 with a text indent of -15 puts a paragraph's first line at 25
    // and its wrapped lines at 40.
    indents.setLeftMargin(25 + 15);
    indents.setTextIndent(-15);
    indents.setRightMargin(0);
    cursor.mergeBlockFormat(indents);

    const QString path = platform::shippedFile(FFileName);
    // A missing file keeps the notice. The edit is cleared only once the file is found, so a
    // failed open or read leaves it empty behind the error message.
    if (!QFileInfo::exists(path))
        return;
    RichEdit1->clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        platform::showError(this, QStringLiteral("Nie mogę otworzyć pliku „%1”.").arg(path));
        return;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        platform::showError(this, QStringLiteral("Błąd odczytu pliku „%1”.").arg(path));
        return;
    }
    platform::loadRtf(*RichEdit1->document(), data);
    // The cursor goes back to the start, so each reload shows the guide from its top.
    RichEdit1->moveCursor(QTextCursor::Start);
}

void TFhelp::FormResize()
{
    FormShow();
}

void TFhelp::FormKeyDown(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        close();
    }
}

void TFhelp::keyPressEvent(QKeyEvent *event)
{
    FormKeyDown(event);
    // An Esc that FormKeyDown accepted does not reach QDialog, whose own Esc handling would reject
    // the dialog as well; other keys go on as usual.
    if (!event->isAccepted() || event->key() != Qt::Key_Escape)
        QDialog::keyPressEvent(event);
}

void TFhelp::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    platform::fitOnScreen(this);
}

void TFhelp::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    FormResize();
}

void TFhelp::closeEvent(QCloseEvent *event)
{
    // Closing ends the modal display with OK; nothing is kept.
    if (isVisible())
        done(QDialog::Accepted);
    event->accept();
}

bool TFhelp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            FormKeyDown(key);
            // Returning true keeps the key from reaching the edit or its viewport.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ShowHelp(const QString &helpFileName, QWidget *parent)
{
    // The window lives on the stack, so it is destroyed when execModal returns.
    TFhelp window(helpFileName, parent);
    platform::execModal(&window);
}
