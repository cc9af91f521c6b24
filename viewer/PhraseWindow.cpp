#include "PhraseWindow.h"

#include "NumberText.h"
#include "ViewerCore.h"
#include "WindowLayout.h"

#include "Access.h"
#include "Application.h"
#include "ScreenFit.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QShowEvent>
#include <QWindow>
#include <QVBoxLayout>

TPhraseWindow::TPhraseWindow(int number, const PhraseWindowLayout &layout,
                             const viewer::ViewerCore &core, const QString &labelName)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      FNumber(number), FLayout(layout), FCore(core)
{
    setWindowTitle(number == 1 ? QStringLiteral("Okno I") : QStringLiteral("Okno II"));
    // A phrase appears in front but leaves the keyboard where the user is: a key
    // pressed while it shows still reaches the window the user works in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(312, 112);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);   // the sizing border
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    lay->addWidget(Panel1);
    auto *pl = new QVBoxLayout(Panel1);
    pl->setContentsMargins(0, 0, 0, 0);
    lblNapis = new QLabel(Panel1);
    lblNapis->setObjectName(labelName);
    lblNapis->setAlignment(Qt::AlignCenter);
    lblNapis->setWordWrap(true);
    lblNapis->setAutoFillBackground(true);
    lblNapis->setContextMenuPolicy(Qt::NoContextMenu);
    pl->addWidget(lblNapis);
    // Until it is first shown the label carries the layout's look, so saving the
    // layout before then keeps what the settings file gave.
    TakeLayoutLook();
    // The filter sits on all three widgets because a press can land on any of them. Mouse tracking
    // lets moves with no button pressed reach the filter, so the edge cursor follows the pointer.
    for (QObject *o : {static_cast<QObject *>(this), static_cast<QObject *>(Panel1),
                       static_cast<QObject *>(lblNapis)}) {
        o->installEventFilter(this);
        static_cast<QWidget *>(o)->setMouseTracking(true);
    }
}

Qt::Edges TPhraseWindow::EdgesAt(const QPoint &pos) const
{
    // Example with this 6-pixel band on a 312 by 112 window: the point (308, 2) is at or past x
    // 306 and above y 6, so it gives the right and top edges, a corner.
    const int m = 6;
    Qt::Edges edges;
    if (pos.x() < m)
        edges |= Qt::LeftEdge;
    if (pos.x() >= width() - m)
        edges |= Qt::RightEdge;
    if (pos.y() < m)
        edges |= Qt::TopEdge;
    if (pos.y() >= height() - m)
        edges |= Qt::BottomEdge;
    return edges;
}

void TPhraseWindow::ShowEdgeCursor(const QPoint &pos)
{
    const Qt::Edges edges = EdgesAt(pos);
    const bool left = edges & Qt::LeftEdge, right = edges & Qt::RightEdge,
               top = edges & Qt::TopEdge, bottom = edges & Qt::BottomEdge;
    Qt::CursorShape shape = Qt::ArrowCursor;
    // Corners take the diagonal cursors: top left and bottom right one way, top right and bottom
    // left the other.
    if ((left && top) || (right && bottom))
        shape = Qt::SizeFDiagCursor;
    else if ((right && top) || (left && bottom))
        shape = Qt::SizeBDiagCursor;
    else if (left || right)
        shape = Qt::SizeHorCursor;
    else if (top || bottom)
        shape = Qt::SizeVerCursor;
    setCursor(shape);
}

bool TPhraseWindow::DragMouse(QEvent *e)
{
    auto *me = static_cast<QMouseEvent *>(e);
    const QPoint global = me->globalPosition().toPoint();
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        if (me->button() != Qt::LeftButton)
            return false;
        // The global point is mapped into this window, so the edges are the window's own whichever
        // of the three widgets took the event.
        FDragEdges = EdgesAt(mapFromGlobal(global));
        // The window system moves and sizes best itself; by hand where it cannot.
        if (QWindow *w = windowHandle()) {
            // With edges under the pointer the press sizes the window; otherwise it moves it. When
            // the window system takes over, the manual drag below never starts.
            if (FDragEdges ? w->startSystemResize(FDragEdges) : w->startSystemMove())
                return true;
        }
        FDragging = true;
        FDragStart = global;
        FDragGeometry = geometry();
        return true;
    }
    case QEvent::MouseMove: {
        if (!FDragging) {
            ShowEdgeCursor(mapFromGlobal(global));
            return false;
        }
        const QPoint d = global - FDragStart;
        QRect g = FDragGeometry;
        if (!FDragEdges) {
            g.translate(d);
        } else {
            const int minSide = 20;
            if (FDragEdges & Qt::LeftEdge)
                g.setLeft(std::min(g.left() + d.x(), g.right() - minSide));
            if (FDragEdges & Qt::RightEdge)
                g.setRight(std::max(g.right() + d.x(), g.left() + minSide));
            if (FDragEdges & Qt::TopEdge)
                g.setTop(std::min(g.top() + d.y(), g.bottom() - minSide));
            if (FDragEdges & Qt::BottomEdge)
                g.setBottom(std::max(g.bottom() + d.y(), g.top() + minSide));
        }
        setGeometry(g);
        return true;
    }
    case QEvent::MouseButtonRelease:
        // Only a manual drag ends here; a release after a system move or resize is passed on.
        if (!FDragging || me->button() != Qt::LeftButton)
            return false;
        FDragging = false;
        return true;
    default:
        return false;
    }
}

bool TPhraseWindow::eventFilter(QObject *o, QEvent *e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        return DragMouse(e);
    default:
        break;
    }
    return QWidget::eventFilter(o, e);
}

void TPhraseWindow::TakeLayoutLook()
{
    // The look is taken from the layout, so colours or fonts set by SetLabelColor or SetLabelFont
    // give way to the layout's on the next FormShow.
    FLabelColor = FLayout.Look.Color;
    FLabelFont = FLayout.Look.Font;
    FLabelFontColor = FLayout.Look.FontColor;
    ApplyLook();
}

void TPhraseWindow::SetLabelColor(platform::TColor c)
{
    FLabelColor = c;
    ApplyLook();
}

void TPhraseWindow::SetLabelFont(const QFont &f, platform::TColor fontColor)
{
    FLabelFont = f;
    FLabelFontColor = fontColor;
    ApplyLook();
}

void TPhraseWindow::ApplyLook()
{
    QPalette pal = lblNapis->palette();
    pal.setColor(QPalette::Window, platform::toQColor(FLabelColor));
    pal.setColor(QPalette::WindowText, platform::toQColor(FLabelFontColor));
    lblNapis->setPalette(pal);
    lblNapis->setFont(FLabelFont);
    // The window's own background takes the label's colour too, so the 2-pixel border around the
    // panel matches the label.
    QPalette wp = palette();
    wp.setColor(QPalette::Window, platform::toQColor(FLabelColor));
    setPalette(wp);
    setAutoFillBackground(true);
}

void TPhraseWindow::FormShow()
{
    const PhraseWindowLayout &l = FLayout;
    setGeometry(viewer::StrToInt(l.Lewa), viewer::StrToInt(l.Top), viewer::StrToInt(l.Szer),
                viewer::StrToInt(l.Wys));
    platform::fitOnScreen(this);
    TakeLayoutLook();
    update();
}

void TPhraseWindow::FormActivate()
{
    // The text comes from the core for this window's number, not from the text given to Present;
    // that text only decides between showing and hiding.
    lblNapis->setText(FCore.WindowText(FNumber));
    platform::announce(lblNapis, lblNapis->text());
}

void TPhraseWindow::Present(const QString &text)
{
    if (text.isEmpty()) {
        hide();
        return;
    }
    show();
    raise();
    // Being brought to the front stands for its activation: the phrase shown is the
    // one just presented, also when the window stayed in front. It is said at once.
    FormActivate();
}

void TPhraseWindow::ShowAgain()
{
    FShowingAgain = true;
    show();
    FShowingAgain = false;
}

void TPhraseWindow::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    FEverShown = true;
    // Spontaneous shows and those inside ShowAgain keep the window as it was left. Any other show
    // runs FormShow and so resets place, size and look.
    if (!e->spontaneous() && !FShowingAgain)
        platform::guarded([this] { FormShow(); });
}

void TPhraseWindow::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    // Activating the window, for example by clicking it, reads the core's text again and announces
    // it.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}
