#include "Fonts.h"

#include "Dialogs.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>
#include <cmath>
#include <vector>

namespace platform {

namespace {

struct Classic {
    const char16_t *name;
    QStringList standIns;   // first installed one wins
};

// The Liberation faces share the widths of the classic ones; the others only keep
// text readable where they are missing.
const std::vector<Classic> &classics()
{
    static const std::vector<Classic> list = {
        {u"Arial", {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")}},
        {u"MS Sans Serif", {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")}},
        {u"Times New Roman", {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")}},
        {u"Courier New", {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")}},
    };
    return list;
}

const Classic *classicOf(const QString &family)
{
    for (const Classic &c : classics())
        if (family.compare(QString::fromUtf16(c.name), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

int pointsOf(const QFont &f)
{
    if (f.pointSize() > 0)
        return f.pointSize();
    if (f.pixelSize() > 0)
        return static_cast<int>(std::lround(f.pixelSize() * 72.0 / 96.0));
    return QFontInfo(f).pointSize();
}

bool sameFace(const QFont &a, const QFont &b)
{
    return a.family() == b.family() && a.pointSize() == b.pointSize() && a.bold() == b.bold()
           && a.italic() == b.italic() && a.underline() == b.underline()
           && a.strikeOut() == b.strikeOut();
}

} // namespace

QString installedFamily(const QString &family)
{
    if (const Classic *c = classicOf(family))
        for (const QString &s : c->standIns)
            if (QFontDatabase::hasFamily(s))
                return s;
    return family;
}

void mapClassicFonts()
{
    for (const Classic &c : classics()) {
        const QString name = QString::fromUtf16(c.name);
        const QString installed = installedFamily(name);
        QFont::removeSubstitutions(name);
        if (installed != name)
            QFont::insertSubstitution(name, installed);
    }
}

std::optional<QFont> chooseFontKeepingName(QWidget *parent, const QFont &current)
{
    QFont offered(installedFamily(current.family()));
    offered.setPointSize(pointsOf(current));
    offered.setBold(current.bold());
    offered.setItalic(current.italic());
    offered.setUnderline(current.underline());
    offered.setStrikeOut(current.strikeOut());
    // The dialog picks a style by name. Without one it names the style by the weight
    // in the program's language ("Pogrubiony"), which no face calls its style, and it
    // falls back to the first style of the list.
    const QString family = offered.family();
    for (const QString &style : QFontDatabase::styles(family))
        if (QFontDatabase::bold(family, style) == current.bold()
            && QFontDatabase::italic(family, style) == current.italic()) {
            offered.setStyleName(style);
            break;
        }
    const auto chosen = dialogs().chooseFont(parent, offered);
    if (!chosen)
        return std::nullopt;
    if (sameFace(*chosen, offered))
        return current;
    QFont f = *chosen;
    if (f.family() == offered.family())
        f.setFamily(current.family());
    return f;
}

} // namespace platform
