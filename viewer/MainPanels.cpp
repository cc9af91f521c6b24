/*
 * Builds the main window's widgets: a central widget whose vertical layout stacks the stretching
 * Panel1 above two fixed-height frames, the lesson-data panel and the bottom panel. Their controls
 * sit at absolute pixel positions rather than in layouts. It then builds the menu bar and a pop-up
 * menu that the main window shares with the windows passed to AttachPopup. Every menu action and
 * panel button calls its TFMain handler through a member pointer wrapped in platform::guarded.
 * Shortcut contexts decide which of two actions with the same key fires. BuildPanels must run
 * before any code that uses these control pointers, and BuildMenus before AttachPopup, which reads
 * the pup actions.
 */
#include "Main.h"
// The main window's controls: the two panels, the main menu and the pop-up menu.

#include "Access.h"
#include "Application.h"
#include "Colors.h"
#include "PhraseCipher.h"
#include "ScreenFit.h"
#include "TextCodec.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The password field masks with "x".
class XMaskStyle : public QProxyStyle {
public:
    // Only the password-character hint is changed; every other hint goes to the base style. The
    // style is set on edHaslo alone, so no other widget is affected.
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return 'x';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};


// Glyphs of the picture buttons.
QIcon buttonIcon(const QString &kind)
{
    // The 20 by 20 size matches the icon size the bottom-panel buttons set. The transparent fill
    // lets the button face show around the glyph.
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 128));
    // Draws a triangle 7 px wide spanning y 4 to 16, with its point at x+7 when right is true and
    // at x otherwise. For example, tri(7, false) covers x 7 to 14 and points left.
    auto tri = [&p](int x, bool right) {
        QPolygon poly;
        if (right)
            poly << QPoint(x, 4) << QPoint(x + 7, 10) << QPoint(x, 16);
        else
            poly << QPoint(x + 7, 4) << QPoint(x, 10) << QPoint(x + 7, 16);
        p.drawPolygon(poly);
    };
    // In "first", a 2 px bar at x 4 is followed by two overlapping left triangles covering x 7 to
    // 14 and 12 to 19. "last" mirrors this, with triangles at 2 to 9 and 7 to 14 and a bar at x
    // 14.
    if (kind == QLatin1String("first")) {
        p.drawRect(4, 4, 2, 12);
        tri(7, false);
        tri(12, false);
    } else if (kind == QLatin1String("prev")) {
        tri(6, false);
    } else if (kind == QLatin1String("next")) {
        tri(7, true);
    } else if (kind == QLatin1String("last")) {
        tri(2, true);
        tri(7, true);
        p.drawRect(14, 4, 2, 12);
    } else if (kind == QLatin1String("auto")) {
        p.setBrush(QColor(0, 128, 0));
        QPolygon poly;
        poly << QPoint(5, 3) << QPoint(16, 10) << QPoint(5, 17);
        p.drawPolygon(poly);
    } else if (kind == QLatin1String("stop")) {
        p.setBrush(QColor(170, 0, 0));
        p.drawRect(5, 5, 10, 10);
    } else {   // the lesson-data panel
        p.setBrush(QColor(128, 0, 0));
        p.drawEllipse(QPoint(10, 6), 3, 3);
        p.drawRoundedRect(6, 10, 8, 7, 2, 2);
    }
    return QIcon(pm);
}


} // namespace

void TFMain::BuildPanels()
{
    // Zero margins and spacing keep Panel1 and the two panels flush against each other.
    auto *central = new QWidget(this);
    auto *lay = new QVBoxLayout(central);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    Panel1 = new QWidget(central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // With NoContextMenu, a right click here is passed up to the parent, so it reaches the main
    // window's CustomContextMenu handler set below.
    Panel1->setContextMenuPolicy(Qt::NoContextMenu);
    // Stretch factor 1 gives Panel1 all the spare height, because both panels below have a fixed
    // 41 px height.
    lay->addWidget(Panel1, 1);

    // The panels' designed places fit the designed narrow 8-point face; a condensed
    // face keeps the labels clear of the controls placed after them.
    QFont panelFont(QStringLiteral("MS Sans Serif"));
    // A pixel size, not a point size, keeps the text in step with the controls, whose places are
    // also given in pixels.
    panelFont.setPixelSize(11);
    panelFont.setBold(true);
    panelFont.setStretch(QFont::SemiCondensed);

    // The author panel is added to the layout first, so it sits above the bottom panel.
    BuildAuthorPanel(central, panelFont);
    BuildBottomPanel(central, panelFont);

    // On a screen narrower than the panels' designed width their right-hand controls
    // (the volume bar, the password) stay reachable by a scroll bar.
    const int panelsWidth = std::max(platform::childrenReach(pnlDolny, 8).width(),
                                     platform::childrenReach(pnlAutor, 8).width());
    central->setObjectName(QStringLiteral("Plansza"));
    // panelsWidth is the wider of the two panels' child extents, so the panel whose right-hand
    // control reaches farthest sets the width below which scrolling starts.
    setCentralWidget(platform::scrollWhenSmall(central, QSize(panelsWidth, 0)));
    central->setContextMenuPolicy(Qt::NoContextMenu);
    // p arrives in main-window coordinates and is mapped to global ones for popup.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(mapToGlobal(p)); });
}

namespace {

// The label is raised by 2 px, so a caller passing y 12 gets a label top at 10. This lines the
// text up with fields placed at y 8. adjustSize fits the label to its text because no layout sizes
// it. The name is optional, since static captions are never looked up.
QLabel *panelLabel(QWidget *parent, int x, int y, const QString &text, const char *name = nullptr)
{
    auto *l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QLatin1String(name));
    l->move(x, y - 2);
    l->adjustSize();
    return l;
}

// Unlike panelLabel, this uses y as given, and a name is required.
QCheckBox *panelCheck(QWidget *parent, int x, int y, const QString &text, const char *name)
{
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1String(name));
    c->move(x, y);
    c->adjustSize();
    return c;
}

} // namespace

void TFMain::BuildAuthorPanel(QWidget *central, const QFont &panelFont)
{
    // Children are positioned by x alone, so their x values set their left-to-right order. Each
    // minimum width below keeps its label clear of the next caption. lblKatalog reaches 88+130 =
    // 218 < 224, lblNa_pliku reaches 312+60 = 372 < 376, and lblLekcja reaches 456+185 = 641 <
    // 648.
    pnlAutor = new QFrame(central);
    pnlAutor->setObjectName(QStringLiteral("pnlAutor"));
    pnlAutor->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnlAutor->setFixedHeight(41);
    pnlAutor->setFont(panelFont);
    central->layout()->addWidget(pnlAutor);
    panelLabel(pnlAutor, 8, 12, QStringLiteral("Plik bazowy:"));
    lblKatalog = panelLabel(pnlAutor, 88, 12, QStringLiteral("brak"), "lblKatalog");
    lblKatalog->setMinimumWidth(130);
    panelLabel(pnlAutor, 224, 12, QStringLiteral("Plików / Plik:"));
    lblNa_pliku = panelLabel(pnlAutor, 312, 12, QStringLiteral("00"), "lblNa_pliku");
    lblNa_pliku->setMinimumWidth(60);
    panelLabel(pnlAutor, 376, 12, QStringLiteral("Temat lekcji:"));
    lblLekcja = panelLabel(pnlAutor, 456, 12, QString(), "lblLekcja");
    lblLekcja->setMinimumWidth(185);
    QLabel *hasloLabel = panelLabel(pnlAutor, 648, 12, QStringLiteral("Obowiązujące hasło:"));
    // The field starts with DefaultLessonKey's bytes converted by platform::fromAnsi.
    edHaslo = new QLineEdit(platform::fromAnsi(std::string(DefaultLessonKey())), pnlAutor);
    edHaslo->setObjectName(QStringLiteral("edHaslo"));
    edHaslo->setGeometry(768, 8, 121, 21);
    // setStyle does not take ownership of the style. Parenting it to edHaslo deletes it with the
    // field.
    auto *maskStyle = new XMaskStyle;
    maskStyle->setParent(edHaslo);
    edHaslo->setStyle(maskStyle);
    // TFMain::eventFilter sees the field's events before the field does.
    edHaslo->installEventFilter(this);
    platform::nameByLabel(hasloLabel, edHaslo);
    CheckHaslo = panelCheck(pnlAutor, 896, 10, QStringLiteral("Ukryj hasło"), "CheckHaslo");
    // clicked, unlike toggled, fires only on user action, so a setChecked call elsewhere does not
    // run CheckHasloClick.
    connect(CheckHaslo, &QCheckBox::clicked, this, [this] { CheckHasloClick(); });
}

void TFMain::BuildBottomPanel(QWidget *central, const QFont &panelFont)
{
    pnlDolny = new QFrame(central);
    pnlDolny->setObjectName(QStringLiteral("pnlDolny"));
    pnlDolny->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnlDolny->setFixedHeight(41);
    pnlDolny->setFont(panelFont);
    central->layout()->addWidget(pnlDolny);
    // Each button is 28 px square at y 6, inside the 41 px panel, and holds a 20 px glyph from
    // buttonIcon.
    auto button = [this](int x, const QString &icon, const QString &hint, const char *name) {
        auto *b = new QToolButton(pnlDolny);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(x, 6, 28, 28);
        b->setIcon(buttonIcon(icon));
        b->setIconSize(QSize(20, 20));
        b->setToolTip(hint);
        b->setAutoRaise(false);
        platform::nameByHint(b);
        return b;
    };
    // The same guarded member-pointer pattern as AddAction, so a button and its menu twin run the
    // same handler the same way.
    auto guardedSlot = [this](QToolButton *b, void (TFMain::*h)()) {
        connect(b, &QToolButton::clicked, this, [this, h] { platform::guarded([this, h] { (this->*h)(); }); });
    };
    BitAutora = button(40, QStringLiteral("author"), QStringLiteral("Pokazuje/ukrywa panel danych"), "BitAutora");
    BitPierwszy = button(98, QStringLiteral("first"), QStringLiteral("Pokaz pierwszego rekordu"), "BitPierwszy");
    BitPoprzedni = button(128, QStringLiteral("prev"), QStringLiteral("Pokaz poprzedniego obrazu"), "BitPoprzedni");
    BitKolejny = button(158, QStringLiteral("next"), QStringLiteral("Pokaz następnego obrazy"), "BitKolejny");
    BitOstatni = button(188, QStringLiteral("last"), QStringLiteral("Pokaz ostatniego rekordu"), "BitOstatni");
    BitAuto = button(248, QStringLiteral("auto"), QStringLiteral("Uruchamia automatyczny pokaz"), "BitAuto");
    BitStop = button(280, QStringLiteral("stop"), QStringLiteral("Zatrzymuje automatyczny pokaz"), "BitStop");
    // QToolButton normally takes focus only by Tab. StrongFocus also lets a click give it focus,
    // which the following comment relies on.
    BitAuto->setFocusPolicy(Qt::StrongFocus);
    BitAuto->installEventFilter(this);
    guardedSlot(BitAutora, &TFMain::BitAutoraClick);
    guardedSlot(BitPierwszy, &TFMain::mnuPierwszyClick);
    guardedSlot(BitPoprzedni, &TFMain::mnuPoprzedniClick);
    guardedSlot(BitKolejny, &TFMain::mnuNastepnyClick);
    guardedSlot(BitOstatni, &TFMain::mnuOstatniClick);
    // A click on the button that already has the focus prepares the show as well.
    guardedSlot(BitAuto, &TFMain::AutoCommandClick);
    guardedSlot(BitStop, &TFMain::mnuStopClick);

    QLabel *czasLabel = panelLabel(pnlDolny, 320, 11, QStringLiteral("Czas pokazu:"));
    SpinEdit1 = new QSpinBox(pnlDolny);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setGeometry(408, 8, 49, 22);
    // The range is wide in both directions, the arrows step by 2, and the value starts at 4.
    SpinEdit1->setRange(-999999, 999999);
    SpinEdit1->setSingleStep(2);
    SpinEdit1->setValue(4);
    SpinEdit1->installEventFilter(this);
    platform::nameByLabel(czasLabel, SpinEdit1);
    // While the spin box is being typed into, key events go to its inner line edit, so the filter
    // is installed there too. The edit also copies the spin box's accessible name. findChild can
    // return null, hence the check.
    if (QLineEdit *edit = SpinEdit1->findChild<QLineEdit *>()) {
        edit->installEventFilter(this);
        edit->setAccessibleName(SpinEdit1->accessibleName());
    }
    CheckRepetuj = panelCheck(pnlDolny, 488, 9, QStringLiteral("Powtarzaj"), "CheckRepetuj");
    CheckRepetuj->setToolTip(QStringLiteral("Powtarza pokaz od poczatku katalogu"));
    CheckTyl = panelCheck(pnlDolny, 624, 9, QStringLiteral("Zmiana kolejności"), "CheckTyl");
    QLabel *glosLabel = panelLabel(pnlDolny, 808, 11, QStringLiteral("Siła głosu:"));
    SB1 = new QScrollBar(Qt::Horizontal, pnlDolny);
    SB1->setObjectName(QStringLiteral("SB1"));
    SB1->setGeometry(880, 10, 121, 16);
    // The volume runs from 0 to 65535 and starts at 32723, near the middle. The arrows move it by
    // 10.
    SB1->setRange(0, 65535);
    SB1->setSingleStep(10);
    SB1->setValue(32723);
    // The keyboard reaches the volume too: arrows by the small step, Page keys by a tenth.
    SB1->setFocusPolicy(Qt::StrongFocus);
    SB1->installEventFilter(this);
    platform::nameByLabel(glosLabel, SB1);
    // The initial setValue above runs before this connection, so building the panel does not call
    // SB1Change. Any later change does, including one made from code.
    connect(SB1, &QScrollBar::valueChanged, this, [this] { platform::guarded([this] { SB1Change(); }); });

}


QAction *TFMain::AddAction(QWidget *owner, const char *name, const QString &caption,
                           const QKeySequence &key, void (TFMain::*handler)())
{
    // The action is owned by this window. owner only shows it, so the same action can also be
    // added to other widgets, as AttachPopup does. An empty key sets no shortcut. WindowShortcut
    // lets the key fire while any window holding the action is active.
    auto *a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    if (!key.isEmpty())
        a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    connect(a, &QAction::triggered, this,
            [this, handler] { platform::guarded([this, handler] { (this->*handler)(); }); });
    owner->addAction(a);
    return a;
}

void TFMain::BuildMenus()
{
    QMenuBar *bar = menuBar();
    // Baza and Koniec are plain actions on the menu bar, so clicking their titles runs the command
    // directly, with no drop-down.
    mnuBaza = AddAction(bar, "mnuBaza", QStringLiteral("&Baza"), {}, &TFMain::mnuBazaClick);
    mnuEdycja = bar->addMenu(QStringLiteral("&Edycja"));
    mnuEdycja->setObjectName(QStringLiteral("mnuEdycja"));
    mnuEdycja->setToolTip(QStringLiteral("mnuAutoPokaz"));
    // The hint is a leftover name; assistive technology hears what the menu holds.
    mnuEdycja->setAccessibleDescription(QStringLiteral("Przeglądanie rekordów i automatyczny pokaz"));
    mnuEdytuj = AddAction(mnuEdycja, "mnuEdytuj", QStringLiteral("Edycja rekordu"), QKeySequence(Qt::CTRL | Qt::Key_F2), &TFMain::mnuEdytujClick);
    mnuPierwszy = AddAction(mnuEdycja, "mnuPierwszy", QStringLiteral("Pierwszy rekord"), {}, &TFMain::mnuPierwszyClick);
    mnuPoprzedni = AddAction(mnuEdycja, "mnuPoprzedni", QStringLiteral("Poprzedni obraz"), QKeySequence(Qt::CTRL | Qt::Key_P), &TFMain::mnuPoprzedniClick);
    mnuNastepny = AddAction(mnuEdycja, "mnuNastepny", QStringLiteral("Następny obraz"), QKeySequence(Qt::CTRL | Qt::Key_N), &TFMain::mnuNastepnyClick);
    mnuOstatni = AddAction(mnuEdycja, "mnuOstatni", QStringLiteral("Ostatni rekord"), {}, &TFMain::mnuOstatniClick);
    mnuEdycja->addSeparator();
    mnuAuto = AddAction(mnuEdycja, "mnuAuto", QStringLiteral("Automatyczny pokaz obrazów"), QKeySequence(Qt::CTRL | Qt::Key_A), &TFMain::AutoCommandClick);
    mnuStop = AddAction(mnuEdycja, "mnuStop", QStringLiteral("Zatrzymanie (STOP) pokazu"), QKeySequence(Qt::Key_F10), &TFMain::mnuStopClick);
    mnuEdycja->addSeparator();
    mnuSzukanie = bar->addMenu(QStringLiteral("&Szukanie"));
    mnuSzukanie->setObjectName(QStringLiteral("mnuSzukanie"));
    mnuFind = AddAction(mnuSzukanie, "mnuFind", QStringLiteral("Znajdź"), QKeySequence(Qt::CTRL | Qt::Key_F), &TFMain::mnuFindClick);
    mnuFind_Nast = AddAction(mnuSzukanie, "mnuFind_Nast", QStringLiteral("Znajdź następny"), QKeySequence(Qt::Key_F3), &TFMain::mnuFind_NastClick);
    mnuUstaw = bar->addMenu(QStringLiteral("&Ustawienia"));
    mnuUstaw->setObjectName(QStringLiteral("mnuUstaw"));
    mnuUkryj1 = AddAction(mnuUstaw, "mnuUkryj1", QStringLiteral("Ukryj / Pokaż okno z plikami"), QKeySequence(Qt::CTRL | Qt::Key_U), &TFMain::mnuUkryj1Click);
    mnuLista = AddAction(mnuUstaw, "mnuLista", QStringLiteral("Lista rekordów (przejdź i wróć)"), QKeySequence(Qt::Key_F6), &TFMain::mnuListaClick);
    mnuUstaw->addSeparator();
    mnuKolor_Ekranu = AddAction(mnuUstaw, "mnuKolor_Ekranu", QStringLiteral("Kolor ekranu"), {}, &TFMain::mnuKolor_EkranuClick);
    mnuLitery = AddAction(mnuUstaw, "mnuLitery", QStringLiteral("Kolor fontów dolnego panela"), {}, &TFMain::mnuLiteryClick);
    mnuUstaw->addSeparator();
    mnuUstaw_okna = AddAction(mnuUstaw, "mnuUstaw_okna", QStringLiteral("Pokaż i ustaw okna programu"), {}, &TFMain::mnuUstaw_oknaClick);
    mnuKolor_okna1 = AddAction(mnuUstaw, "mnuKolor_okna1", QStringLiteral("Kolor okna I"), {}, &TFMain::mnuKolor_okna1Click);
    mnuFonty_okna1 = AddAction(mnuUstaw, "mnuFonty_okna1", QStringLiteral("Fonty (czcionka) okna I"), {}, &TFMain::mnuFonty_okna1Click);
    mnuKolor_okna2 = AddAction(mnuUstaw, "mnuKolor_okna2", QStringLiteral("Kolor okna II"), {}, &TFMain::mnuKolor_okna2Click);
    mnuFonty_okna2 = AddAction(mnuUstaw, "mnuFonty_okna2", QStringLiteral("Fonty (czcionka) okna II"), {}, &TFMain::mnuFonty_okna2Click);
    mnuUstaw->addSeparator();
    mnuUkryj_okna = AddAction(mnuUstaw, "mnuUkryj_okna", QStringLiteral("Zapisz i ukryj okna programu"), QKeySequence(Qt::CTRL | Qt::Key_Z), &TFMain::mnuUkryj_oknaClick);
    mnuUstaw->addSeparator();
    mnuWysokiKontrast = AddAction(mnuUstaw, "mnuWysokiKontrast", QStringLiteral("Wysoki kontrast"), {}, &TFMain::mnuWysokiKontrastClick);
    mnuWysokiKontrast->setCheckable(true);
    mnuNauka = bar->addMenu(QStringLiteral("&Nauka"));
    mnuNauka->setObjectName(QStringLiteral("mnuNauka"));
    mnuUcz = AddAction(mnuNauka, "mnuUcz", QStringLiteral("Ucz się"), QKeySequence(Qt::CTRL | Qt::Key_L), &TFMain::mnuUczClick);
    mnuPostepy = AddAction(mnuNauka, "mnuPostepy", QStringLiteral("Postępy"), {}, &TFMain::mnuPostepyClick);
    mnuPomoc = bar->addMenu(QStringLiteral("&Pomoc"));
    mnuPomoc->setObjectName(QStringLiteral("mnuPomoc"));
    mnuFAQ = AddAction(mnuPomoc, "mnuFAQ", QStringLiteral("Wskazówki dla obsługi programu"), QKeySequence(Qt::Key_F1), &TFMain::mnuFAQClick);
    mnuAutor = AddAction(mnuPomoc, "mnuAutor", QStringLiteral("Autor programu"), {}, &TFMain::mnuAutorClick);
    mnuKoniec = AddAction(bar, "mnuKoniec", QStringLiteral("&Koniec"), QKeySequence(Qt::CTRL | Qt::Key_X), &TFMain::mnuKoniecClick);
    // BuildPopupMenu adds the pup actions to this window with WindowShortcut. Several of them
    // share keys with the main menu, such as Ctrl+F, F3 and Ctrl+X. If two enabled actions in one
    // window hold the same key in the same context, Qt treats the key as ambiguous and fires
    // neither. The loop that follows moves the main-menu twins to WidgetShortcut.
    BuildPopupMenu();
    // The twins show their keys and take them only while their own menu has the focus.
    for (QAction *a : {mnuPoprzedni, mnuNastepny, mnuAuto, mnuStop, mnuFind, mnuFind_Nast, mnuKoniec})
        a->setShortcutContext(Qt::WidgetShortcut);
}

void TFMain::BuildPopupMenu()
{
    // Parented to the main window, so it lives as long as the window and is shared by every window
    // attached to it.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // The pop-up's Baza has Ctrl+D, a key its main-menu twin mnuBaza lacks.
    pupKatalog = AddAction(PopupMenu1, "pupKatalog", QStringLiteral("Baza"), QKeySequence(Qt::CTRL | Qt::Key_D), &TFMain::mnuBazaClick);
    PopupMenu1->addSeparator();
    pupFind = AddAction(PopupMenu1, "pupFind", QStringLiteral("Znajdź frazę"), QKeySequence(Qt::CTRL | Qt::Key_F), &TFMain::mnuFindClick);
    pupFind_Nast = AddAction(PopupMenu1, "pupFind_Nast", QStringLiteral("Znajdź następną frazę"), QKeySequence(Qt::Key_F3), &TFMain::mnuFind_NastClick);
    PopupMenu1->addSeparator();
    pupPierwszy = AddAction(PopupMenu1, "pupPierwszy", QStringLiteral("Do pierwszego rekordu"), {}, &TFMain::mnuPierwszyClick);
    pupPoprzedni = AddAction(PopupMenu1, "pupPoprzedni", QStringLiteral("Pokaz poprzedniego obrazu"), QKeySequence(Qt::CTRL | Qt::Key_P), &TFMain::mnuPoprzedniClick);
    pupNastepny = AddAction(PopupMenu1, "pupNastepny", QStringLiteral("Pokaz następnego obrazu"), QKeySequence(Qt::CTRL | Qt::Key_N), &TFMain::mnuNastepnyClick);
    pupOstatni = AddAction(PopupMenu1, "pupOstatni", QStringLiteral("Do ostatniego rekordu"), {}, &TFMain::mnuOstatniClick);
    PopupMenu1->addSeparator();
    pupAuto = AddAction(PopupMenu1, "pupAuto", QStringLiteral("Automatyczny pokaz obrazów"), QKeySequence(Qt::CTRL | Qt::Key_A), &TFMain::AutoCommandClick);
    pupStop = AddAction(PopupMenu1, "pupStop", QStringLiteral("Zatrzymanie (STOP) pokazu"), QKeySequence(Qt::Key_F10), &TFMain::mnuStopClick);
    PopupMenu1->addSeparator();
    pupKoniec = AddAction(PopupMenu1, "pupKoniec", QStringLiteral("Koniec"), QKeySequence(Qt::CTRL | Qt::Key_X), &TFMain::mnuKoniecClick);
    // The main window shows the pop-up too, so its keys are the pop-up's there as in
    // the other windows: F3 keeps working while the main menu's twin is disabled.
    for (QAction *a : {pupKatalog, pupFind, pupFind_Nast, pupPierwszy, pupPoprzedni, pupNastepny,
                       pupOstatni, pupAuto, pupStop, pupKoniec})
        addAction(a);
}

// This reads the pup and mnu action pointers, so BuildMenus must have run first. Adding an action
// to another window does not move it: the same QAction, with one enabled state, serves every
// window.
void TFMain::AttachPopup(QWidget *window)
{
    // The pop-up's shortcuts work while that window is active.
    for (QAction *a : {pupKatalog, pupFind, pupFind_Nast, pupPierwszy, pupPoprzedni, pupNastepny,
                       pupOstatni, pupAuto, pupStop, pupKoniec})
        window->addAction(a);
    // The main menu's keys without a pop-up twin work there too: arranging the
    // phrase windows ends with Ctrl+Z pressed while one of them is active.
    for (QAction *a : {mnuEdytuj, mnuUkryj1, mnuLista, mnuUkryj_okna, mnuFAQ, mnuUcz})
        window->addAction(a);
    // The connection's context object is PopupMenu1, so it ends when the menu is destroyed. Each
    // call adds another connection, so a window is attached only once, or its menu would pop up
    // more than once per click.
    window->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(window, &QWidget::customContextMenuRequested, PopupMenu1,
            [this, window](const QPoint &p) { PopupMenu1->popup(window->mapToGlobal(p)); });
}

