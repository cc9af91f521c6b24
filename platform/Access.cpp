/*
 * Accessibility helpers shared by every window. Colour contrast uses the sRGB relative-luminance
 * formula. Accessible names come from tooltips and labels. Alerts go both to Qt's accessibility
 * layer and to an optional in-process recorder. The keyboard-only focus frame is built from two
 * objects. A keeper, owned by the application, filters every event: a key press switches keyboard
 * mode on, a mouse press switches it off, and it also follows focus changes. A ring widget sits
 * beside the framed control in the same parent, watches that control's geometry and paints a
 * 2-pixel border in the colour that contrasts best with what is around it.
 */
#include "Access.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <cmath>

namespace platform {

double relativeLuminance(const QColor &c)
{
    // Undoes the sRGB gamma of one channel in 0..1: the low linear segment divides by 12.92, the
    // rest follows the 2.4 power curve, so 128/255 (about 0.502) becomes about 0.216.
    auto channel = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = c.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF())
           + 0.0722 * channel(rgb.blueF());
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    // The lighter luminance goes on top, so the ratio is never below 1, and the 0.05 offset keeps
    // black finite: white on black is 1.05 / 0.05 = 21, mid grey 128 gives about 3.95 against
    // white and 5.32 against black.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor frameColourAgainst(const QList<QColor> &surroundings)
{
    // Black or white suits any single colour (at least 4.58:1); the mid tones serve
    // a frame that touches a dark and a light colour at once.
    static const QColor candidates[] = {Qt::black, Qt::white, QColor(0, 0, 160),
                                        QColor(255, 255, 0), QColor(200, 0, 120),
                                        QColor(128, 128, 128)};
    QColor best = Qt::black;
    double bestWorst = -1;
    for (const QColor &c : candidates) {
        // Starts at 21, the highest ratio there is, so an empty list scores every candidate 21 and
        // black, listed first, is returned.
        double worst = 21;
        for (const QColor &s : surroundings)
            worst = std::min(worst, contrastRatio(c, s));
        // Each candidate is scored by its weakest contrast against any surrounding colour; strict
        // comparison keeps the earlier candidate on a tie.
        if (worst > bestWorst) {
            bestWorst = worst;
            best = c;
        }
    }
    return best;
}

void nameByHint(QAbstractButton *button)
{
    // Only a button with no accessible name yet takes its tooltip, so a name set elsewhere is
    // never overwritten.
    if (button && button->accessibleName().isEmpty())
        button->setAccessibleName(button->toolTip());
}

void nameByLabel(QLabel *label, QWidget *field)
{
    if (!label || !field)
        return;
    // Making the field the label's buddy lets the label's shortcut move focus to the field.
    label->setBuddy(field);
    if (field->accessibleName().isEmpty()) {
        QString text = label->text().trimmed();
        // One trailing colon is dropped, so a label "Nazwa:" names its field "Nazwa"; a name the
        // field already has is kept.
        if (text.endsWith(QLatin1Char(':')))
            text.chop(1);
        field->setAccessibleName(text);
    }
}

namespace {
std::function<void(QAccessibleEvent *)> g_recorder;
}

bool accessListening() { return g_recorder || QAccessible::isActive(); }
void setAccessRecorder(std::function<void(QAccessibleEvent *)> recorder) { g_recorder = std::move(recorder); }

void tellAccess(QAccessibleEvent *event)
{
    if (g_recorder)
        g_recorder(event);
    QAccessible::updateAccessibility(event);
}

void announce(QWidget *w, const QString &text)
{
    if (!w)
        return;
    if (w->accessibleName() != text)
        w->setAccessibleName(text);
    if (w->accessibleDescription() != text)
        w->setAccessibleDescription(text);
    if (accessListening()) {
        QAccessibleEvent alert(w, QAccessible::Alert);
        tellAccess(&alert);
    }
}

namespace {

constexpr int kRing = 2;

QColor backgroundOf(const QWidget *w)
{
    // The first widget up the chain that paints its own background, or the window itself, gives
    // the colour seen behind the frame; with none, the application's window colour is used.
    for (; w; w = w->parentWidget())
        if (w->autoFillBackground() || w->isWindow())
            return w->palette().color(w->backgroundRole());
    return QApplication::palette().color(QPalette::Window);
}

// The frame is a focus frame to assistive technology, which leaves it out of the
// window's controls. It follows its control by hand: around it where the parent has
// room, else just inside its edge.
class TFocusRing : public QFocusFrame {
public:
    explicit TFocusRing(QWidget *parent) : QFocusFrame(parent)
    {
        // Mouse clicks pass through the frame to the controls beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("qt_focus_ring"));
    }

    void Follow(QWidget *target)
    {
        if (FTarget == target) {
            Place();
            return;
        }
        // FTarget is a QPointer, so a destroyed target reads as null here and no filter is removed
        // from a dead widget.
        if (FTarget)
            FTarget->removeEventFilter(this);
        FTarget = target;
        if (FTarget)
            FTarget->installEventFilter(this);
        Place();
    }

    QWidget *Target() const { return FTarget; }

    void Place()
    {
        QWidget *p = parentWidget();
        // The frame shares its target's parent, so the target's geometry is already in the frame's
        // coordinates; a target that is gone, hidden or under another parent hides the frame.
        if (!FTarget || !p || !FTarget->isVisible() || FTarget->parentWidget() != p) {
            hide();
            return;
        }
        const QRect g = FTarget->geometry();
        const QRect outer = g.adjusted(-kRing, -kRing, kRing, kRing);
        // A control at (0, 10) of size 50x20 widens to (-2, 8) of size 54x24, which leaves its
        // parent's rectangle, so the frame is drawn over the control's own rectangle instead.
        FInside = !p->rect().contains(outer);
        setGeometry(FInside ? g : outer);
        raise();
        show();
        update();
    }

    QColor Colour() const
    {
        QList<QColor> around{backgroundOf(parentWidget())};
        // A frame drawn inside also lies over the control's background and base colours, so both
        // join the colours it must stand out from.
        if (FInside && FTarget) {
            around << FTarget->palette().color(FTarget->backgroundRole())
                   << FTarget->palette().color(QPalette::Base);
        }
        return frameColourAgainst(around);
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // Only the target's moves, resizes, showing, hiding and palette changes re-place the
        // frame; returning false lets every event reach the target unchanged.
        if (o == FTarget) {
            switch (e->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::PaletteChange:
                Place();
                break;
            default:
                break;
            }
        }
        return false;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QColor c = Colour();
        const QRect r = rect();
        p.fillRect(QRect(0, 0, r.width(), kRing), c);
        p.fillRect(QRect(0, r.height() - kRing, r.width(), kRing), c);
        p.fillRect(QRect(0, 0, kRing, r.height()), c);
        p.fillRect(QRect(r.width() - kRing, 0, kRing, r.height()), c);
    }

private:
    QPointer<QWidget> FTarget;
    bool FInside = false;
};

// The control that stands for the focused one: a spin box for its field, a grid or
// text box for its in-place editor or page.
QWidget *framedControl(QWidget *w)
{
    // Climbs from the focused widget while it is the inner part of a bigger control, stopping at a
    // window or a widget with no parent.
    while (w && !w->isWindow()) {
        QWidget *p = w->parentWidget();
        if (!p)
            break;
        if (qobject_cast<QAbstractSpinBox *>(p) || qobject_cast<QComboBox *>(p)) {
            w = p;
            continue;
        }
        // A scroll area's viewport, the page of a text box or grid, is framed as the whole scroll
        // area.
        if (auto *area = qobject_cast<QAbstractScrollArea *>(p->parentWidget());
            area && area->viewport() == p) {
            w = area;
            continue;
        }
        break;
    }
    return w;
}

// Shows the frame while the keyboard is in use: a Tab or any key shows it, a mouse
// press hides it, so the look of the windows under the mouse stays as designed.
class TFocusFrameKeeper : public QObject {
public:
    explicit TFocusFrameKeeper(QObject *parent) : QObject(parent)
    {
        connect(qApp, &QApplication::focusChanged, this,
                [this](QWidget *, QWidget *now) { Update(now); });
        qApp->installEventFilter(this);
    }

    QWidget *Ring() const { return FRing && FRing->isVisible() ? FRing.data() : nullptr; }

    void Update(QWidget *now)
    {
        QWidget *target = FKeyboard ? framedControl(now) : nullptr;
        // Windows, menus, menu bars and parentless widgets get no frame, since the ring needs a
        // parent to sit in beside the control.
        if (target && (target->isWindow() || qobject_cast<QMenu *>(target)
                       || qobject_cast<QMenuBar *>(target) || !target->parentWidget()))
            target = nullptr;
        if (!target) {
            if (FRing) {
                FRing->Follow(nullptr);
                FRing->hide();
            }
            return;
        }
        // The ring must be a child of the target's parent; when focus moves under another parent
        // the old ring is destroyed (deleting null does nothing) and a new one is made there.
        if (!FRing || FRing->parentWidget() != target->parentWidget()) {
            delete FRing.data();
            FRing = new TFocusRing(target->parentWidget());
        }
        FRing->Follow(target);
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
            if (!FKeyboard) {
                FKeyboard = true;
                // Queued, so Update runs after the key event has been delivered and any focus
                // change it caused has happened.
                QMetaObject::invokeMethod(this, [this] { Update(QApplication::focusWidget()); },
                                          Qt::QueuedConnection);
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // A click leaves keyboard mode and hides the frame at once; later clicks change
            // nothing.
            if (FKeyboard) {
                FKeyboard = false;
                Update(nullptr);
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    QPointer<TFocusRing> FRing;
    bool FKeyboard = false;
};

QPointer<TFocusFrameKeeper> g_keeper;

} // namespace

void installFocusFrame()
{
    // Does nothing without an application object or when a keeper already exists.
    if (g_keeper || !qApp)
        return;
    g_keeper = new TFocusFrameKeeper(qApp);
}

QWidget *focusFrame()
{
    return g_keeper ? g_keeper->Ring() : nullptr;
}

} // namespace platform
