#include "ScreenFit.h"

#include "WindowFit.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWidget>
#include <QPointer>
#include <QWindow>

#include <algorithm>

namespace platform {

namespace {

// A frame the window system has not drawn yet is taken to be as wide as a usual
// title bar and border, so a window placed as it is shown still fits whole. A hidden
// window is fitted by its inside; showing it fits it again.
QMargins frameMargins(const QWidget *window)
{
    if (const QWindow *handle = window->windowHandle()) {
        const QMargins known = handle->frameMargins();
        if (!known.isNull())
            return known;
    }
    if (!window->isVisible())
        return {};
    const Qt::WindowFlags flags = window->windowFlags();
    if (flags.testFlag(Qt::FramelessWindowHint) || window->windowType() == Qt::Popup
        || window->windowType() == Qt::ToolTip)
        return {};
    return {4, 30, 4, 4};
}

// Set on the scroll areas of scrollWhenSmall.
const char *const kScrollsWhenSmall = "scrollsWhenSmall";

bool scrollsWhenSmall(const QWidget *window)
{
    const auto areas = window->findChildren<QScrollArea *>();
    return std::any_of(areas.begin(), areas.end(),
                       [](const QScrollArea *a) { return a->property(kScrollsWhenSmall).toBool(); });
}

QScreen *screenOf(const QWidget *window, const QRect &frame)
{
    if (QScreen *s = QGuiApplication::screenAt(frame.center()))
        return s;
    if (QScreen *s = window->screen())
        return s;
    return QGuiApplication::primaryScreen();
}

class FitWhenShown : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && o->isWidgetType()) {
            auto *w = static_cast<QWidget *>(o);
            const Qt::WindowType type = w->windowType();
            if (w->isWindow() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen
                && type != Qt::Desktop)
                fitOnScreen(w);
        }
        return false;
    }
};

} // namespace

void fitEveryWindowWhenShown()
{
    static QPointer<FitWhenShown> filter;
    if (filter || !qApp)
        return;
    filter = new FitWhenShown(qApp);
    qApp->installEventFilter(filter);
}

bool fitOnScreen(QWidget *window)
{
    if (!window || !window->isWindow())
        return false;
    const QMargins m = frameMargins(window);
    const QRect frame(window->pos(), window->size().grownBy(m));
    const QScreen *screen = screenOf(window, frame);
    if (!screen)
        return false;
    const QSize smallest = window->minimumSize().expandedTo(window->minimumSizeHint()).grownBy(m);
    const QRect area = screen->availableGeometry();
    QRect fitted = fitFrame(frame, area, smallest);
    // A window cut on one side scrolls on that side: its scroll bar takes room from
    // the other side, which it gets back where the screen has it.
    if (fitted.size() != frame.size() && scrollsWhenSmall(window)) {
        const int bar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window);
        QRect roomier = frame;
        if (fitted.height() < frame.height())
            roomier.setWidth(frame.width() + bar);
        if (fitted.width() < frame.width())
            roomier.setHeight(frame.height() + bar);
        fitted = fitFrame(roomier, area, smallest);
    }
    if (fitted == frame)
        return false;
    window->resize(fitted.size().shrunkBy(m));
    window->move(fitted.topLeft());
    return true;
}

QScrollArea *scrollWhenSmall(QWidget *content, const QSize &minimum)
{
    auto *area = new QScrollArea;
    area->setObjectName(content->objectName().isEmpty() ? QStringLiteral("przewijanie")
                                                        : content->objectName() + QStringLiteral("_przewijanie"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Only the controls inside take the keyboard; the area follows the focus.
    area->setFocusPolicy(Qt::NoFocus);
    area->setProperty(kScrollsWhenSmall, true);
    area->setContextMenuPolicy(Qt::NoContextMenu);
    area->viewport()->setContextMenuPolicy(Qt::NoContextMenu);
    area->viewport()->setAutoFillBackground(false);
    content->setMinimumSize(minimum);
    area->setWidget(content);
    return area;
}

QSize childrenReach(const QWidget *panel, int margin)
{
    QSize reach;
    for (const QWidget *c : panel->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        const QRect g = c->geometry();
        reach = reach.expandedTo(QSize(g.x() + g.width(), g.y() + g.height()));
    }
    return reach.grownBy({0, 0, margin, margin});
}

} // namespace platform
