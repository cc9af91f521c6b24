#include "Edycja.h"

#include "Colors.h"
#include "Dialogs.h"
#include "Fajny.h"
#include "Jpeg.h"
#include "LessonFormat.h"
#include "MemoryStream.h"
#include "PhraseCipher.h"
#include "ProgramFolder.h"
#include "SQLiteTable3.h"
#include "TextCodec.h"
#include "asfind.h"
#include "help.h"
#include "multicrypt.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QTextDocument>
#include <QVBoxLayout>

TFEdycja *FEdycja = nullptr;

namespace {

const char *const kLessonFilter = "Pliki bazowe (*.db)|*.db|Dowolne pliki (*.*)|*.*";
const char *const kPictureFilter = "Pliki graficzne (*.JPG)|*.jpg";
const char *const kSoundFilter = "Pliki muzyczne .MP3, .WAV|*.wav;*.mp3|Dowolne pliki (*.*)|*.*";
#ifndef ORLIK_DEFAULT_AUTHOR_CODE
#define ORLIK_DEFAULT_AUTHOR_CODE "kaligrafowy"
#endif
// The text the author-code field starts with (a setting of the build).
const char *const kDefaultAuthor = ORLIK_DEFAULT_AUTHOR_CODE;
const char *const kListWarning = "Błąd podczas odczytu bazy danych!";

QString lessonKeyDefault() { return QString::fromUtf8(DefaultLessonKey()); }

QString withSeparator(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QFrame *makePanel(QWidget *parent, const char *name)
{
    auto *p = new QFrame(parent);
    p->setObjectName(QLatin1String(name));
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Sunken);
    p->setLineWidth(2);
    return p;
}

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

QLineEdit *makeEdit(QWidget *parent, const char *name, const QString &text, const QRect &r)
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(r);
    return e;
}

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
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setGeometry(r);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

void colourEdit(QLineEdit *e, const QColor &c)
{
    QPalette p = e->palette();
    p.setColor(QPalette::Base, c);
    e->setPalette(p);
}

} // namespace

std::string RandomLetters()
{
    std::string r;
    auto *gen = QRandomGenerator::global();
    while (r.size() < 22) {
        const int v = int(gen->bounded(58));
        const int code = 65 + v;
        if (code >= 91 && code <= 96)
            continue;
        r.push_back(char(code));
    }
    return r;
}

// ---------------------------------------------------------------- window

// An ordinary top-level window: a tool window would be left out of the task bar and
// the window switcher, and the program's only window could get lost behind others.
TFEdycja::TFEdycja(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FEdycja"));
    FEdycja = this;
    BuildWindow();
    BuildMenu();
    FormCreate();
    qApp->installEventFilter(this);
}

TFEdycja::~TFEdycja()
{
    if (qApp)
        qApp->removeEventFilter(this);
    if (FEdycja == this)
        FEdycja = nullptr;
}

void TFEdycja::BuildWindow()
{
    setWindowTitle(QStringLiteral("Czeladnik wer.1.1"));
    resize(720, 715);
    QFont f(QStringLiteral("MS Sans Serif"), 8, QFont::Bold);
    f.setStyleHint(QFont::SansSerif);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, platform::toQColor(platform::clSilver));
    pal.setColor(QPalette::Button, platform::toQColor(platform::clSilver));
    // Locked fields must stay readable on the silver background.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text})
        pal.setColor(QPalette::Disabled, role, QColor(96, 96, 96));
    setPalette(pal);
    setAutoFillBackground(true);

    auto *central = new QWidget(this);
    auto *box = new QVBoxLayout(central);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    setCentralWidget(central);

    // ---- top: picture, lesson, identity panel
    pnlMain = makePanel(central, "pnlMain");
    pnlMain->setFixedHeight(226);
    box->addWidget(pnlMain);

    ScrollBox1 = new QScrollArea(pnlMain);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setGeometry(8, 8, 297, 208);
    ScrollBox1->setWidgetResizable(false);
    Image1 = new QLabel;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->resize(0, 0);
    ScrollBox1->setWidget(Image1);
    Image2 = new QLabel(pnlMain);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(QPixmap::fromImage(platform::decodeJpeg(PlaceholderJpeg())));
    Image2->hide();

    StaticText8 = makeLabel(pnlMain, "StaticText8", QStringLiteral("Otwarta baza:"), 318, 10);
    lblBaza = makeLabel(pnlMain, "lblBaza", QStringLiteral("brak"), 420, 10, 285);
    StaticText5 = makeLabel(pnlMain, "StaticText5", QStringLiteral("Rekordów:"), 318, 30);
    LabelCount = makeLabel(pnlMain, "LabelCount", QStringLiteral("00"), 420, 30, 100);

    GroupBox1 = new QGroupBox(QStringLiteral(" Panel autoryzacji "), pnlMain);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(312, 50, 398, 112);
    StaticText1 = makeLabel(GroupBox1, "StaticText1", QStringLiteral("Wprowadź kod autora:"), 10, 26);
    edautor = makeEdit(GroupBox1, "edautor", QString::fromUtf8(kDefaultAuthor), QRect(176, 22, 212, 22));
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
    edSerial = makeEdit(GroupBox2, "edSerial", lessonKeyDefault(), QRect(176, 14, 212, 22));
    colourEdit(edSerial, QColor(0, 255, 255));

    // ---- middle: the record's fields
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
    for (QPlainTextEdit *m : {memo1, Memo2}) {
        m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m->setTabChangesFocus(true);
    }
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

    edID = makeHidden(pnlCentrum, "edID", QStringLiteral("11"));
    edZnak1 = makeHidden(pnlCentrum, "edZnak1");
    edZnak2 = makeHidden(pnlCentrum, "edZnak2");
    edID2 = makeHidden(pnlMain, "edID2");
    edkod1 = makeHidden(pnlMain, "edkod1");
    edkod2 = makeHidden(pnlMain, "edkod2");

    // ---- the record list
    pnlGrida = makePanel(central, "pnlGrida");
    pnlGrida->setFixedHeight(190);
    box->addWidget(pnlGrida);
    auto *gl = new QVBoxLayout(pnlGrida);
    gl->setContentsMargins(3, 3, 3, 3);
    G1 = new TFajny(pnlGrida);
    G1->setObjectName(QStringLiteral("G1"));
    gl->addWidget(G1);
    G1->setOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRowSelect);
    G1->setFixedColor(platform::toQColor(platform::clSilver));
    G1->setGridLineWidth(2);
    G1->setSortOnClick(true);
    G1->setKeyType(soString);
    G1->setSearchSubstring(false);
    G1->setCaseSensitive(false);
    G1->OnClick = [this](TStringGrid *) { Guarded([&] { G1Click(); }); };
    G1->OnDblClick = [this](TStringGrid *) { Guarded([&] { G1DblClick(); }); };
    G1->OnDrawCell = [this](TStringGrid *g, int c, int r, const QRect &rect, TGridDrawState s) {
        G1DrawCell(g, c, r, rect, s);
    };

    // ---- bottom bar
    pnlDolny = makePanel(central, "pnlDolny");
    pnlDolny->setFixedHeight(41);
    box->addWidget(pnlDolny);
    QStyle *st = style();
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

    auto on = [this](QPushButton *b, void (TFEdycja::*h)()) {
        connect(b, &QPushButton::clicked, this, [this, h] { Guarded([&] { (this->*h)(); }); });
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
        if (mnuDodaj->isEnabled()) Guarded([&] { mnuDodajClick(); });
    });
    connect(btnWstaw, &QPushButton::clicked, this, [this] {
        if (mnuZapis_zmian->isEnabled()) Guarded([&] { mnuZapis_zmianClick(); });
    });
    connect(bitDelete, &QPushButton::clicked, this, [this] {
        if (mnuZniszcz->isEnabled()) Guarded([&] { mnuZniszczClick(); });
    });
    connect(edautor, &QLineEdit::textChanged, this, [this] { Guarded([&] { edautorChange(); }); });
}

void TFEdycja::BuildMenu()
{
    QMenuBar *bar = menuBar();
    auto item = [this](QMenu *menu, const char *name, const QString &text, const QKeySequence &key,
                       void (TFEdycja::*h)()) {
        QAction *a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, [this, h] { Guarded([&] { (this->*h)(); }); });
        return a;
    };
    mnuBaza = bar->addMenu(QStringLiteral("Baza"));
    mnuNowa = item(mnuBaza, "mnuNowa", QStringLiteral("Nowa baza"), {}, &TFEdycja::mnuNowaClick);
    mnuOpen = item(mnuBaza, "mnuOpen", QStringLiteral("Otwórz bazę"), {}, &TFEdycja::mnuOpenClick);
    mnuBaza->addSeparator();
    mnuRegeneruj = item(mnuBaza, "mnuRegeneruj", QStringLiteral("Regeneruj bazę"), {},
                        &TFEdycja::mnuRegenerujClick);

    mnuEdycja = bar->addMenu(QStringLiteral("Edycja"));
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

    mnuSzukanie = bar->addMenu(QStringLiteral("Szukanie"));
    mnuFind = item(mnuSzukanie, "mnuFind", QStringLiteral("Znajdź"), QKeySequence(Qt::CTRL | Qt::Key_F),
                   &TFEdycja::mnuFindClick);
    mnuFind_Nast = item(mnuSzukanie, "mnuFind_Nast", QStringLiteral("Znajdź następny"),
                        QKeySequence(Qt::Key_F3), &TFEdycja::mnuFind_NastClick);

    mnuHelp = new QAction(QStringLiteral("Pomoc"), this);
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHelp->setShortcut(QKeySequence(Qt::Key_F1));
    connect(mnuHelp, &QAction::triggered, this, [this] { Guarded([&] { mnuHelpClick(); }); });
    bar->addAction(mnuHelp);
    mnuKoniec = new QAction(QStringLiteral("Koniec"), this);
    mnuKoniec->setObjectName(QStringLiteral("mnuKoniec"));
    connect(mnuKoniec, &QAction::triggered, this, [this] { ZamknijClick(); });
    bar->addAction(mnuKoniec);
}

void TFEdycja::FormCreate()
{
    LockEditing();
    edSerial->setText(lessonKeyDefault());
    LastFolder = withSeparator(platform::programFolder());
    UpdateLessonCommands();
}

void TFEdycja::FormShow()
{
    SetupColumns();
    G1->setRowCount(2);
}

void TFEdycja::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    if (!FShownOnce) {
        FShownOnce = true;
        if (QScreen *s = screen()) {
            const QRect g = s->availableGeometry();
            move(g.center() - QPoint(width() / 2, height() / 2));
        }
        FormShow();
    }
}

// Every double quote typed into the window arrives as an apostrophe.
bool TFEdycja::eventFilter(QObject *o, QEvent *e)
{
    // The menu's shortcuts win over the edit fields' own keys (Ctrl+Ins, Ctrl+Del, Ctrl+D).
    if (e->type() == QEvent::ShortcutOverride && o->isWidgetType()) {
        auto *w = static_cast<QWidget *>(o);
        auto *k = static_cast<QKeyEvent *>(e);
        if (w == this || isAncestorOf(w)) {
            const QKeySequence pressed(k->keyCombination());
            for (QAction *a : {mnuEdytuj, mnuPierwszy, mnuDodaj, mnuZapis_zmian, mnuZniszcz, mnuFind,
                               mnuFind_Nast, mnuHelp}) {
                if (a->isEnabled() && a->shortcut() == pressed) {
                    e->ignore();
                    return true;
                }
            }
        }
    }
    if (e->type() == QEvent::KeyPress && o->isWidgetType()) {
        auto *w = static_cast<QWidget *>(o);
        auto *k = static_cast<QKeyEvent *>(e);
        if ((w == this || isAncestorOf(w)) && k->text().contains(QLatin1Char('"'))) {
            QString t = k->text();
            t.replace(QLatin1Char('"'), QLatin1Char('\''));
            QKeyEvent repl(QEvent::KeyPress, Qt::Key_Apostrophe, k->modifiers() & ~Qt::ShiftModifier,
                           t, k->isAutoRepeat(), ushort(k->count()));
            QCoreApplication::sendEvent(o, &repl);
            return true;
        }
    }
    return QMainWindow::eventFilter(o, e);
}

void TFEdycja::ZamknijClick()
{
    close();
}

// ---------------------------------------------------------------- errors

void TFEdycja::Fail(const std::exception &e)
{
    platform::showError(this, QString::fromUtf8(e.what()));
}

template <class F> void TFEdycja::Guarded(F &&f)
{
    try {
        f();
    } catch (const std::exception &e) {
        Fail(e);
    }
}

// ---------------------------------------------------------------- lock

bool TFEdycja::Locked() const
{
    return !pnlCentrum->isEnabled();
}

void TFEdycja::LockEditing()
{
    pnlCentrum->setEnabled(false);
    for (QWidget *w : std::initializer_list<QWidget *>{edlekcja, bitKoduj_autora, bitSprawdzenie, edSerial})
        w->setEnabled(false);
    mnuDodaj->setEnabled(false);
    mnuZapis_zmian->setEnabled(false);
    mnuZniszcz->setEnabled(false);
}

void TFEdycja::UnlockEditing()
{
    pnlCentrum->setEnabled(true);
    for (QWidget *w : std::initializer_list<QWidget *>{edlekcja, bitKoduj_autora, bitSprawdzenie, edSerial})
        w->setEnabled(true);
    mnuDodaj->setEnabled(true);
    mnuZapis_zmian->setEnabled(true);
    mnuZniszcz->setEnabled(true);
}

void TFEdycja::UpdateLessonCommands()
{
    mnuRegeneruj->setEnabled(Database != nullptr);
}

// ---------------------------------------------------------------- lesson files

void TFEdycja::mnuNowaClick()
{
    LastFolder = withSeparator(platform::newFilesFolder());
    const auto chosen = platform::dialogs().saveFile(this, QStringLiteral("Nowa baza"), LastFolder,
                                                     QStringLiteral("zerowa.db"),
                                                     platform::qtFilter(QString::fromUtf8(kLessonFilter)));
    if (!chosen || chosen->isEmpty())
        return;
    QString path = *chosen;
    // A name typed without extension gets the lesson's one, as the dialog proposes.
    if (QFileInfo(path).suffix().isEmpty() && !path.endsWith(QLatin1Char('.')))
        path += QStringLiteral(".db");
    if (QFileInfo::exists(path)) {
        platform::showInfo(this, QStringLiteral("Plik taki już istnieje - proszę podaj inną nazwę!"));
        return;
    }
    {
        TSQLiteDatabase fresh(platform::pathBytes(path).toStdString());
        lesson::createNewLesson(fresh);
    }
    // The new lesson replaces the shown one at once: no command may act on a record
    // of the previous lesson while writing into the new file.
    OpenLessonFile(path);
}

void TFEdycja::mnuOpenClick()
{
    const QString start = LastFileName.isEmpty() ? LastFolder : LastFileName;
    const auto chosen = platform::dialogs().openFile(this, QStringLiteral("Otwórz bazę"), start,
                                                     platform::qtFilter(QString::fromUtf8(kLessonFilter)));
    if (!chosen || chosen->isEmpty())
        return;
    OpenLessonFile(*chosen);
}

void TFEdycja::OpenLessonFile(const QString &path)
{
    LastFileName = path;
    const QFileInfo fi(path);
    LastFolder = QDir::toNativeSeparators(fi.absolutePath());
    setWindowTitle(LastFolder);

    // Whatever was shown belongs to the previous lesson: forget its record and identity.
    Database.reset();
    Query.reset();
    CurrentID = 0;
    CurrentRow = 0;
    lblRekord->setText(QStringLiteral("00"));
    ClearRecordFields();
    edID2->clear();
    edkod1->clear();
    edkod2->clear();
    ClearList();
    UpdateLessonCommands();
    LockEditing();

    auto db = std::make_shared<TSQLiteDatabase>(platform::pathBytes(path).toStdString());
    const bool repaired = lesson::repairIfNeeded(*db);   // refuses another program's database
    Database = db;
    UpdateLessonCommands();
    lblBaza->setText(fi.fileName());
    if (!repaired) {
        // Only whether a record exists matters here; pictures stay on disk.
        Query = Database->GetTable(lesson::kHasRecordsQuery);
        Query->MoveFirst();
        if (Query->Count() > 0) {
            LoadGrid();
        } else {
            ClearList();
            LoadIdentityAlone();
        }
    } else {
        ClearList();
        LoadIdentityAlone();
    }

    edSerial->setText(lessonKeyDefault());
    edautor->blockSignals(true);
    edautor->setText(QString::fromUtf8(kDefaultAuthor));
    edautor->blockSignals(false);
    edautorChange();
}

// A lesson without records still has its identity: the lock must test against it.
void TFEdycja::LoadIdentityAlone()
{
    LabelCount->setText(QStringLiteral("0"));
    if (!Database || !Database->TableExists("autor"))
        return;
    try {
        auto t = Database->GetTable("SELECT ID2, kod1, kod2, lekcja FROM autor ORDER BY ID2");
        if (t->Count() == 0)
            return;
        t->MoveFirst();
        edID2->setText(platform::fromAnsi(t->FieldByName("ID2")));
        edkod1->setText(platform::fromAnsi(t->FieldByName("kod1")));
        edkod2->setText(platform::fromAnsi(t->FieldByName("kod2")));
        edlekcja->setText(platform::fromAnsi(t->FieldByName("lekcja")));
    } catch (const std::exception &) {
        platform::showWarning(this, QString::fromUtf8(kListWarning));
    }
}

void TFEdycja::ClearList()
{
    SetupColumns();
    G1->setRowCount(2);
    LabelCount->setText(QStringLiteral("0"));
}

void TFEdycja::mnuRegenerujClick()
{
    if (!Database)
        return;
    lesson::compact(*Database);
    // The first record in table order; the others' pictures need not be read.
    Query = Database->GetTable(std::string(lesson::kSelectAll) + " LIMIT 1");
    Query->MoveFirst();
    if (Query->Count() > 0)
        LoadRecordFields();
    platform::showInfo(this, QStringLiteral("Plik bazowy  ") + lblBaza->text() +
                                 QStringLiteral("  został zregenerowany."));
}

void TFEdycja::SetupColumns()
{
    static const char *const headers[9] = {"Nr", "ID", "   Lp.", "     Fraza pierwsza", "     Fraza druga",
                                           " Plik dźwiękowy 1", " Plik dźwiękowy 2", "zn1", "zn2"};
    static const int widths[9] = {35, 0, 50, 180, 180, 110, 110, 20, 20};
    G1->ClearAllRows();
    G1->setFixedRows(1);
    G1->setFixedColor(platform::toQColor(platform::clSilver));
    G1->setColCount(9);
    for (int c = 0; c < 9; ++c) {
        G1->setCells(c, 0, QString::fromUtf8(headers[c]));
        G1->setColWidths(c, widths[c]);
    }
    G1->HideColumns(7, G1->ColCount() - 1);
}

void TFEdycja::LoadGrid()
{
    static const char *const columns[8] = {"ID", "lp", "werset1", "werset2", "muzyk1", "muzyk2",
                                           "znak1", "znak2"};
    try {
        SetupColumns();
        if (!Database)
            return;
        Query = Database->GetTable(lesson::kListQuery);
        if (Query->RowCount() == 0 && Database->GetTable(lesson::kHasRecordsQuery)->Count() == 0) {
            // The last record was deleted: an empty list, not a reading error.
            ClearList();
            CurrentRow = 0;
            lblRekord->setText(QStringLiteral("00"));
            LoadIdentityAlone();
            return;
        }
        Query->MoveFirst();
        edID2->setText(platform::fromAnsi(Query->FieldByName("ID2")));
        edkod1->setText(platform::fromAnsi(Query->FieldByName("kod1")));
        edkod2->setText(platform::fromAnsi(Query->FieldByName("kod2")));
        edlekcja->setText(platform::fromAnsi(Query->FieldByName("lekcja")));
        const int n = Query->RowCount();
        LabelCount->setText(QString::number(n));
        LoadRow = 1;
        G1->setRowCount(n + 1);
        G1->setSortOnClick(false);
        while (!Query->EOF_()) {
            G1->setCells(0, LoadRow, QString::number(LoadRow));
            for (int c = 0; c < 8; ++c)
                G1->setCells(c + 1, LoadRow, platform::fromAnsi(Query->FieldByName(columns[c])));
            ++LoadRow;
            Query->Next();
        }
        G1->viewport()->update();
    } catch (const std::exception &) {
        platform::showWarning(this, QString::fromUtf8(kListWarning));
        G1->HideColumns(7, G1->ColCount() - 1);
    }
}

// ---------------------------------------------------------------- records

bool TFEdycja::HasListedRows() const
{
    return G1->RowCount() > 1 && !G1->Cells(1, 1).isEmpty();
}

int TFEdycja::ListRowOf(std::int64_t id) const
{
    const QString key = QString::number(id);
    for (int r = 1; r < G1->RowCount(); ++r)
        if (G1->Cells(1, r) == key)
            return r;
    return 0;
}

// A new or another lesson starts with empty fields and no picture, so nothing of the
// previous lesson's record can be added to it.
void TFEdycja::ClearRecordFields()
{
    FLoaded.clear();
    edID->clear();
    for (QLineEdit *e : {edLp, edMuzyk1, edmuzyk2, edZnak1, edZnak2})
        e->clear();
    memo1->clear();
    Memo2->clear();
    ClearPicture();
    ProbePhrase1();
    ProbePhrase2();
}

void TFEdycja::ShowLoaded(QWidget *field, const std::string &bytes)
{
    const QString text = platform::fromAnsi(bytes);
    if (auto *memo = qobject_cast<QPlainTextEdit *>(field)) {
        setMemoText(memo, text);
        FLoaded[field] = {memoText(memo), bytes};
    } else if (auto *edit = qobject_cast<QLineEdit *>(field)) {
        edit->setText(text);
        FLoaded[field] = {edit->text(), bytes};
    }
}

// The edit widgets change some characters on the way in (lone CR or LF become line
// breaks): a field the user left as loaded goes back as the very bytes it was read from.
std::string TFEdycja::FieldBytes(const QWidget *field) const
{
    const auto *memo = qobject_cast<const QPlainTextEdit *>(field);
    const QString now = memo ? memoText(memo) : static_cast<const QLineEdit *>(field)->text();
    const auto it = FLoaded.constFind(field);
    if (it != FLoaded.constEnd() && it->shown == now)
        return it->bytes;
    return platform::toAnsiStd(now);
}

void TFEdycja::LoadRecordFields()
{
    const std::int64_t id = Query->FieldAsInteger(Query->FieldIndex("ID"));
    CurrentID = id;
    edID->setText(QString::number(id));
    const std::pair<QWidget *, const char *> fields[] = {
        {edLp, "lp"},         {memo1, "werset1"},    {Memo2, "werset2"}, {edMuzyk1, "muzyk1"},
        {edmuzyk2, "muzyk2"}, {edZnak1, "znak1"}, {edZnak2, "znak2"}};
    for (const auto &[field, column] : fields)
        ShowLoaded(field, Query->FieldByName(column));
    ProbePhrase1();
    ProbePhrase2();
    const int pic = Query->FieldIndex("picture");
    if (pic < 0 || Query->FieldIsNull(pic)) {
        ClearPicture();
        return;
    }
    TMemoryStream *blob = Query->FieldAsBlob(pic);
    const QByteArray bytes = blob ? QByteArray(blob->Data().data(), qsizetype(blob->Data().size()))
                                  : QByteArray();
    ShowPicture(bytes);
    const int visible = G1->VisibleRowCount();
    if (visible < CurrentRow)
        G1->setTopRow(CurrentRow - visible + 1);
    else
        G1->setTopRow(1);
}

// A click on any cell of a data row chooses it, an empty sound or mark cell included:
// whether the row holds a record shows in its ID cell.
void TFEdycja::G1Click()
{
    const int row = G1->Row();
    if (row < 1 || G1->Cells(1, row).isEmpty())
        return;
    CurrentRow = row;
    edID->setText(G1->Cells(1, row));
    lblRekord->setText(QString::number(row));
}

void TFEdycja::G1DblClick()
{
    const int row = G1->Row();
    if (row >= 1 && !G1->Cells(1, row).isEmpty())
        mnuEdytujClick();
}

void TFEdycja::SelectCurrentRow()
{
    lblRekord->setText(QString::number(CurrentRow));
    G1->FocusCell(6, CurrentRow);
    G1->setSelection(TGridRect{2, CurrentRow, 6, CurrentRow});
    G1Click();
}

void TFEdycja::mnuEdytujClick()
{
    if (!Database || !HasListedRows())
        return;
    G1Click();
    bool ok = false;
    const std::int64_t id = edID->text().toLongLong(&ok);
    if (!ok)
        return;
    CurrentID = id;
    Query = Database->GetTable(lesson::selectRecordSql(id));
    Query->MoveFirst();
    LoadRecordFields();
}

void TFEdycja::Navigate(int row)
{
    if (!HasListedRows() || row < 1 || row >= G1->RowCount() || G1->Cells(1, row).isEmpty())
        return;
    CurrentRow = row;
    lblRekord->setText(QString::number(row));
    edID->setText(G1->Cells(1, row));
    SelectCurrentRow();
    mnuEdytujClick();
}

void TFEdycja::mnuPierwszyClick()
{
    Navigate(1);
}

void TFEdycja::mnuPoprzedniClick()
{
    const int a = lblRekord->text().toInt();
    if (a <= 1)
        return;
    Navigate(a - 1);
}

void TFEdycja::mnuNastepnyClick()
{
    const int a = lblRekord->text().toInt();
    if (a >= G1->RowCount() - 1)
        return;
    Navigate(a + 1);
}

void TFEdycja::mnuOstatniClick()
{
    Navigate(G1->RowCount() - 1);
}

QString TFEdycja::memoText(const QPlainTextEdit *memo)
{
    // The raw text keeps non-breaking spaces, which the plain-text form turns into spaces.
    QString t = memo->document()->toRawText();
    for (QChar &c : t) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == QChar(0xFDD0) ||
            c == QChar(0xFDD1))
            c = QLatin1Char('\n');
    }
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

void TFEdycja::setMemoText(QPlainTextEdit *memo, const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    memo->setPlainText(t);
}

// Every field converted before anything is written, so a refused character loses nothing.
lesson::RecordFields TFEdycja::FieldsForWrite() const
{
    lesson::RecordFields f;
    f.lp = FieldBytes(edLp);
    f.werset1 = FieldBytes(memo1);
    f.werset2 = FieldBytes(Memo2);
    f.muzyk1 = FieldBytes(edMuzyk1);
    f.muzyk2 = FieldBytes(edmuzyk2);
    f.znak1 = FieldBytes(edZnak1);
    f.znak2 = FieldBytes(edZnak2);
    return f;
}

QByteArray TFEdycja::PictureForWrite() const
{
    return FPicture.isEmpty() ? PlaceholderJpeg() : FPicture;
}

bool TFEdycja::RequireRecord()
{
    if (CurrentID > 0)
        return true;
    platform::showInfo(this, QStringLiteral("Nie wczytano żadnego rekordu tej bazy - "
                                            "wybierz rekord z listy i naciśnij F2."));
    return false;
}

void TFEdycja::mnuDodajClick()
{
    if (!Database)
        return;
    const lesson::RecordFields f = FieldsForWrite();
    const QByteArray picture = PictureForWrite();
    CurrentID = lesson::addRecord(*Database, f, std::string(picture.constData(), size_t(picture.size())));
    LoadGrid();
    platform::showInfo(this, QStringLiteral("Rekord dodany do bazy. "));
}

void TFEdycja::mnuZapis_zmianClick()
{
    if (!Database || !RequireRecord())
        return;
    const lesson::RecordFields f = FieldsForWrite();
    if (platform::ask(this, QStringLiteral("Wstawić do tego rekordu nowe dane?"), platform::MsgButtons::YesNo) ==
        platform::MsgResult::No)
        return;
    const std::int64_t a = CurrentID;
    const QByteArray picture = PictureForWrite();
    const bool found =
        lesson::saveRecord(*Database, a, f, std::string(picture.constData(), size_t(picture.size())));
    if (!found) {
        // Deleted by another program meanwhile: the fields stay, ready for an add.
        const QString name = edLp->text().trimmed().isEmpty() ? QStringLiteral("o ID %1").arg(a)
                                                               : edLp->text();
        platform::showWarning(this, QStringLiteral("Rekord %1 już nie istnieje w bazie – zapisz go "
                                                   "jako nowy rekord (Ctrl+D).")
                                        .arg(name));
    }
    LoadGrid();
    G1Click();
}

void TFEdycja::mnuZniszczClick()
{
    if (!Database || !RequireRecord())
        return;
    // The question names the record that will go: the one in the edit fields.
    const int row = ListRowOf(CurrentID);
    const QString name = row > 0 ? QString::number(row) : lblRekord->text();
    const auto answer = platform::ask(this, QStringLiteral("Zniszczyć rekord ") + name +
                                                QStringLiteral("  jesteś tego pewny ?"),
                                      platform::MsgButtons::YesNoCancel);
    if (answer == platform::MsgResult::Yes) {
        lesson::deleteRecord(*Database, CurrentID);
        CurrentID = 0;
    }
    LoadGrid();
    G1Click();
}

void TFEdycja::btnZerujClick()
{
    SetPicture(PlaceholderJpeg(), platform::decodeJpeg(PlaceholderJpeg()));
    const QString space = QStringLiteral(" ");
    memo1->setPlainText(space);
    Memo2->setPlainText(space);
    edZnak1->setText(space);
    edZnak2->setText(space);
    edMuzyk1->setText(space);
    edmuzyk2->setText(space);
}

void TFEdycja::mnuFindClick()
{
    RunFind(this, G1, mnuFind_Nast);
}

void TFEdycja::mnuFind_NastClick()
{
    RunFindNext(this, G1, mnuFind_Nast);
}

void TFEdycja::mnuHelpClick()
{
    ShowHelp(QStringLiteral("Czeladnik.rtf"), this);
}

void TFEdycja::G1DrawCell(TStringGrid *grid, int col, int row, const QRect &rect, int)
{
    QPainter *p = grid->Canvas();
    if (!p)
        return;
    if (col == 2)
        p->setBrush(QColor(0, 255, 0));
    if (col > 0 && row > 0) {
        p->fillRect(rect, p->brush());
        p->drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, grid->Cells(col, row));
    }
}

// ---------------------------------------------------------------- pictures and sounds

void TFEdycja::SetPicture(const QByteArray &bytes, const QImage &image)
{
    FPicture = bytes;
    if (image.isNull()) {
        Image1->clear();
        Image1->resize(0, 0);
    } else {
        Image1->setPixmap(QPixmap::fromImage(image));
        Image1->resize(image.size());
    }
}

void TFEdycja::ClearPicture()
{
    SetPicture(QByteArray(), QImage());
}

// A picture that cannot be shown keeps its bytes, so a save writes back what the lesson held.
void TFEdycja::ShowPicture(const QByteArray &jpeg)
{
    try {
        SetPicture(jpeg, platform::decodeJpeg(jpeg));
    } catch (const platform::JpegError &) {
        SetPicture(jpeg, QImage());
        throw;
    }
}

void TFEdycja::btnFotoClick()
{
    const QString start = LastFileName.isEmpty() ? LastFolder : LastFileName;
    const auto chosen = platform::dialogs().openFile(this, QStringLiteral("Obraz"), start,
                                                     platform::qtFilter(QString::fromUtf8(kPictureFilter)));
    if (!chosen || chosen->isEmpty())
        return;
    QFile file(*chosen);
    if (!file.open(QIODevice::ReadOnly)) {
        platform::showError(this, QStringLiteral("Nie można odczytać pliku \"%1\".")
                                      .arg(QDir::toNativeSeparators(*chosen)));
        return;
    }
    const QByteArray bytes = file.readAll();
    // Only JPEG pictures can be shown by the lesson's readers: refuse anything else.
    if (!platform::looksLikeJpeg(bytes)) {
        platform::showError(this, QStringLiteral("Plik \"%1\" nie jest obrazem JPEG - "
                                                 "wybierz plik w formacie JPEG (*.jpg).")
                                      .arg(QFileInfo(*chosen).fileName()));
        return;
    }
    const QImage image = platform::decodeJpeg(bytes);   // JpegError: nothing changes
    SetPicture(bytes, image);
    Image1->update();
}

void TFEdycja::btnUsuwaClick()
{
    const auto answer = platform::ask(this, QStringLiteral("Usunąć to zdjęcie z bazy?"),
                                      platform::MsgButtons::OkCancel);
    if (answer == platform::MsgResult::Cancel)
        return;
    SetPicture(PlaceholderJpeg(), platform::decodeJpeg(PlaceholderJpeg()));
}

void TFEdycja::ChooseSound(QLineEdit *field)
{
    const QString start = LastFileName.isEmpty() ? LastFolder : LastFileName;
    const auto chosen = platform::dialogs().openFile(this, QStringLiteral("Plik dźwiękowy"), start,
                                                     platform::qtFilter(QString::fromUtf8(kSoundFilter)));
    if (!chosen || chosen->isEmpty())
        return;
    field->setText(QFileInfo(*chosen).fileName());
}

void TFEdycja::bitmuzyk1Click()
{
    ChooseSound(edMuzyk1);
}

void TFEdycja::bitMuzyk2Click()
{
    ChooseSound(edmuzyk2);
}

// ---------------------------------------------------------------- encoding

void TFEdycja::Encode(QPlainTextEdit *memo, QLineEdit *sound, QLineEdit *mark, QPushButton *koduj,
                      QPushButton *rozkoduj)
{
    if (memo->toPlainText().isEmpty())
        return;
    const std::string key = platform::toAnsiStd(edSerial->text());
    const std::string soundBytes = sound->text().isEmpty() ? std::string("brak") : FieldBytes(sound);
    const std::string phrase = PhraseCipher("E", FieldBytes(memo), key);
    const std::string name = PhraseCipher("E", soundBytes, key);
    setMemoText(memo, platform::fromAnsi(phrase));
    sound->setText(platform::fromAnsi(name));
    mark->setText(QStringLiteral("Zak"));
    rozkoduj->setEnabled(true);
    koduj->setEnabled(false);
}

void TFEdycja::Decode(QPlainTextEdit *memo, QLineEdit *sound, QLineEdit *mark, QPushButton *koduj,
                      QPushButton *rozkoduj)
{
    const std::string key = platform::toAnsiStd(edSerial->text());
    const QString phrase = platform::fromAnsi(PhraseCipher("D", platform::toAnsiStd(memoText(memo)), key));
    // A sound name chosen after the phrase was encoded is still plain: it stays as it is,
    // so the phrase can be decoded and then encoded again together with it.
    QString name = sound->text();
    try {
        name = platform::fromAnsi(PhraseCipher("D", platform::toAnsiStd(name), key));
    } catch (const std::exception &) {
    }
    setMemoText(memo, phrase);
    sound->setText(name);
    mark->setText(QStringLiteral("Nie"));
    koduj->setEnabled(true);
    rozkoduj->setEnabled(false);
}

void TFEdycja::Probe(QPlainTextEdit *memo, QPushButton *koduj, QPushButton *rozkoduj)
{
    bool encoded = false;
    try {
        PhraseCipher("D", platform::toAnsiStd(memoText(memo)), platform::toAnsiStd(edSerial->text()));
        encoded = true;
    } catch (const std::exception &) {
        encoded = false;
    }
    koduj->setEnabled(!encoded);
    rozkoduj->setEnabled(encoded);
}

void TFEdycja::bitKoduj1Click() { Encode(memo1, edMuzyk1, edZnak1, bitKoduj1, bitRozkoduj1); }
void TFEdycja::bitRozkoduj1Click() { Decode(memo1, edMuzyk1, edZnak1, bitKoduj1, bitRozkoduj1); }
void TFEdycja::bitKoduj2Click() { Encode(Memo2, edmuzyk2, edZnak2, bitKoduj2, bitRozkoduj2); }
void TFEdycja::bitRozkoduj2Click() { Decode(Memo2, edmuzyk2, edZnak2, bitKoduj2, bitRozkoduj2); }
void TFEdycja::ProbePhrase1() { Probe(memo1, bitKoduj1, bitRozkoduj1); }
void TFEdycja::ProbePhrase2() { Probe(Memo2, bitKoduj2, bitRozkoduj2); }

// ---------------------------------------------------------------- identity

void TFEdycja::edautorChange()
{
    if (!Database)
        return;   // nothing to unlock without a lesson
    std::string kod1;
    try {
        kod1 = platform::toAnsiStd(edkod1->text());
    } catch (const std::exception &) {
        kod1.clear();   // not an identity text: decrypts to nothing, like the seed
    }
    const std::string d = DecryptIdentity(kod1, IdentityKey());
    const std::string c = d.size() > 22 ? d.substr(22) : std::string();
    if (platform::firstUnencodable(edautor->text()) != QChar())
        return;
    if (platform::toAnsiStd(edautor->text()) == c)
        UnlockEditing();
}

void TFEdycja::bitKoduj_autoraClick()
{
    if (!Database)
        return;
    bool ok = false;
    IdentityID = edID2->text().toLongLong(&ok);
    if (!ok) {
        platform::showError(this, QStringLiteral("Otwarta baza nie ma danych autoryzacji (tabela autor) - "
                                                 "nie można ich zapisać."));
        return;
    }
    const std::string author = platform::toAnsiStd(edautor->text());
    const std::string name = platform::toAnsiStd(edlekcja->text());
    const std::string kod1 = EncryptIdentity(RandomLetters() + author, IdentityKey());
    const std::string kod2(kod1.rbegin(), kod1.rend());
    lesson::saveIdentity(*Database, IdentityID, kod1, kod2, name);
    edkod1->setText(QString::fromLatin1(kod1.data(), qsizetype(kod1.size())));
    edkod2->setText(QString::fromLatin1(kod2.data(), qsizetype(kod2.size())));
}

// The codes are long runs of digits that a message box cannot break: the joined text
// is cut into lines short enough to be read in full.
void TFEdycja::bitSprawdzenieClick()
{
    const QString all = edkod1->text() + edkod2->text() + edlekcja->text();
    const qsizetype perLine = 48;
    QStringList lines;
    for (qsizetype i = 0; i < all.size(); i += perLine)
        lines << all.mid(i, perLine);
    platform::showInfo(this, lines.join(QLatin1Char('\n')));
}
