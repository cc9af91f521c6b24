#include "Main.h"

#include "Obraz.h"
#include "Pliki.h"
#include "Unit1.h"
#include "Unit2.h"
#include "ViewerUtil.h"

#include "Application.h"
#include "Dialogs.h"
#include "Fajny.h"
#include "Fonts.h"
#include "MediaPlayer.h"
#include "PhraseCipher.h"
#include "ProfileFile.h"
#include "ProgramFolder.h"
#include "SoundPath.h"
#include "TextCodec.h"
#include "asfind.h"
#include "help.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFocusEvent>
#include <QWindow>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QShowEvent>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

TFMain *FMain = nullptr;

namespace {

// The password field masks with "x".
class XMaskStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return 'x';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

int fontSizePoints(const QFont &f)
{
    if (f.pointSize() > 0)
        return f.pointSize();
    return static_cast<int>(std::lround(f.pixelSize() * 72.0 / 96.0));
}

int fontStyleBits(const QFont &f)
{
    return (f.bold() ? 1 : 0) | (f.italic() ? 2 : 0) | (f.underline() ? 4 : 0)
           | (f.strikeOut() ? 8 : 0);
}

void setFontStyleBits(QFont &f, int bits)
{
    f.setBold(bits & 1);
    f.setItalic(bits & 2);
    f.setUnderline(bits & 4);
    f.setStrikeOut(bits & 8);
}

QFont designedFont(int pixels)
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(pixels);
    f.setBold(true);
    return f;
}

// Glyphs of the picture buttons.
QIcon buttonIcon(const QString &kind)
{
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 128));
    auto tri = [&p](int x, bool right) {
        QPolygon poly;
        if (right)
            poly << QPoint(x, 4) << QPoint(x + 7, 10) << QPoint(x, 16);
        else
            poly << QPoint(x + 7, 4) << QPoint(x, 10) << QPoint(x + 7, 16);
        p.drawPolygon(poly);
    };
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

TFMain::TFMain() : QMainWindow(nullptr, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FMain"));
    setWindowTitle(QStringLiteral("Orlik wer. 1.0"));
    pnlOk1.Color = platform::clBlack;
    pnlOk1.Font = designedFont(19);
    pnlOk1.FontColor = platform::clYellow;
    pnlOk2.Color = platform::clBlack;
    pnlOk2.Font = designedFont(16);
    pnlOk2.FontColor = platform::clWhite;
    BuildPanels();
    BuildMenus();
    FormCreate();
}

TFMain::~TFMain()
{
    if (FMain == this)
        FMain = nullptr;
}

void TFMain::BuildPanels()
{
    auto *central = new QWidget(this);
    auto *lay = new QVBoxLayout(central);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    Panel1 = new QWidget(central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setContextMenuPolicy(Qt::NoContextMenu);
    lay->addWidget(Panel1, 1);

    // The panels' designed places fit the designed narrow 8-point face; a condensed
    // face keeps the labels clear of the controls placed after them.
    QFont panelFont(QStringLiteral("MS Sans Serif"));
    panelFont.setPixelSize(11);
    panelFont.setBold(true);
    panelFont.setStretch(QFont::SemiCondensed);

    pnlAutor = new QFrame(central);
    pnlAutor->setObjectName(QStringLiteral("pnlAutor"));
    pnlAutor->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnlAutor->setFixedHeight(41);
    pnlAutor->setFont(panelFont);
    lay->addWidget(pnlAutor);
    auto label = [](QWidget *parent, int x, int y, const QString &text) {
        auto *l = new QLabel(text, parent);
        l->move(x, y - 2);
        l->adjustSize();
        return l;
    };
    label(pnlAutor, 8, 12, QStringLiteral("Plik bazowy:"));
    lblKatalog = label(pnlAutor, 88, 12, QStringLiteral("brak"));
    lblKatalog->setMinimumWidth(130);
    label(pnlAutor, 224, 12, QStringLiteral("Plików / Plik:"));
    lblNa_pliku = label(pnlAutor, 312, 12, QStringLiteral("00"));
    lblNa_pliku->setMinimumWidth(60);
    label(pnlAutor, 376, 12, QStringLiteral("Temat lekcji:"));
    lblLekcja = label(pnlAutor, 456, 12, QString());
    lblLekcja->setMinimumWidth(185);
    label(pnlAutor, 648, 12, QStringLiteral("Obowiązujące hasło:"));
    edHaslo = new QLineEdit(platform::fromAnsi(std::string(DefaultLessonKey())), pnlAutor);
    edHaslo->setObjectName(QStringLiteral("edHaslo"));
    edHaslo->setGeometry(768, 8, 121, 21);
    auto *maskStyle = new XMaskStyle;
    maskStyle->setParent(edHaslo);
    edHaslo->setStyle(maskStyle);
    edHaslo->installEventFilter(this);
    CheckHaslo = new QCheckBox(QStringLiteral("Ukryj hasło"), pnlAutor);
    CheckHaslo->move(896, 10);
    CheckHaslo->adjustSize();
    connect(CheckHaslo, &QCheckBox::clicked, this, [this] { CheckHasloClick(); });

    pnlDolny = new QFrame(central);
    pnlDolny->setObjectName(QStringLiteral("pnlDolny"));
    pnlDolny->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnlDolny->setFixedHeight(41);
    pnlDolny->setFont(panelFont);
    lay->addWidget(pnlDolny);
    auto button = [this](int x, const QString &icon, const QString &hint) {
        auto *b = new QToolButton(pnlDolny);
        b->setGeometry(x, 6, 28, 28);
        b->setIcon(buttonIcon(icon));
        b->setIconSize(QSize(20, 20));
        b->setToolTip(hint);
        b->setAutoRaise(false);
        return b;
    };
    auto guardedSlot = [this](QToolButton *b, void (TFMain::*h)()) {
        connect(b, &QToolButton::clicked, this, [this, h] { platform::guarded([this, h] { (this->*h)(); }); });
    };
    BitAutora = button(40, QStringLiteral("author"), QStringLiteral("Pokazuje/ukrywa panel danych"));
    BitPierwszy = button(98, QStringLiteral("first"), QStringLiteral("Pokaz pierwszego rekordu"));
    BitPoprzedni = button(128, QStringLiteral("prev"), QStringLiteral("Pokaz poprzedniego obrazu"));
    BitKolejny = button(158, QStringLiteral("next"), QStringLiteral("Pokaz następnego obrazy"));
    BitOstatni = button(188, QStringLiteral("last"), QStringLiteral("Pokaz ostatniego rekordu"));
    BitAuto = button(248, QStringLiteral("auto"), QStringLiteral("Uruchamia automatyczny pokaz"));
    BitStop = button(280, QStringLiteral("stop"), QStringLiteral("Zatrzymuje automatyczny pokaz"));
    BitAuto->setFocusPolicy(Qt::StrongFocus);
    BitAuto->installEventFilter(this);
    guardedSlot(BitAutora, &TFMain::BitAutoraClick);
    guardedSlot(BitPierwszy, &TFMain::mnuPierwszyClick);
    guardedSlot(BitPoprzedni, &TFMain::BitPoprzedniClick);
    guardedSlot(BitKolejny, &TFMain::BitKolejnyClick);
    guardedSlot(BitOstatni, &TFMain::mnuOstatniClick);
    guardedSlot(BitAuto, &TFMain::BitAutoClick);
    guardedSlot(BitStop, &TFMain::BitStopClick);

    label(pnlDolny, 320, 11, QStringLiteral("Czas pokazu:"));
    SpinEdit1 = new QSpinBox(pnlDolny);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setGeometry(408, 8, 49, 22);
    SpinEdit1->setRange(-999999, 999999);
    SpinEdit1->setSingleStep(2);
    SpinEdit1->setValue(4);
    SpinEdit1->installEventFilter(this);
    if (QLineEdit *edit = SpinEdit1->findChild<QLineEdit *>())
        edit->installEventFilter(this);
    CheckRepetuj = new QCheckBox(QStringLiteral("Powtarzaj"), pnlDolny);
    CheckRepetuj->setToolTip(QStringLiteral("Powtarza pokaz od poczatku katalogu"));
    CheckRepetuj->move(488, 9);
    CheckRepetuj->adjustSize();
    CheckTyl = new QCheckBox(QStringLiteral("Zmiana kolejności"), pnlDolny);
    CheckTyl->move(624, 9);
    CheckTyl->adjustSize();
    label(pnlDolny, 808, 11, QStringLiteral("Siła głosu:"));
    SB1 = new QScrollBar(Qt::Horizontal, pnlDolny);
    SB1->setObjectName(QStringLiteral("SB1"));
    SB1->setGeometry(880, 10, 121, 16);
    SB1->setRange(0, 65535);
    SB1->setSingleStep(10);
    SB1->setValue(32723);
    connect(SB1, &QScrollBar::valueChanged, this, [this] { platform::guarded([this] { SB1Change(); }); });

    setCentralWidget(central);
    central->setContextMenuPolicy(Qt::NoContextMenu);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(mapToGlobal(p)); });
}

void TFMain::BuildMenus()
{
    QMenuBar *bar = menuBar();
    auto act = [this](QWidget *owner, const QString &caption, const QKeySequence &key,
                      void (TFMain::*h)()) {
        auto *a = new QAction(caption, this);
        if (!key.isEmpty())
            a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, [this, h] { platform::guarded([this, h] { (this->*h)(); }); });
        owner->addAction(a);
        return a;
    };
    mnuBaza = act(bar, QStringLiteral("&Baza"), {}, &TFMain::mnuBazaClick);
    mnuEdycja = bar->addMenu(QStringLiteral("&Edycja"));
    mnuEdycja->setToolTip(QStringLiteral("mnuAutoPokaz"));
    mnuEdytuj = act(mnuEdycja, QStringLiteral("Edycja rekordu"), QKeySequence(Qt::CTRL | Qt::Key_F2), &TFMain::mnuEdytujClick);
    mnuPierwszy = act(mnuEdycja, QStringLiteral("Pierwszy rekord"), {}, &TFMain::mnuPierwszyClick);
    mnuPoprzedni = act(mnuEdycja, QStringLiteral("Poprzedni obraz"), QKeySequence(Qt::CTRL | Qt::Key_P), &TFMain::mnuPoprzedniClick);
    mnuNastepny = act(mnuEdycja, QStringLiteral("Następny obraz"), QKeySequence(Qt::CTRL | Qt::Key_N), &TFMain::mnuNastepnyClick);
    mnuOstatni = act(mnuEdycja, QStringLiteral("Ostatni rekord"), {}, &TFMain::mnuOstatniClick);
    mnuEdycja->addSeparator();
    mnuAuto = act(mnuEdycja, QStringLiteral("Automatyczny pokaz obrazów"), QKeySequence(Qt::CTRL | Qt::Key_A), &TFMain::AutoCommandClick);
    mnuStop = act(mnuEdycja, QStringLiteral("Zatrzymanie (STOP) pokazu"), QKeySequence(Qt::Key_F10), &TFMain::mnuStopClick);
    mnuEdycja->addSeparator();
    mnuSzukanie = bar->addMenu(QStringLiteral("&Szukanie"));
    mnuFind = act(mnuSzukanie, QStringLiteral("Znajdź"), QKeySequence(Qt::CTRL | Qt::Key_F), &TFMain::mnuFindClick);
    mnuFind_Nast = act(mnuSzukanie, QStringLiteral("Znajdź następny"), QKeySequence(Qt::Key_F3), &TFMain::mnuFind_NastClick);
    mnuUstaw = bar->addMenu(QStringLiteral("&Ustawienia"));
    mnuUkryj1 = act(mnuUstaw, QStringLiteral("Ukryj / Pokaż okno z plikami"), QKeySequence(Qt::CTRL | Qt::Key_U), &TFMain::mnuUkryj1Click);
    mnuUstaw->addSeparator();
    mnuKolor_Ekranu = act(mnuUstaw, QStringLiteral("Kolor ekranu"), {}, &TFMain::mnuKolor_EkranuClick);
    mnuLitery = act(mnuUstaw, QStringLiteral("Kolor fontów dolnego panela"), {}, &TFMain::mnuLiteryClick);
    mnuUstaw->addSeparator();
    mnuUstaw_okna = act(mnuUstaw, QStringLiteral("Pokaż i ustaw okna programu"), {}, &TFMain::mnuUstaw_oknaClick);
    mnuKolor_okna1 = act(mnuUstaw, QStringLiteral("Kolor okna I"), {}, &TFMain::mnuKolor_okna1Click);
    mnuFonty_okna1 = act(mnuUstaw, QStringLiteral("Fonty (czcionka) okna I"), {}, &TFMain::mnuFonty_okna1Click);
    mnuKolor_okna2 = act(mnuUstaw, QStringLiteral("Kolor okna II"), {}, &TFMain::mnuKolor_okna2Click);
    mnuFonty_okna2 = act(mnuUstaw, QStringLiteral("Fonty (czcionka) okna II"), {}, &TFMain::mnuFonty_okna2Click);
    mnuUstaw->addSeparator();
    mnuUkryj_okna = act(mnuUstaw, QStringLiteral("Zapisz i ukryj okna programu"), QKeySequence(Qt::CTRL | Qt::Key_Z), &TFMain::mnuUkryj_oknaClick);
    mnuPomoc = bar->addMenu(QStringLiteral("&Pomoc"));
    mnuFAQ = act(mnuPomoc, QStringLiteral("Wskazówki dla obsługi programu"), QKeySequence(Qt::Key_F1), &TFMain::mnuFAQClick);
    mnuAutor = act(mnuPomoc, QStringLiteral("Autor programu"), {}, &TFMain::mnuAutorClick);
    mnuKoniec = act(bar, QStringLiteral("&Koniec"), QKeySequence(Qt::CTRL | Qt::Key_X), &TFMain::mnuKoniecClick);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    pupKatalog = act(PopupMenu1, QStringLiteral("Baza"), QKeySequence(Qt::CTRL | Qt::Key_D), &TFMain::pupKatalogClick);
    PopupMenu1->addSeparator();
    pupFind = act(PopupMenu1, QStringLiteral("Znajdź frazę"), QKeySequence(Qt::CTRL | Qt::Key_F), &TFMain::mnuFindClick);
    pupFind_Nast = act(PopupMenu1, QStringLiteral("Znajdź następną frazę"), QKeySequence(Qt::Key_F3), &TFMain::mnuFind_NastClick);
    PopupMenu1->addSeparator();
    pupPierwszy = act(PopupMenu1, QStringLiteral("Do pierwszego rekordu"), {}, &TFMain::mnuPierwszyClick);
    pupPoprzedni = act(PopupMenu1, QStringLiteral("Pokaz poprzedniego obrazu"), QKeySequence(Qt::CTRL | Qt::Key_P), &TFMain::BitPoprzedniClick);
    pupNastepny = act(PopupMenu1, QStringLiteral("Pokaz następnego obrazu"), QKeySequence(Qt::CTRL | Qt::Key_N), &TFMain::BitKolejnyClick);
    pupOstatni = act(PopupMenu1, QStringLiteral("Do ostatniego rekordu"), {}, &TFMain::mnuOstatniClick);
    PopupMenu1->addSeparator();
    pupAuto = act(PopupMenu1, QStringLiteral("Automatyczny pokaz obrazów"), QKeySequence(Qt::CTRL | Qt::Key_A), &TFMain::AutoCommandClick);
    pupStop = act(PopupMenu1, QStringLiteral("Zatrzymanie (STOP) pokazu"), QKeySequence(Qt::Key_F10), &TFMain::BitStopClick);
    PopupMenu1->addSeparator();
    pupKoniec = act(PopupMenu1, QStringLiteral("Koniec"), QKeySequence(Qt::CTRL | Qt::Key_X), &TFMain::pupKoniecClick);

    // The main window shows the pop-up too, so its keys are the pop-up's there as in
    // the other windows: F3 keeps working while the main menu's twin is disabled.
    // The twins show their keys and take them only while their own menu has the focus.
    for (QAction *a : {mnuPoprzedni, mnuNastepny, mnuAuto, mnuStop, mnuFind, mnuFind_Nast, mnuKoniec})
        a->setShortcutContext(Qt::WidgetShortcut);
    for (QAction *a : {pupKatalog, pupFind, pupFind_Nast, pupPierwszy, pupPoprzedni, pupNastepny,
                       pupOstatni, pupAuto, pupStop, pupKoniec})
        addAction(a);
}

void TFMain::AttachPopup(QWidget *window)
{
    // The pop-up's shortcuts work while that window is active.
    for (QAction *a : {pupKatalog, pupFind, pupFind_Nast, pupPierwszy, pupPoprzedni, pupNastepny,
                       pupOstatni, pupAuto, pupStop, pupKoniec})
        window->addAction(a);
    // The main menu's keys without a pop-up twin work there too: arranging the
    // phrase windows ends with Ctrl+Z pressed while one of them is active.
    for (QAction *a : {mnuEdytuj, mnuUkryj1, mnuUkryj_okna, mnuFAQ})
        window->addAction(a);
}

bool TFMain::eventFilter(QObject *o, QEvent *e)
{
    if (o == BitAuto && e->type() == QEvent::FocusIn) {
        // Only the user moving to the button prepares the show; a window manager hands
        // the focus back whenever the main window is reactivated, which every step of
        // a show does.
        const Qt::FocusReason why = static_cast<QFocusEvent *>(e)->reason();
        if (why == Qt::MouseFocusReason || why == Qt::TabFocusReason || why == Qt::BacktabFocusReason)
            platform::guarded([this] { BitAutoEnter(); });
    }
    if (m_lastLessonPending && o == windowHandle() && e->type() == QEvent::Expose
        && windowHandle()->isExposed())
        QueueLastLesson();
    // The commands' keys win over the editing keys of the panels' fields: Ctrl+A
    // starts the show and Ctrl+X ends the program also while the display time or
    // the password has the focus.
    if (e->type() == QEvent::ShortcutOverride && o != BitAuto) {
        const QKeySequence pressed(static_cast<QKeyEvent *>(e)->keyCombination());
        for (QAction *a : findChildren<QAction *>())
            if (!a->shortcut().isEmpty() && a->shortcut() == pressed)
                return true;
    }
    return QMainWindow::eventFilter(o, e);
}

// ---------------------------------------------------------------- colours

void TFMain::setColor(platform::TColor c)
{
    m_color = c;
    ApplyColors();
}

void TFMain::setPnlDolnyFontColor(platform::TColor c)
{
    m_dolnyFontColor = c;
    ApplyColors();
}

void TFMain::setPnlAutorFontColor(platform::TColor c)
{
    m_autorFontColor = c;
    ApplyColors();
}

void TFMain::ApplyColors()
{
    const QColor back = platform::toQColor(m_color);
    for (QWidget *w : {static_cast<QWidget *>(this), Panel1, static_cast<QWidget *>(pnlDolny),
                       static_cast<QWidget *>(pnlAutor)}) {
        if (!w)
            continue;
        QPalette p = w->palette();
        p.setColor(QPalette::Window, back);
        w->setPalette(p);
        w->setAutoFillBackground(true);
    }
    // The panels' font colour is for their captions only: set on a panel it would
    // reach the arrows of the spin box and the volume bar as well.
    auto colourCaptions = [](QWidget *panel, platform::TColor colour) {
        if (!panel)
            return;
        for (QWidget *w : panel->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!qobject_cast<QLabel *>(w) && !qobject_cast<QCheckBox *>(w))
                continue;
            QPalette p = w->palette();
            p.setColor(QPalette::WindowText, platform::toQColor(colour));
            w->setPalette(p);
        }
    };
    colourCaptions(pnlDolny, m_dolnyFontColor);
    colourCaptions(pnlAutor, m_autorFontColor);
    update();
}

// ---------------------------------------------------------------- start, show, close

void TFMain::FormCreate()
{
    edHaslo->setEchoMode(QLineEdit::Normal);
    m_hasloMasked = false;
    pnlAutor->hide();
    ApplyColors();
    SettingsFile = platform::settingsFile(QStringLiteral("Orlik.ini"), QStringLiteral("lekcja/angielski.db"));
    connect(SpinEdit1, &QSpinBox::valueChanged, this, [this] { m_spinHoldsRecordTime = false; });
    if (QFileInfo::exists(SettingsFile))
        ReadSettings();
    // Browsing by hand before any show uses the user's time, not the designed one.
    lblSpin = QString::number(SpinEdit1->value());
}

void TFMain::FormShow()
{
    setPnlAutorFontColor(m_dolnyFontColor);
    m_lastLessonPending = true;
    windowHandle()->installEventFilter(this);
    if (windowHandle()->isExposed())
        QueueLastLesson();
}

void TFMain::QueueLastLesson()
{
    // Queued behind the exposure, which paints the window first.
    m_lastLessonPending = false;
    QMetaObject::invokeMethod(
        this, [this] { platform::guarded([this] { OpenLastLesson(); }); }, Qt::QueuedConnection);
}

void TFMain::OpenLastLesson()
{
    if (!lblBaza.isEmpty() && QFileInfo(lblBaza).isFile()) {
        lblDir = viewer::folderOf(QFileInfo(lblBaza).absoluteFilePath());
        if (FPliki)
            FPliki->lblBazaClick();
    }
}

void TFMain::FormClose()
{
    delete FObraz;
    FObraz = nullptr;
    delete Form1;
    Form1 = nullptr;
    delete Form2;
    Form2 = nullptr;
    delete FPliki;
    FPliki = nullptr;
}

void TFMain::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    if (!e->spontaneous())
        platform::guarded([this] { FormShow(); });
}

void TFMain::closeEvent(QCloseEvent *e)
{
    FormClose();
    QMainWindow::closeEvent(e);
}

// ---------------------------------------------------------------- settings file

void TFMain::ReadSettings()
{
    struct Repaint {
        TFMain *w;
        ~Repaint() { w->ApplyColors(); }
    } repaintAfter{this};
    platform::TIniFile ini(SettingsFile);
    auto readLook = [&ini](const QString &okno, TPanelLook &look) {
        look.Color = ini.ReadInteger(okno, QStringLiteral("Kolor"), look.Color);
    };
    auto readFont = [&ini](const QString &font, TPanelLook &look) {
        look.Font.setFamily(ini.ReadString(font, QStringLiteral("FontName"), look.Font.family()));
        look.FontColor = ini.ReadInteger(font, QStringLiteral("FontColor"), look.FontColor);
        const int size = ini.ReadInteger(font, QStringLiteral("FontSize"), fontSizePoints(look.Font));
        if (size > 0)
            look.Font.setPointSize(size);
        setFontStyleBits(look.Font, ini.ReadInteger(font, QStringLiteral("FontStyle"), 0));
    };
    const QString obraz = QStringLiteral("Obraz"), okno1 = QStringLiteral("Okno1"),
                  okno2 = QStringLiteral("Okno2"), plik = QStringLiteral("Plik");
    lblLewoObraz = ini.ReadString(obraz, QStringLiteral("Left"), QStringLiteral("10"));
    lblTopObraz = ini.ReadString(obraz, QStringLiteral("Top"), QStringLiteral("20"));
    lblOkno1_Lewa = ini.ReadString(okno1, QStringLiteral("Left"), lblOkno1_Lewa);
    lblOkno1_Top = ini.ReadString(okno1, QStringLiteral("Top"), lblOkno1_Top);
    lblOkno1_Szer = ini.ReadString(okno1, QStringLiteral("Width"), lblOkno1_Szer);
    lblOkno1_Wys = ini.ReadString(okno1, QStringLiteral("Height"), lblOkno1_Wys);
    readLook(okno1, pnlOk1);
    readFont(QStringLiteral("Font1"), pnlOk1);
    lblOkno2_Lewa = ini.ReadString(okno2, QStringLiteral("Left"), lblOkno2_Lewa);
    lblOkno2_Top = ini.ReadString(okno2, QStringLiteral("Top"), lblOkno2_Top);
    lblOkno2_Szer = ini.ReadString(okno2, QStringLiteral("Width"), lblOkno2_Szer);
    lblOkno2_Wys = ini.ReadString(okno2, QStringLiteral("Height"), lblOkno2_Wys);
    readLook(okno2, pnlOk2);
    readFont(QStringLiteral("Font2"), pnlOk2);
    m_color = ini.ReadInteger(QStringLiteral("Plansza"), QStringLiteral("Kolor"), m_color);
    m_dolnyFontColor = ini.ReadInteger(QStringLiteral("Plansza"), QStringLiteral("Litery"), m_dolnyFontColor);
    lblBaza = ini.ReadString(plik, QStringLiteral("Nazwa"), lblBaza);
    CheckRepetuj->setChecked(ini.ReadBool(plik, QStringLiteral("Repetuj"), false));
    CheckTyl->setChecked(ini.ReadBool(plik, QStringLiteral("Od_Tylu"), false));
    SpinEdit1->setValue(ini.ReadInteger(plik, QStringLiteral("Spin"), SpinEdit1->value()));
}

void TFMain::WriteSettings()
{
    platform::TIniFile ini(SettingsFile);
    auto writeFont = [&ini](const QString &font, const TPanelLook &look) {
        ini.WriteString(font, QStringLiteral("FontName"), look.Font.family());
        ini.WriteInteger(font, QStringLiteral("FontColor"), look.FontColor);
        ini.WriteInteger(font, QStringLiteral("FontSize"), fontSizePoints(look.Font));
        ini.WriteInteger(font, QStringLiteral("FontStyle"), fontStyleBits(look.Font));
    };
    const QString obraz = QStringLiteral("Obraz"), okno1 = QStringLiteral("Okno1"),
                  okno2 = QStringLiteral("Okno2"), plik = QStringLiteral("Plik");
    ini.WriteString(obraz, QStringLiteral("Left"), lblLewoObraz);
    ini.WriteString(obraz, QStringLiteral("Top"), lblTopObraz);
    ini.WriteString(okno1, QStringLiteral("Left"), lblOkno1_Lewa);
    ini.WriteString(okno1, QStringLiteral("Top"), lblOkno1_Top);
    ini.WriteString(okno1, QStringLiteral("Width"), lblOkno1_Szer);
    ini.WriteString(okno1, QStringLiteral("Height"), lblOkno1_Wys);
    ini.WriteInteger(okno1, QStringLiteral("Kolor"), pnlOk1.Color);
    writeFont(QStringLiteral("Font1"), pnlOk1);
    ini.WriteString(okno2, QStringLiteral("Left"), lblOkno2_Lewa);
    ini.WriteString(okno2, QStringLiteral("Top"), lblOkno2_Top);
    ini.WriteString(okno2, QStringLiteral("Width"), lblOkno2_Szer);
    ini.WriteString(okno2, QStringLiteral("Height"), lblOkno2_Wys);
    ini.WriteInteger(okno2, QStringLiteral("Kolor"), pnlOk2.Color);
    writeFont(QStringLiteral("Font2"), pnlOk2);
    ini.WriteInteger(QStringLiteral("Plansza"), QStringLiteral("Kolor"), m_color);
    ini.WriteInteger(QStringLiteral("Plansza"), QStringLiteral("Litery"), m_dolnyFontColor);
    ini.WriteString(plik, QStringLiteral("Nazwa"), lblBaza);
    ini.WriteBool(plik, QStringLiteral("Repetuj"), CheckRepetuj->isChecked());
    ini.WriteBool(plik, QStringLiteral("Od_Tylu"), CheckTyl->isChecked());
    ini.WriteInteger(plik, QStringLiteral("Spin"), SpinEdit1->value());
}

// ---------------------------------------------------------------- record buffer

QString TFMain::Decode(const QString &text) const
{
    // A text that is not an encoded text (or a password without a Windows-1250
    // form) stays as stored.
    try {
        return platform::fromAnsi(
            PhraseCipher("D", platform::toAnsiStd(text), platform::toAnsiStd(edHaslo->text())));
    } catch (...) {
        return text;
    }
}

void TFMain::setMemo1(const QString &t)
{
    if (t == m_Memo1)
        return;
    m_Memo1 = t;
    Memo1Change();
}

void TFMain::setMemo2(const QString &t)
{
    if (t == m_Memo2)
        return;
    m_Memo2 = t;
    Memo2Change();
}

void TFMain::setEdmuzyk1(const QString &t)
{
    if (t == m_edmuzyk1)
        return;
    m_edmuzyk1 = t;
    edmuzyk1Change();
}

void TFMain::setEdmuzyk2(const QString &t)
{
    if (t == m_edmuzyk2)
        return;
    m_edmuzyk2 = t;
    edmuzyk2Change();
}

void TFMain::Memo1Change() { m_Memo1 = Decode(m_Memo1); }
void TFMain::Memo2Change() { m_Memo2 = Decode(m_Memo2); }

void TFMain::edmuzyk1Change()
{
    m_edmuzyk1 = Decode(m_edmuzyk1);
    MeasureSound(m_edmuzyk1, lblCzas1);
}

void TFMain::edmuzyk2Change()
{
    m_edmuzyk2 = Decode(m_edmuzyk2);
    MeasureSound(m_edmuzyk2, lblCzas2);
}

void TFMain::MeasureSound(const QString &name, QString &lblCzas)
{
    const QString path = platform::resolveSoundFile(lblDir, name);
    if (path.isEmpty() || !FPliki)
        return;
    platform::IMediaPlayer &player = *FPliki->MediaPlayer1;
    player.close();
    player.setFileName(path);
    player.open();
    const long long ms = player.lengthMs();
    lblCzas = QString::number(viewer::roundSecondsHalfEven(ms));
    player.close();
}

// ---------------------------------------------------------------- navigation

void TFMain::mnuBazaClick()
{
    FPliki->ChooseLesson();
}

void TFMain::mnuEdytujClick()
{
    // Like the navigation keys: with no lesson open there is nothing to show.
    if (!FPliki->LessonDb)
        return;
    const int n = viewer::StrToInt(edID);
    FPliki->LessonRows = FPliki->LessonDb->GetTable("SELECT * FROM mowa WHERE ID=" + std::to_string(n));
    FPliki->LoadRecord();
}

// With no lesson listed the navigation and the show have no record to go to; they
// quietly do nothing rather than report a grid index error.
bool TFMain::HasListedRecords() const
{
    const TFajny *g = FPliki->G1;
    return g->RowCount() > 1 && g->ColCount() > 1 && !g->Cells(1, 1).isEmpty();
}

void TFMain::mnuPierwszyClick()
{
    if (!HasListedRecords())
        return;
    FPliki->CurrentRow = 1;
    lblRekord = QStringLiteral("1");
    edID = FPliki->G1->Cells(1, FPliki->CurrentRow);
    FPliki->SelectCurrentRow();
    mnuEdytujClick();
}

void TFMain::mnuPoprzedniClick()
{
    if (!HasListedRecords())
        return;
    const int n = viewer::StrToInt(lblRekord);
    if (n <= 1)
        return;
    FPliki->CurrentRow = n - 1;
    lblRekord = QString::number(FPliki->CurrentRow);
    edID = FPliki->G1->Cells(1, FPliki->CurrentRow);
    FPliki->SelectCurrentRow();
    mnuEdytujClick();
}

void TFMain::mnuNastepnyClick()
{
    if (!HasListedRecords())
        return;
    const int n = viewer::StrToInt(lblRekord);
    if (n + 1 >= FPliki->G1->RowCount())
        return;
    FPliki->CurrentRow = n + 1;
    lblRekord = QString::number(FPliki->CurrentRow);
    edID = FPliki->G1->Cells(1, FPliki->CurrentRow);
    FPliki->SelectCurrentRow();
    mnuEdytujClick();
}

void TFMain::mnuOstatniClick()
{
    if (!HasListedRecords())
        return;
    FPliki->CurrentRow = FPliki->G1->RowCount() - 1;
    lblRekord = QString::number(FPliki->CurrentRow);
    edID = FPliki->G1->Cells(1, FPliki->CurrentRow);
    FPliki->SelectCurrentRow();
    mnuEdytujClick();
}

// ---------------------------------------------------------------- automatic show

void TFMain::BitAutoEnter()
{
    // A record's time left in the field by a running or stopped show is not the
    // user's: the user's time stays as taken before.
    if (!m_spinHoldsRecordTime)
        lblSpin = QString::number(SpinEdit1->value());
    ShowLastRow = FPliki->G1->RowCount() - 1;
}

void TFMain::ShowRecordTime(int seconds)
{
    SpinEdit1->setValue(seconds);
    m_spinHoldsRecordTime = true;
}

void TFMain::AutoCommandClick()
{
    if (!FPliki->Timer11.Enabled())
        BitAutoEnter();
    mnuAutoClick();
}

void TFMain::mnuAutoClick()
{
    TFPliki &p = *FPliki;
    if (!HasListedRecords())
        return;
    if (p.G1->Row() == ShowLastRow && !CheckRepetuj->isChecked()) {
        p.Timer11.setEnabled(false);
        p.MediaPlayer1->close();
        FObraz->hide();
        Form2->hide();
        Form1->hide();
        p.G1->setRow(1);
        SpinEdit1->setValue(viewer::StrToInt(lblSpin));
        return;
    }
    BitKolejnyClick();
    SoundSeconds = viewer::StrToInt(lblCzas1) + viewer::StrToInt(lblCzas2);
    const int spin = viewer::StrToInt(lblSpin);
    ShowRecordTime(spin > SoundSeconds ? spin : SoundSeconds);
    p.Timer11.setInterval((SpinEdit1->value() + 1) * 1000);
    p.Timer11.setEnabled(true);
}

void TFMain::mnuStopClick()
{
    FPliki->Timer11.setEnabled(false);
    FPliki->Timer22.setEnabled(false);
    FPliki->Timer33.setEnabled(false);
}

// ---------------------------------------------------------------- commands

void TFMain::ShowListIfHidden()
{
    // Focusing the list needs it on screen: bring it back when a lesson is listed.
    if (FPliki->isVisible() || FPliki->G1->RowCount() <= 1 || !FPliki->LessonDb)
        return;
    FPliki->show();
    FPliki->LoadGrid();
}

void TFMain::mnuFindClick()
{
    ShowListIfHidden();
    RunFind(this, FPliki->G1, mnuFind_Nast);
}

void TFMain::mnuFind_NastClick()
{
    ShowListIfHidden();
    RunFindNext(this, FPliki->G1, mnuFind_Nast);
}

void TFMain::mnuKolor_EkranuClick()
{
    const auto c = platform::dialogs().chooseColor(this, platform::toQColor(m_color));
    if (c)
        setColor(platform::fromQColor(*c));
}

void TFMain::mnuLiteryClick()
{
    const auto c = platform::dialogs().chooseColor(this, platform::toQColor(m_dolnyFontColor));
    if (!c)
        return;
    m_dolnyFontColor = platform::fromQColor(*c);
    m_autorFontColor = m_dolnyFontColor;
    ApplyColors();
}

void TFMain::mnuKolor_okna1Click()
{
    const auto c = platform::dialogs().chooseColor(this, platform::toQColor(pnlOk1.Color));
    if (!c)
        return;
    pnlOk1.Color = platform::fromQColor(*c);
    Form1->SetLabelColor(pnlOk1.Color);
}

void TFMain::mnuKolor_okna2Click()
{
    const auto c = platform::dialogs().chooseColor(this, platform::toQColor(pnlOk2.Color));
    if (!c)
        return;
    pnlOk2.Color = platform::fromQColor(*c);
    Form2->SetLabelColor(pnlOk2.Color);
}

// The font of a phrase window has a colour as well; the font dialog has none, so the
// colour dialog follows it. Cancelling the colour keeps the colour, not the font.
void TFMain::ChooseWindowFont(TPanelLook &look, TPhraseWindow *window)
{
    const auto f = platform::chooseFontKeepingName(this, look.Font);
    if (!f)
        return;
    look.Font = *f;
    if (const auto c = platform::dialogs().chooseColor(this, platform::toQColor(look.FontColor)))
        look.FontColor = platform::fromQColor(*c);
    window->SetLabelFont(look.Font, look.FontColor);
}

void TFMain::mnuFonty_okna1Click()
{
    ChooseWindowFont(pnlOk1, Form1);
}

void TFMain::mnuFonty_okna2Click()
{
    ChooseWindowFont(pnlOk2, Form2);
}

void TFMain::mnuUkryj1Click()
{
    TFajny *g = FPliki->G1;
    if (g->Cells(g->Col(), g->Row()).isEmpty())
        return;
    if (FPliki->isVisible()) {
        FPliki->hide();
    } else {
        FPliki->show();
        FPliki->LoadGrid();
    }
}

void TFMain::mnuUstaw_oknaClick()
{
    if (m_Memo1.isEmpty() || m_Memo2.isEmpty())
        return;
    if (!FObraz->isVisible())
        FObraz->show();
    if (!Form1->isVisible())
        Form1->Present(FPliki->WindowText1.isEmpty() ? m_Memo1 : FPliki->WindowText1);
    if (!Form2->isVisible())
        Form2->Present(FPliki->WindowText2.isEmpty() ? m_Memo2 : FPliki->WindowText2);
}

void TFMain::mnuUkryj_oknaClick()
{
    for (QWidget *w : {static_cast<QWidget *>(FObraz), static_cast<QWidget *>(Form1),
                       static_cast<QWidget *>(Form2)})
        if (w->isVisible())
            w->hide();
    // A window never shown this run has no place of its own yet: its layout stays.
    if (FObraz->EverShown()) {
        lblTopObraz = QString::number(FObraz->y());
        lblLewoObraz = QString::number(FObraz->x());
    }
    if (Form1->EverShown()) {
        lblOkno1_Lewa = QString::number(Form1->x());
        lblOkno1_Top = QString::number(Form1->y());
        lblOkno1_Szer = QString::number(Form1->width());
        lblOkno1_Wys = QString::number(Form1->height());
    }
    if (Form2->EverShown()) {
        lblOkno2_Lewa = QString::number(Form2->x());
        lblOkno2_Top = QString::number(Form2->y());
        lblOkno2_Szer = QString::number(Form2->width());
        lblOkno2_Wys = QString::number(Form2->height());
    }
    pnlOk1.Color = Form1->LabelColor();
    pnlOk1.Font = Form1->LabelFont();
    pnlOk1.FontColor = Form1->LabelFontColor();
    pnlOk2.Color = Form2->LabelColor();
    pnlOk2.Font = Form2->LabelFont();
    pnlOk2.FontColor = Form2->LabelFontColor();
    WriteSettings();
}

void TFMain::mnuFAQClick()
{
    ShowHelp(QStringLiteral("Orlik.rtf"), this);
}

QString TFMain::AuthorMessage()
{
    return QStringLiteral("Orlik wer. 1.0 – przeglądarka lekcji językowych.\n"
                          "Wskazówki dla obsługi programu (F1) są w pliku Orlik.rtf "
                          "w folderze programu:\n")
           + QDir::toNativeSeparators(platform::programFolder());
}

void TFMain::mnuAutorClick()
{
    platform::showInfo(this, AuthorMessage());
}

void TFMain::mnuKoniecClick()
{
    close();
}

void TFMain::CheckHasloClick()
{
    m_hasloMasked = !m_hasloMasked;
    edHaslo->setEchoMode(m_hasloMasked ? QLineEdit::Password : QLineEdit::Normal);
}

void TFMain::BitAutoraClick()
{
    pnlAutor->setHidden(!pnlAutor->isHidden());
}

void TFMain::SB1Change()
{
    const auto pos = static_cast<unsigned short>(SB1->value());
    platform::volume().SetWaveVolume(pos, pos);
}
