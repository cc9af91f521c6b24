// Every label and button caption of both programs and of both shared dialogs is drawn
// whole and clear of the controls beside it, with the fonts the set-up script installs.
#include "Edycja.h"
#include "Fonts.h"
#include "ProgramFolder.h"
#include "ScriptedDialogs.h"
#include "Viewer.h"
#include "asfind.h"
#include "help.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The width and height a caption needs to be drawn whole; an empty size for a widget
// without a caption.
QSize captionNeeds(const QWidget *w)
{
    const QFontMetrics fm = w->fontMetrics();
    if (auto *l = qobject_cast<const QLabel *>(w)) {
        if (l->text().isEmpty() || l->wordWrap())
            return {};
        return l->sizeHint();
    }
    if (qobject_cast<const QCheckBox *>(w) || qobject_cast<const QRadioButton *>(w)) {
        if (static_cast<const QAbstractButton *>(w)->text().isEmpty())
            return {};
        return {w->sizeHint().width(), fm.height()};
    }
    if (auto *b = qobject_cast<const QAbstractButton *>(w)) {
        if (b->text().isEmpty())
            return {};
        const int margin = w->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, w);
        const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
        return {fm.horizontalAdvance(b->text()) + icon + 2 * margin, fm.height()};
    }
    if (auto *g = qobject_cast<const QGroupBox *>(w)) {
        if (g->title().isEmpty())
            return {};
        return {fm.horizontalAdvance(g->title()) + 16, fm.height()};
    }
    return {};
}

// One line per caption that is cut or that runs into another control.
QStringList captionFaults(QWidget *window)
{
    QStringList faults;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        const QSize need = captionNeeds(w);
        if (need.isEmpty() || !w->isVisibleTo(window))
            continue;
        const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                        : w->objectName();
        const QString text = w->property("text").isValid() ? w->property("text").toString()
                                                           : w->property("title").toString();
        if (need.width() > w->width() || need.height() > w->height())
            faults << QStringLiteral("%1 \"%2\" is cut: needs %3x%4, has %5x%6")
                          .arg(name, text)
                          .arg(need.width())
                          .arg(need.height())
                          .arg(w->width())
                          .arg(w->height());
        // Where the caption is drawn: a button or a group box draws it inside its own
        // frame, a label or a check box from its left edge on.
        const bool ownFrame = qobject_cast<QPushButton *>(w) || qobject_cast<QToolButton *>(w)
                              || qobject_cast<QGroupBox *>(w);
        const QRect drawn = ownFrame ? w->geometry() : QRect(w->pos(), QSize(need.width(), w->height()));
        for (QWidget *o : w->parentWidget()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (o == w || !o->isVisibleTo(window) || !drawn.intersects(o->geometry()))
                continue;
            // A group box holds the controls placed inside its frame.
            if (qobject_cast<QGroupBox *>(w) && w->geometry().contains(o->geometry()))
                continue;
            if (qobject_cast<QGroupBox *>(o) && o->geometry().contains(drawn))
                continue;
            faults << QStringLiteral("%1 \"%2\" runs into %3").arg(name, text, o->objectName().isEmpty()
                                                                         ? QString::fromLatin1(o->metaObject()->className())
                                                                         : o->objectName());
        }
    }
    return faults;
}

class CaptionTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::shared_ptr<ScriptedDialogs> dlg;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        platform::setProgramFolder(dir.path());
        dlg = ScriptedDialogs::install();
        // As the application object does at start.
        platform::mapClassicFonts();
        for (const char *f : {"Liberation Sans", "Liberation Serif", "Liberation Mono"})
            ASSERT_TRUE(QFontDatabase::hasFamily(QString::fromUtf8(f)))
                << f << ": scripts/setup.sh installs fonts-liberation2";
    }
    void TearDown() override { ScriptedDialogs::uninstall(); }

    static void expectClear(QWidget *window, int atLeast)
    {
        window->show();
        QCoreApplication::processEvents();
        int captions = 0;
        for (QWidget *w : window->findChildren<QWidget *>())
            if (!captionNeeds(w).isEmpty() && w->isVisibleTo(window))
                ++captions;
        EXPECT_GE(captions, atLeast) << "captions checked";
        const QStringList faults = captionFaults(window);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    }
};

} // namespace

TEST_F(CaptionTest, ViewerWindows)
{
    createViewerWindows();
    FMain->show();
    FMain->BitAutoraClick();   // the lesson-data panel is hidden at start
    for (QWidget *w : {static_cast<QWidget *>(FMain), static_cast<QWidget *>(FPliki),
                       static_cast<QWidget *>(FObraz), static_cast<QWidget *>(Form1),
                       static_cast<QWidget *>(Form2)}) {
        SCOPED_TRACE(w->objectName().toStdString());
        expectClear(w, w == FMain ? 11 : 0);
    }
    destroyViewerWindows();
}

TEST_F(CaptionTest, EditorWindow)
{
    TFEdycja w;
    expectClear(&w, 20);
}

TEST_F(CaptionTest, FindDialog)
{
    QWidget owner;
    Tfinddlg d(&owner);
    expectClear(&d, 7);
    // The label shows its whole text, colon included.
    EXPECT_GE(d.Label1->width(), d.Label1->sizeHint().width());
}

TEST_F(CaptionTest, HelpWindow)
{
    TFhelp h(QStringLiteral("Orlik.rtf"));
    expectClear(&h, 0);
}
