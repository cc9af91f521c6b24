#pragma once
// Walks a window as assistive technology sees it (Qt's accessibility interfaces) and
// lists its focusable controls with their names, and any text that is only an
// internal object name.
#include <QAccessible>
#include <QRegularExpression>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <map>

namespace axs {

struct Control {
    QString object;   // the control's object name (or its class when unnamed)
    QString name;     // its accessible name
};

inline QString idOf(QAccessibleInterface *iface)
{
    QObject *o = iface->object();
    if (!o)
        return QStringLiteral("?");
    return o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className())
                                     : o->objectName();
}

inline void walk(QAccessibleInterface *iface, const std::function<void(QAccessibleInterface *)> &visit,
                 int depth = 0)
{
    if (!iface || !iface->isValid() || depth > 40)
        return;
    visit(iface);
    // A table's cells are its data, checked by the grid's own tests.
    if (iface->role() == QAccessible::Table)
        return;
    for (int i = 0; i < iface->childCount(); ++i)
        walk(iface->child(i), visit, depth + 1);
}

// A name that says something: a letter in it, and not just the control's own object name.
inline bool saysSomething(const QString &name, const QString &object)
{
    return name.contains(QRegularExpression(QStringLiteral("\\p{L}"))) && name != object;
}

// The focusable controls on screen in a window (controls of hidden panels are left
// out: show the panels first).
inline std::vector<Control> focusableControls(QWidget *window)
{
    std::vector<Control> out;
    walk(QAccessible::queryAccessibleInterface(window), [&](QAccessibleInterface *i) {
        const QAccessible::State s = i->state();
        if (!s.focusable || s.invisible || !i->object() || !i->object()->isWidgetType())
            return;
        if (static_cast<QWidget *>(i->object())->isWindow())
            return;
        out.push_back({idOf(i), i->text(QAccessible::Name)});
    });
    return out;
}

inline std::vector<Control> namelessControls(QWidget *window)
{
    std::vector<Control> out;
    for (const Control &c : focusableControls(window))
        if (!saysSomething(c.name, c.object))
            out.push_back(c);
    return out;
}

// Names and descriptions anywhere in the window's tree (menus included) that are an
// internal object name of the program, such as "mnuAutoPokaz".
inline QStringList internalNames(QWidget *window)
{
    static const QRegularExpression internal(
        QStringLiteral("^(mnu|pup|Bit|bit|btn|lbl|ed|chk|Check|pnl|Static|Label|Memo|memo|Spin)[A-Za-z0-9_]+$"));
    QStringList out;
    walk(QAccessible::queryAccessibleInterface(window), [&](QAccessibleInterface *i) {
        for (QAccessible::Text t : {QAccessible::Name, QAccessible::Description}) {
            const QString s = i->text(t).trimmed();
            if (internal.match(s).hasMatch())
                out << idOf(i) + QStringLiteral(": ") + s;
        }
    });
    return out;
}

inline std::string describe(const std::vector<Control> &controls)
{
    std::string s;
    for (const Control &c : controls)
        s += c.object.toStdString() + " [" + c.name.toStdString() + "]\n";
    return s;
}

} // namespace axs
