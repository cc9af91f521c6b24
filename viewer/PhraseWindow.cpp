#include "PhraseWindow.h"

#include "Main.h"
#include "Pliki.h"
#include "ViewerUtil.h"

#include "Application.h"

#include <QContextMenuEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QShowEvent>
#include <QWindow>
#include <QVBoxLayout>

TPhraseWindow::TPhraseWindow(int number, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_number(number)
{
    setWindowTitle(number == 1 ? QStringLiteral("Okno I") : QStringLiteral("Okno II"));
    resize(312, 112);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);   // the sizing border
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    lay->addWidget(Panel1);
    auto *pl = new QVBoxLayout(Panel1);
    pl->setContentsMargins(0, 0, 0, 0);
    lblNapis = new QLabel(Panel1);
    lblNapis->setAlignment(Qt::AlignCenter);
    lblNapis->setWordWrap(true);
    lblNapis->setAutoFillBackground(true);
    lblNapis->setContextMenuPolicy(Qt::NoContextMenu);
    pl->addWidget(lblNapis);
    // Until it is first shown the label carries the layout's look, so saving the
    // layout before then keeps what the settings file gave.
    m_labelFont = lblNapis->font();
    if (FMain) {
        const TPanelLook &look = Look();
        m_labelColor = look.Color;
        m_labelFont = look.Font;
        m_labelFontColor = look.FontColor;
    }
    ApplyLook();
    if (FMain)
        FMain->AttachPopup(this);
    for (QObject *o : {static_cast<QObject *>(this), static_cast<QObject *>(Panel1),
                       static_cast<QObject *>(lblNapis)}) {
        o->installEventFilter(this);
        static_cast<QWidget *>(o)->setMouseTracking(true);
    }
}

Qt::Edges TPhraseWindow::EdgesAt(const QPoint &pos) const
{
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
        m_dragEdges = EdgesAt(mapFromGlobal(global));
        // The window system moves and sizes best itself; by hand where it cannot.
        if (QWindow *w = windowHandle()) {
            if (m_dragEdges ? w->startSystemResize(m_dragEdges) : w->startSystemMove())
                return true;
        }
        m_dragging = true;
        m_dragStart = global;
        m_dragGeometry = geometry();
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_dragging) {
            ShowEdgeCursor(mapFromGlobal(global));
            return false;
        }
        const QPoint d = global - m_dragStart;
        QRect g = m_dragGeometry;
        if (!m_dragEdges) {
            g.translate(d);
        } else {
            const int minSide = 20;
            if (m_dragEdges & Qt::LeftEdge)
                g.setLeft(std::min(g.left() + d.x(), g.right() - minSide));
            if (m_dragEdges & Qt::RightEdge)
                g.setRight(std::max(g.right() + d.x(), g.left() + minSide));
            if (m_dragEdges & Qt::TopEdge)
                g.setTop(std::min(g.top() + d.y(), g.bottom() - minSide));
            if (m_dragEdges & Qt::BottomEdge)
                g.setBottom(std::max(g.bottom() + d.y(), g.top() + minSide));
        }
        setGeometry(g);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!m_dragging || me->button() != Qt::LeftButton)
            return false;
        m_dragging = false;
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

const TPanelLook &TPhraseWindow::Look() const
{
    return m_number == 1 ? FMain->pnlOk1 : FMain->pnlOk2;
}

const QString &TPhraseWindow::WindowText() const
{
    return m_number == 1 ? FPliki->WindowText1 : FPliki->WindowText2;
}

void TPhraseWindow::SetLabelColor(platform::TColor c)
{
    m_labelColor = c;
    ApplyLook();
}

void TPhraseWindow::SetLabelFont(const QFont &f, platform::TColor fontColor)
{
    m_labelFont = f;
    m_labelFontColor = fontColor;
    ApplyLook();
}

void TPhraseWindow::ApplyLook()
{
    QPalette pal = lblNapis->palette();
    pal.setColor(QPalette::Window, platform::toQColor(m_labelColor));
    pal.setColor(QPalette::WindowText, platform::toQColor(m_labelFontColor));
    lblNapis->setPalette(pal);
    lblNapis->setFont(m_labelFont);
    QPalette wp = palette();
    wp.setColor(QPalette::Window, platform::toQColor(m_labelColor));
    setPalette(wp);
    setAutoFillBackground(true);
}

void TPhraseWindow::FormShow()
{
    const QString &l = m_number == 1 ? FMain->lblOkno1_Lewa : FMain->lblOkno2_Lewa;
    const QString &t = m_number == 1 ? FMain->lblOkno1_Top : FMain->lblOkno2_Top;
    const QString &w = m_number == 1 ? FMain->lblOkno1_Szer : FMain->lblOkno2_Szer;
    const QString &h = m_number == 1 ? FMain->lblOkno1_Wys : FMain->lblOkno2_Wys;
    setGeometry(viewer::StrToInt(l), viewer::StrToInt(t), viewer::StrToInt(w),
                viewer::StrToInt(h));
    const TPanelLook &look = Look();
    m_labelColor = look.Color;
    m_labelFont = look.Font;
    m_labelFontColor = look.FontColor;
    ApplyLook();
    update();
}

void TPhraseWindow::FormActivate()
{
    if (FPliki)
        lblNapis->setText(WindowText());
}

void TPhraseWindow::Present(const QString &text)
{
    if (text.isEmpty()) {
        hide();
        return;
    }
    show();
    raise();
    activateWindow();
    // Bringing the window to the front counts as its activation: the phrase shown
    // must be the one just presented, also when the window stayed active.
    FormActivate();
}

void TPhraseWindow::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    m_everShown = true;
    if (!e->spontaneous() && FMain)
        platform::guarded([this] { FormShow(); });
}

void TPhraseWindow::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TPhraseWindow::contextMenuEvent(QContextMenuEvent *e)
{
    if (FMain && FMain->PopupMenu1)
        FMain->PopupMenu1->popup(e->globalPos());
}
