// Czeladnik's window: the controls of each area and the commands they give.
#include "Edycja.h"

#include "Access.h"
#include "Application.h"
#include "Colors.h"
#include "Fajny.h"
#include "Jpeg.h"
#include "ListLook.h"
#include "PlaceholderJpeg.h"
#include "PhraseCipher.h"
#include "ScreenFit.h"

#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <functional>

namespace {

// Every area of the window is one of these sunken panels with a 2-pixel line. The name becomes the
// Qt object name, and the caller places the panel in a layout.
QFrame *makePanel(QWidget *parent, const char *name)
{
    auto *p = new QFrame(parent);
    p->setObjectName(QLatin1String(name));
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Sunken);
    p->setLineWidth(2);
    return p;
}

// The label is sized to its text before it is moved, and only a positive w then widens it, keeping
// the fitted height. For example, "lblBaza" with w 285 ends 285 wide at (420,10), while the
// default -1 leaves "Otwarta baza:" as wide as its text.
QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, int x, int y, int w = -1)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->adjustSize();
    l->move(x, y);
    if (w > 0)
        l->resize(w, l->height());
    return l;
}

// The edit is placed by an absolute rectangle inside its parent, and no layout moves it
// afterwards.
QLineEdit *makeEdit(QWidget *parent, const char *name, const QString &text, const QRect &r)
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(r);
    return e;
}

// The edit gets no geometry and is hidden at once, so it only carries text for the window's code,
// such as the "11" that edID starts with.
QLineEdit *makeHidden(QWidget *parent, const char *name, const QString &text = QString())
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(QLatin1String(name));
    e->hide();
    return e;
}

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption,
                        const QString &hint, const QRect &r)
{
    // The caption is tested after the button is made. "Koduj" holds word characters, while "..."
    // and the empty caption that navButton passes hold none, so those buttons are named by their
    // hint.
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setGeometry(r);
    // With TabFocus, a mouse click does not take focus from the field being edited, while Tab
    // still reaches the button.
    b->setFocusPolicy(Qt::TabFocus);
    // A button showing only a picture or "..." is named by its hint.
    if (!caption.contains(QRegularExpression(QStringLiteral("\\w"))))
        platform::nameByHint(b);
    return b;
}

// Only the Base role, the area behind the typed text, changes, on this one edit's palette. For
// example, edautor and edlekcja get green (0,255,0) and edSerial cyan (0,255,255).
void colourEdit(QLineEdit *e, const QColor &c)
{
    QPalette p = e->palette();
    p.setColor(QPalette::Base, c);
    e->setPalette(p);
}

} // namespace

// The window is built in a fixed order: look, fields area (top and record panels), list, bottom
// bar, then connections and accessible names. The scroll wrappers come last because their sizes
// are measured from the children the Build* calls have already placed. ConnectButtons and
// NameFields dereference widgets, so they must follow every Build* call.
void TFEdycja::BuildWindow()
{
    setWindowTitle(QStringLiteral("Czeladnik wer.1.1"));
    platform::installFocusFrame();
    resize(720, 715);
    // If "MS Sans Serif" is missing, the SansSerif hint lets Qt substitute a sans-serif face at
    // the same size and weight.
    QFont f(QStringLiteral("MS Sans Serif"), 8, QFont::Bold);
    f.setStyleHint(QFont::SansSerif);
    setFont(f);
    QPalette pal = palette();
    // Window and Button share silver, so panels, group boxes and buttons show one background.
    pal.setColor(QPalette::Window, platform::toQColor(platform::clSilver));
    pal.setColor(QPalette::Button, platform::toQColor(platform::clSilver));
    // Locked fields must stay readable on the silver background.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text})
        pal.setColor(QPalette::Disabled, role, QColor(96, 96, 96));
    setPalette(pal);
    // Without auto-fill, the silver Window colour set above would not be painted behind the
    // window's contents.
    setAutoFillBackground(true);

    auto *central = new QWidget(this);
    auto *box = new QVBoxLayout(central);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    // This is set before the Build* calls because each takes centralWidget() as its panel's
    // parent. Adding a panel to fieldsBox then reparents it into fields.
    setCentralWidget(central);
    // The fields take the room the list and the command bar leave: on a small or
    // scaled screen they scroll, while the list and the bar stay in view.
    auto *fields = new QWidget(central);
    fields->setObjectName(QStringLiteral("obszarPol"));
    auto *fieldsBox = new QVBoxLayout(fields);
    fieldsBox->setContentsMargins(0, 0, 0, 0);
    fieldsBox->setSpacing(0);

    BuildTopPanel(fieldsBox);
    BuildRecordPanel(fieldsBox);
    BuildListPanel(box);
    BuildBottomBar(box);
    ConnectButtons();
    NameFields();
    // The slack is twice a panel's frame width plus 4 pixels; a frame width of 2 gives 8.
    const int margin = 2 * pnlCentrum->frameWidth() + 4;
    // Each panel's children reach is measured with that margin, and expandedTo keeps the larger
    // width and height of the four. The widest area therefore sets the width the window needs
    // before it scrolls.
    const QSize reach = platform::childrenReach(pnlMain, margin)
                            .expandedTo(platform::childrenReach(pnlCentrum, margin))
                            .expandedTo(platform::childrenReach(pnlGrida, margin))
                            .expandedTo(platform::childrenReach(pnlDolny, margin));
    // pnlMain has a fixed height of 226, while pnlCentrum has none and stretches, so its share is
    // measured from how far its children reach.
    const int fieldsHeight = pnlMain->height() + platform::childrenReach(pnlCentrum, margin).height();
    // Index 0 puts the fields above the list and bar already in box. Stretch 1 gives the fields
    // every pixel left over, since pnlGrida (190) and pnlDolny (41) are fixed.
    box->insertWidget(0, platform::scrollWhenSmall(fields, QSize(reach.width(), fieldsHeight)), 1);
    // A screen too small even for the list and the bar scrolls the whole window; the
    // menu stays above it.
    const int smallestFields = pnlMain->height() / 3;
    central->setObjectName(QStringLiteral("obszarOkna"));
    // central, with its fields wrapper already inside, is wrapped again, and the result replaces
    // it as the central widget. The menu bar belongs to the main window, so it stays outside this
    // scrolling.
    setCentralWidget(platform::scrollWhenSmall(
        central, QSize(reach.width(), smallestFields + pnlGrida->height() + pnlDolny->height())));
}

// Each field is named by the label in front of it.
void TFEdycja::NameFields()
{
    platform::nameByLabel(StaticText1, edautor);
    platform::nameByLabel(StaticText2, edlekcja);
    platform::nameByLabel(StaticText7, edSerial);
    platform::nameByLabel(StaticText3, edLp);
    platform::nameByLabel(StaticText4, memo1);
    platform::nameByLabel(StaticText6, Memo2);
    // The two sound fields share one label; each is named after its list column.
    edMuzyk1->setAccessibleName(QStringLiteral("Plik dźwiękowy 1"));
    edmuzyk2->setAccessibleName(QStringLiteral("Plik dźwiękowy 2"));
    platform::nameByLabel(StaticText11, edMuzyk1);
    // A name is given only when none was set, so a name the scroll box already has is kept.
    if (ScrollBox1->accessibleName().isEmpty())
        ScrollBox1->setAccessibleName(QStringLiteral("Obraz rekordu"));
    G1->setAccessibleName(QStringLiteral("Lista rekordów"));
}

// The top band has a fixed height: the picture box on the left (x 8 to 305), the identity controls
// from x 312.
void TFEdycja::BuildTopPanel(QVBoxLayout *box)
{
    QWidget *central = centralWidget();
    pnlMain = makePanel(central, "pnlMain");
    pnlMain->setFixedHeight(226);
    box->addWidget(pnlMain);

    ScrollBox1 = new QScrollArea(pnlMain);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setGeometry(8, 8, 297, 208);
    // With widgetResizable off, the label keeps its own size and the scroll area adds scroll bars
    // when that size exceeds the box.
    ScrollBox1->setWidgetResizable(false);
    Image1 = new QLabel;
    Image1->setObjectName(QStringLiteral("Image1"));
    // Zero size keeps the box empty until SetPicture gives the label a pixmap and the size of the
    // shown image.
    Image1->resize(0, 0);
    ScrollBox1->setWidget(Image1);
    Image2 = new QLabel(pnlMain);
    Image2->setObjectName(QStringLiteral("Image2"));
    // The placeholder JPEG is decoded once here into a hidden label.
    Image2->setPixmap(QPixmap::fromImage(platform::decodeJpeg(platform::PlaceholderJpeg())));
    Image2->hide();

    // This is called last because every identity control is a child of pnlMain, created above.
    BuildIdentityPanel();
}

// Both group boxes fit inside pnlMain's 226 pixels: the first spans y 50 to 162, the second y 166
// to 216. The "brak" and "00" texts only show until the window's code fills them.
void TFEdycja::BuildIdentityPanel()
{
    StaticText8 = makeLabel(pnlMain, "StaticText8", QStringLiteral("Otwarta baza:"), 318, 10);
    lblBaza = makeLabel(pnlMain, "lblBaza", QStringLiteral("brak"), 420, 10, 285);
    StaticText5 = makeLabel(pnlMain, "StaticText5", QStringLiteral("Rekordów:"), 318, 30);
    LabelCount = makeLabel(pnlMain, "LabelCount", QStringLiteral("00"), 420, 30, 100);

    GroupBox1 = new QGroupBox(QStringLiteral(" Panel autoryzacji "), pnlMain);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(312, 50, 398, 112);
    StaticText1 = makeLabel(GroupBox1, "StaticText1", QStringLiteral("Wprowadź kod autora:"), 10, 26);
    // The author code starts from editor::DefaultAuthorCode(), read as UTF-8.
    edautor = makeEdit(GroupBox1, "edautor", QString::fromUtf8(editor::DefaultAuthorCode()), QRect(176, 22, 212, 22));
    StaticText2 = makeLabel(GroupBox1, "StaticText2", QStringLiteral("Symbol (bazy) lekcji:"), 10, 54);
    edlekcja = makeEdit(GroupBox1, "edlekcja", QStringLiteral("lekcja 001"), QRect(176, 50, 212, 22));
    colourEdit(edautor, QColor(0, 255, 0));
    colourEdit(edlekcja, QColor(0, 255, 0));
    bitKoduj_autora = makeButton(GroupBox1, "bitKoduj_autora", QStringLiteral("Zapis zmian"),
                                 QStringLiteral("Szyfruje i zapisuje do bazy dane z panelu autoryzacji"),
                                 QRect(176, 78, 104, 26));
    bitSprawdzenie = makeButton(GroupBox1, "bitSprawdzenie", QStringLiteral("Sprawdź kod"),
                                QStringLiteral("Pokazuje postać zapisanych danych"), QRect(284, 78, 104, 26));

    GroupBox2 = new QGroupBox(pnlMain);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(312, 166, 398, 50);
    StaticText7 = makeLabel(GroupBox2, "StaticText7", QStringLiteral("Klucz (serial) dla bazy:"), 10, 18);
    // The serial starts from DefaultLessonKey(). LessonKey() later reads this field's text as the
    // key for every Encode, Decode and Probe.
    edSerial = makeEdit(GroupBox2, "edSerial", QString::fromUtf8(DefaultLessonKey()), QRect(176, 14, 212, 22));
    colourEdit(edSerial, QColor(0, 255, 255));

}

// The record panel has stretch 1 and no fixed height, so it takes the height the fields area
// leaves after pnlMain's 226.
void TFEdycja::BuildRecordPanel(QVBoxLayout *box)
{
    QWidget *central = centralWidget();
    pnlCentrum = makePanel(central, "pnlCentrum");
    box->addWidget(pnlCentrum, 1);
    StaticText3 = makeLabel(pnlCentrum, "StaticText3", QStringLiteral("Kolejność aktywacji treści w bazie:"), 10, 10);
    edLp = makeEdit(pnlCentrum, "edLp", QStringLiteral("001"), QRect(250, 6, 80, 22));

    StaticText4 = makeLabel(pnlCentrum, "StaticText4", QStringLiteral("Fraza 1:"), 10, 34);
    memo1 = new QPlainTextEdit(pnlCentrum);
    memo1->setObjectName(QStringLiteral("memo1"));
    memo1->setGeometry(10, 50, 540, 56);
    StaticText6 = makeLabel(pnlCentrum, "StaticText6", QStringLiteral("Fraza 2:"), 10, 110);
    Memo2 = new QPlainTextEdit(pnlCentrum);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setGeometry(10, 126, 540, 56);
    // Scroll bars that are always on keep the text width steady as lines are added. Tab changes
    // focus, so Tab leaves the memo instead of typing a tab character.
    for (QPlainTextEdit *m : {memo1, Memo2}) {
        m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m->setTabChangesFocus(true);
    }
    // Each phrase's pair of buttons sits level with its memo (y 50 and y 126), and Encode and
    // Decode enable one and disable the other.
    bitKoduj1 = makeButton(pnlCentrum, "bitKoduj1", QStringLiteral("Koduj"),
                           QStringLiteral("Koduje tekst pola fraza1"), QRect(560, 50, 70, 26));
    bitRozkoduj1 = makeButton(pnlCentrum, "bitRozkoduj1", QStringLiteral("Rozkoduj"),
                              QStringLiteral("Rozkodowuje tekst frazy 1"), QRect(634, 50, 72, 26));
    bitKoduj2 = makeButton(pnlCentrum, "bitKoduj2", QStringLiteral("Koduj"),
                           QStringLiteral("Koduje tekst pola fraza 2"), QRect(560, 126, 70, 26));
    bitRozkoduj2 = makeButton(pnlCentrum, "bitRozkoduj2", QStringLiteral("Rozkoduj"),
                              QStringLiteral("Rozkodowuje tekst frazy 2"), QRect(634, 126, 72, 26));

    StaticText10 = makeLabel(pnlCentrum, "StaticText10", QStringLiteral("Obsługa obrazów:"), 10, 196);
    btnFoto = makeButton(pnlCentrum, "btnFoto", QStringLiteral("Foto"),
                         QStringLiteral("Wprowadza obraz w pole graficzne"), QRect(130, 190, 56, 26));
    btnUsuwa = makeButton(pnlCentrum, "btnUsuwa", QStringLiteral("Usuń"),
                          QStringLiteral("Wymazuje obraz z pola graficznego"), QRect(190, 190, 56, 26));
    StaticText11 = makeLabel(pnlCentrum, "StaticText11", QStringLiteral("Pliki dzwiękowe:"), 262, 196);
    edMuzyk1 = makeEdit(pnlCentrum, "edMuzyk1", QStringLiteral("edMuzyk1"), QRect(380, 192, 132, 22));
    bitmuzyk1 = makeButton(pnlCentrum, "bitmuzyk1", QStringLiteral("..."),
                           QStringLiteral("Wprowadza do bazy plik do frazy 1"), QRect(514, 191, 26, 24));
    edmuzyk2 = makeEdit(pnlCentrum, "edmuzyk2", QStringLiteral("edmuzyk2"), QRect(546, 192, 132, 22));
    bitMuzyk2 = makeButton(pnlCentrum, "bitMuzyk2", QStringLiteral("..."),
                           QStringLiteral("Wprowadza do bazy plik do frazy 2"), QRect(680, 191, 26, 24));

    // These hidden edits keep values out of sight. edZnak1 and edZnak2 receive the mark that
    // Encode and Decode compute for phrases 1 and 2.
    edID = makeHidden(pnlCentrum, "edID", QStringLiteral("11"));
    edZnak1 = makeHidden(pnlCentrum, "edZnak1");
    edZnak2 = makeHidden(pnlCentrum, "edZnak2");
    // These three are parented to pnlMain rather than pnlCentrum; hidden, their placement draws
    // nothing.
    edID2 = makeHidden(pnlMain, "edID2");
    edkod1 = makeHidden(pnlMain, "edkod1");
    edkod2 = makeHidden(pnlMain, "edkod2");

}

// The list band has a fixed height of 190 and a 3-pixel margin, and its layout makes G1 fill it.
void TFEdycja::BuildListPanel(QVBoxLayout *box)
{
    QWidget *central = centralWidget();
    pnlGrida = makePanel(central, "pnlGrida");
    pnlGrida->setFixedHeight(190);
    box->addWidget(pnlGrida);
    auto *gl = new QVBoxLayout(pnlGrida);
    gl->setContentsMargins(3, 3, 3, 3);
    G1 = new TFajny(pnlGrida);
    G1->setObjectName(QStringLiteral("G1"));
    gl->addWidget(G1);
    // Options and sorting settings are passed as named; the grid applies them.
    G1->setOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRowSelect);
    G1->setFixedColor(platform::toQColor(platform::clSilver));
    G1->setGridLineWidth(2);
    G1->setSortOnClick(true);
    G1->setKeyType(soString);
    G1->setSearchSubstring(false);
    G1->setCaseSensitive(false);
    // Click and double click go through platform::guarded, like every button and menu handler
    // connected in this file apart from the Koniec item.
    G1->OnClick = [this](TStringGrid *) { platform::guarded([&] { G1Click(); }); };
    G1->OnDblClick = [this](TStringGrid *) { platform::guarded([&] { G1DblClick(); }); };
    // The lambda captures nothing: it draws through the grid it is given and passes false as
    // DrawListCell's last argument.
    G1->OnDrawCell = [](TStringGrid *g, int c, int r, const QRect &rect, TGridDrawState) {
        lessonlist::DrawListCell(*g, c, r, rect, false);
    };

}

// The bottom bar is 41 tall, and its 27-pixel buttons at y 7 end at 34.
void TFEdycja::BuildBottomBar(QVBoxLayout *box)
{
    QWidget *central = centralWidget();
    pnlDolny = makePanel(central, "pnlDolny");
    pnlDolny->setFixedHeight(41);
    box->addWidget(pnlDolny);
    QStyle *st = style();
    // st is captured by reference, which holds because the lambda is only called inside this
    // method. The navigation buttons sit 38 pixels apart (8, 46, 84, 122), and a wider gap before
    // x 176 sets off the write buttons.
    auto navButton = [&](const char *name, QStyle::StandardPixmap icon, const QString &hint, int x) {
        QPushButton *b = makeButton(pnlDolny, name, QString(), hint, QRect(x, 7, 36, 27));
        b->setIcon(st->standardIcon(icon));
        return b;
    };
    bitPierwszy = navButton("bitPierwszy", QStyle::SP_MediaSkipBackward, QStringLiteral("Pierwszy rekord"), 8);
    bitPoprzedni = navButton("bitPoprzedni", QStyle::SP_MediaSeekBackward, QStringLiteral("Poprzedni rekord"), 46);
    bitNastepny = navButton("bitNastepny", QStyle::SP_MediaSeekForward, QStringLiteral("Następny rekord"), 84);
    bitOstatni = navButton("bitOstatni", QStyle::SP_MediaSkipForward, QStringLiteral("Ostatni rekord"), 122);
    bitDodaj = navButton("bitDodaj", QStyle::SP_FileDialogNewFolder, QStringLiteral("Dodaje rekord"), 176);
    btnWstaw = navButton("btnWstaw", QStyle::SP_DialogSaveButton,
                         QStringLiteral("Wstawia dane do aktualnego rekordu"), 214);
    bitDelete = navButton("bitDelete", QStyle::SP_TrashIcon, QStringLiteral("Usuwa widoczny rekord"), 252);
    StaticText9 = makeLabel(pnlDolny, "StaticText9", QStringLiteral("Aktualny rekord:"), 310, 13);
    lblRekord = makeLabel(pnlDolny, "lblRekord", QStringLiteral("00"), 430, 13, 60);
    btnZeruj = makeButton(pnlDolny, "btnZeruj", QStringLiteral("Czyść"),
                          QStringLiteral("Wymazuje treści pól bazy"), QRect(520, 7, 88, 27));
    btnZamknij = makeButton(pnlDolny, "btnZamknij", QStringLiteral("Zamknij"),
                            QStringLiteral("Koniec pracy z programem"), QRect(614, 7, 92, 27));

}

void TFEdycja::ConnectButtons()
{
    // h is a pointer to a TFEdycja member, so each button reaches its handler through the same
    // guarded wrapper.
    auto on = [this](QPushButton *b, void (TFEdycja::*h)()) {
        connect(b, &QPushButton::clicked, this, [this, h] { platform::guarded([&] { (this->*h)(); }); });
    };
    on(bitKoduj_autora, &TFEdycja::bitKoduj_autoraClick);
    on(bitSprawdzenie, &TFEdycja::bitSprawdzenieClick);
    on(bitKoduj1, &TFEdycja::bitKoduj1Click);
    on(bitRozkoduj1, &TFEdycja::bitRozkoduj1Click);
    on(bitKoduj2, &TFEdycja::bitKoduj2Click);
    on(bitRozkoduj2, &TFEdycja::bitRozkoduj2Click);
    on(btnFoto, &TFEdycja::btnFotoClick);
    on(btnUsuwa, &TFEdycja::btnUsuwaClick);
    on(bitmuzyk1, &TFEdycja::bitmuzyk1Click);
    on(bitMuzyk2, &TFEdycja::bitMuzyk2Click);
    on(bitPierwszy, &TFEdycja::mnuPierwszyClick);
    on(bitPoprzedni, &TFEdycja::mnuPoprzedniClick);
    on(bitNastepny, &TFEdycja::mnuNastepnyClick);
    on(bitOstatni, &TFEdycja::mnuOstatniClick);
    on(btnZeruj, &TFEdycja::btnZerujClick);
    on(btnZamknij, &TFEdycja::ZamknijClick);
    // The write buttons obey their menu items, so the lock governs both.
    connect(bitDodaj, &QPushButton::clicked, this, [this] {
        if (mnuDodaj->isEnabled()) platform::guarded([&] { mnuDodajClick(); });
    });
    connect(btnWstaw, &QPushButton::clicked, this, [this] {
        if (mnuZapis_zmian->isEnabled()) platform::guarded([&] { mnuZapis_zmianClick(); });
    });
    connect(bitDelete, &QPushButton::clicked, this, [this] {
        if (mnuZniszcz->isEnabled()) platform::guarded([&] { mnuZniszczClick(); });
    });
    // textChanged fires on setText as well as on typing, so edautorChange also runs when the code
    // fills the field.
    connect(edautor, &QLineEdit::textChanged, this, [this] { platform::guarded([&] { edautorChange(); }); });
}

void TFEdycja::BuildMenu()
{
    QMenuBar *bar = menuBar();
    // An empty key sequence, as {} passes, leaves the action without a shortcut. Every item's
    // handler runs through platform::guarded.
    auto item = [this](QMenu *menu, const char *name, const QString &text, const QKeySequence &key,
                       void (TFEdycja::*h)()) {
        QAction *a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, [this, h] { platform::guarded([&] { (this->*h)(); }); });
        return a;
    };
    mnuBaza = bar->addMenu(QStringLiteral("Baza"));
    mnuBaza->setObjectName(QStringLiteral("mnuBaza"));
    mnuNowa = item(mnuBaza, "mnuNowa", QStringLiteral("Nowa baza"), {}, &TFEdycja::mnuNowaClick);
    mnuOpen = item(mnuBaza, "mnuOpen", QStringLiteral("Otwórz bazę"), {}, &TFEdycja::mnuOpenClick);
    // Ctrl+Shift+S: the usual key of "save as", taken by no other command of the window.
    mnuZapiszKopie = item(mnuBaza, "mnuZapiszKopie", QStringLiteral("Zapisz kopię jako…"),
                          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &TFEdycja::mnuZapiszKopieClick);
    mnuZapiszKopie->setStatusTip(QStringLiteral("Zapisuje kopię lekcji z jej nagraniami w wybranym katalogu "
                                                "i otwiera tę kopię"));
    // The tooltip copies the status tip, so both show the same text.
    mnuZapiszKopie->setToolTip(mnuZapiszKopie->statusTip());
    mnuBaza->addSeparator();
    mnuRegeneruj = item(mnuBaza, "mnuRegeneruj", QStringLiteral("Regeneruj bazę"), {},
                        &TFEdycja::mnuRegenerujClick);
    BuildToolsMenu();

    mnuEdycja = bar->addMenu(QStringLiteral("Edycja"));
    mnuEdycja->setObjectName(QStringLiteral("mnuEdycja"));
    mnuEdytuj = item(mnuEdycja, "mnuEdytuj", QStringLiteral("Edycja aktualnego rekordu"),
                     QKeySequence(Qt::Key_F2), &TFEdycja::mnuEdytujClick);
    mnuPierwszy = item(mnuEdycja, "mnuPierwszy", QStringLiteral("Pierwszy rekord"),
                       QKeySequence(Qt::CTRL | Qt::Key_P), &TFEdycja::mnuPierwszyClick);
    mnuPoprzedni = item(mnuEdycja, "mnuPoprzedni", QStringLiteral("Poprzedni rekord"), {},
                        &TFEdycja::mnuPoprzedniClick);
    mnuNastepny = item(mnuEdycja, "mnuNastepny", QStringLiteral("Następny rekord"), {},
                       &TFEdycja::mnuNastepnyClick);
    mnuOstatni = item(mnuEdycja, "mnuOstatni", QStringLiteral("Ostatni rekord"), {},
                      &TFEdycja::mnuOstatniClick);
    mnuEdycja->addSeparator();
    mnuDodaj = item(mnuEdycja, "mnuDodaj", QStringLiteral("Dodaj rekord"),
                    QKeySequence(Qt::CTRL | Qt::Key_D), &TFEdycja::mnuDodajClick);
    mnuZapis_zmian = item(mnuEdycja, "mnuZapis_zmian", QStringLiteral("Zapis zmian w rekordzie"),
                          QKeySequence(Qt::CTRL | Qt::Key_Insert), &TFEdycja::mnuZapis_zmianClick);
    mnuEdycja->addSeparator();
    mnuZniszcz = item(mnuEdycja, "mnuZniszcz", QStringLiteral("Zniszcz wybrany rekord"),
                      QKeySequence(Qt::CTRL | Qt::Key_Delete), &TFEdycja::mnuZniszczClick);
    mnuEdycja->addSeparator();
    // Writes nothing, so it works on a locked lesson too.
    item(mnuEdycja, "mnuPodglad", QStringLiteral("Podgląd"), QKeySequence(Qt::Key_F5), &TFEdycja::mnuPodgladClick);
    item(mnuEdycja, "mnuLista", QStringLiteral("Lista rekordów (przejdź i wróć)"), QKeySequence(Qt::Key_F6),
         &TFEdycja::mnuListaClick);

    mnuSzukanie = bar->addMenu(QStringLiteral("Szukanie"));
    mnuSzukanie->setObjectName(QStringLiteral("mnuSzukanie"));
    mnuFind = item(mnuSzukanie, "mnuFind", QStringLiteral("Znajdź"), QKeySequence(Qt::CTRL | Qt::Key_F),
                   &TFEdycja::mnuFindClick);
    mnuFind_Nast = item(mnuSzukanie, "mnuFind_Nast", QStringLiteral("Znajdź następny"),
                        QKeySequence(Qt::Key_F3), &TFEdycja::mnuFind_NastClick);
    item(mnuSzukanie, "mnuZamien", QStringLiteral("Zamień…"), QKeySequence(Qt::CTRL | Qt::Key_H),
         &TFEdycja::mnuZamienClick);

    // Pomoc and Koniec are actions placed directly on the bar, so a click runs them without
    // opening a menu.
    mnuHelp = new QAction(QStringLiteral("Pomoc"), this);
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHelp->setShortcut(QKeySequence(Qt::Key_F1));
    connect(mnuHelp, &QAction::triggered, this, [this] { platform::guarded([&] { mnuHelpClick(); }); });
    bar->addAction(mnuHelp);
    mnuKoniec = new QAction(QStringLiteral("Koniec"), this);
    mnuKoniec->setObjectName(QStringLiteral("mnuKoniec"));
    connect(mnuKoniec, &QAction::triggered, this, [this] { ZamknijClick(); });
    bar->addAction(mnuKoniec);
    // This runs last because open() reads mnuBaza, mnuEdycja and mnuSzukanie when the keys are
    // built, and the Alt+P and Alt+K keys trigger mnuHelp and mnuKoniec.
    BuildMenuKeys();
}

// The menus open from the keyboard with keys the program leaves free: Alt and the
// first letter of a menu opens it (Alt+P gives help, Alt+K ends, as their items do),
// F10 opens the first menu; the arrows then move through the menu bar.
void TFEdycja::BuildMenuKeys()
{
    // Each key is an action added to the window with WindowShortcut context, so it works while
    // focus is in any child field.
    auto key = [this](const QKeySequence &k, const char *name, std::function<void()> run) {
        auto *a = new QAction(this);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(k);
        a->setShortcutContext(Qt::WindowShortcut);
        // run is moved into the slot, and every key press goes through platform::guarded.
        connect(a, &QAction::triggered, this, [run = std::move(run)] { platform::guarded(run); });
        addAction(a);
    };
    // Activating the menu's action on the bar opens its popup. The loop then picks the first item
    // that is enabled, visible and not a separator; if there is none, the menu opens with nothing
    // chosen.
    auto open = [this](QMenu *menu) {
        // Opened from the keyboard, a menu shows its first item chosen.
        return [this, menu] {
            menuBar()->setActiveAction(menu->menuAction());
            for (QAction *a : menu->actions())
                if (!a->isSeparator() && a->isEnabled() && a->isVisible()) {
                    menu->setActiveAction(a);
                    break;
                }
        };
    };
    key(QKeySequence(Qt::ALT | Qt::Key_B), "keyMenuBaza", open(mnuBaza));
    key(QKeySequence(Qt::ALT | Qt::Key_E), "keyMenuEdycja", open(mnuEdycja));
    key(QKeySequence(Qt::ALT | Qt::Key_S), "keyMenuSzukanie", open(mnuSzukanie));
    // F10 opens the same first menu as Alt+B.
    key(QKeySequence(Qt::Key_F10), "keyMenuBar", open(mnuBaza));
    // Triggering the existing actions runs the same handlers a click on Pomoc or Koniec runs.
    key(QKeySequence(Qt::ALT | Qt::Key_P), "keyMenuPomoc", [this] { mnuHelp->trigger(); });
    key(QKeySequence(Qt::ALT | Qt::Key_K), "keyMenuKoniec", [this] { mnuKoniec->trigger(); });
}
