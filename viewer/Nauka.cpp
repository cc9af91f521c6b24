/*
 * Builds the study window: TStudyPicture shows a card's JPEG scaled to fit, and TFNauka lays out
 * the labels and buttons, creates a viewer::StudyCore with itself as the receiver of card, status
 * and notice updates, and forwards clicks and keys to that core. Every command runs through
 * Command, which turns a study::StoreError into a message with its own prefix and passes any other
 * exception to platform::reportException. A local StudyOptionsDialog edits a copy of
 * study::Options and can release suspended records at once through a callback. Keys reach
 * HandleKey through an event filter on the window and its children, so they win over other
 * shortcuts; closing stops the core once, shows a summary and emits Closed.
 */
#include "Nauka.h"

#include "Access.h"
#include "Dialogs.h"
#include "Grades.h"
#include "Guarded.h"
#include "Jpeg.h"
#include "ScreenFit.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// Buttons never become the default on focus, so Return is left to the window's own key handling;
// StrongFocus lets Tab reach them, which SpaceOrEnter relies on to click a focused button.
QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // The mnemonic marker is dropped from the spoken name, so "&Ustawienia nauki…" is read as
    // "Ustawienia nauki…".
    b->setAccessibleName(QString(caption).remove(u'&'));
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

QRadioButton *radio(QWidget *parent, const char *name, const QString &caption)
{
    auto *r = new QRadioButton(caption, parent);
    r->setObjectName(QString::fromLatin1(name));
    r->setAccessibleName(QString(caption).remove(u'&'));
    return r;
}

// idleName is the accessible name while the label is empty; say() puts it back whenever the text
// is cleared.
QLabel *label(QWidget *parent, const char *name, const QString &idleName)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAccessibleName(idleName);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignCenter);
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    return l;
}

// A label says its text to assistive technology; an empty one keeps its idle name.
void say(QLabel *l, const QString &text, const QString &idleName)
{
    if (text.isEmpty())
        l->setAccessibleName(idleName);
    else
        platform::announce(l, text);
}

// The count follows the caption, so 3 suspended records give "P&rzywróć zawieszone (3)", with
// Alt+R as mnemonic.
QString restoreCaption(int suspended)
{
    return QStringLiteral("P&rzywróć zawieszone (%1)").arg(suspended);
}

// The learner's options for this lesson, asked in a dialog of their own.
class StudyOptionsDialog : public QDialog {
public:
    // release: brings the suspended records back at once; returns how many (-1: failed).
    StudyOptionsDialog(const study::Options &o, int suspended, std::function<int()> release, QWidget *parent)
        : QDialog(parent), FOptions(o), FRelease(std::move(release))
    {
        setObjectName(QStringLiteral("StudyOptions"));
        setWindowTitle(QStringLiteral("Ustawienia nauki"));
        setAccessibleName(windowTitle());
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(directionBox(o));
        layout->addWidget(learnedBox(o));
        layout->addLayout(numbersForm(o));
        chkLosowo = new QCheckBox(QStringLiteral("&Losowa kolejność nowych rekordów"), this);
        chkLosowo->setObjectName(QStringLiteral("chkLosowo"));
        chkLosowo->setAccessibleName(QStringLiteral("Losowa kolejność nowych rekordów"));
        chkLosowo->setChecked(o.shuffleNew);
        layout->addWidget(chkLosowo);
        // The button starts disabled when the count is 0, including when reading the count failed
        // and the caller passed 0.
        btnPrzywroc = button(this, "btnPrzywroc", restoreCaption(suspended));
        btnPrzywroc->setToolTip(QStringLiteral("Zawieszone rekordy tej lekcji wracają do nauki od razu."));
        btnPrzywroc->setEnabled(suspended > 0);
        connect(btnPrzywroc, &QPushButton::clicked, this, [this] { releaseSuspended(); });
        layout->addWidget(btnPrzywroc, 0, Qt::AlignLeft);
        layout->addWidget(closeButtons());
    }

    // Starts from the copy taken at construction, so any option the dialog does not show comes
    // back unchanged.
    study::Options options() const
    {
        study::Options o = FOptions;
        o.direction = rb[1]->isChecked() ? study::Direction::Backward
                      : rb[2]->isChecked() ? study::Direction::Listening
                                           : study::Direction::Forward;
        // learned is 1 only when the first phrase is checked; otherwise it is 2.
        o.learned = rbFraza1->isChecked() ? 1 : 2;
        o.newPerDay = edNowe->value();
        o.reviewsPerDay = edPowtorki->value();
        // The spin box already limits the range; the clamp keeps the rule even if the value
        // arrives by another path.
        o.retention = std::clamp(edRetencja->value(), study::kMinRetention, study::kMaxRetention);
        o.shuffleNew = chkLosowo->isChecked();
        return o;
    }

protected:
    // Only a show requested by the program is fitted; spontaneous shows from the window system,
    // such as restoring from minimized, keep the place the user left.
    void showEvent(QShowEvent *e) override
    {
        QDialog::showEvent(e);
        if (!e->spontaneous())
            platform::fitOnScreen(this);
    }

private:
    QGroupBox *directionBox(const study::Options &o)
    {
        auto *box = new QGroupBox(QStringLiteral("Kierunek"), this);
        auto *l = new QVBoxLayout(box);
        rb[0] = radio(box, "rbPrzod", QStringLiteral("Fraza &1 → fraza 2"));
        rb[1] = radio(box, "rbTyl", QStringLiteral("Fraza &2 → fraza 1"));
        rb[2] = radio(box, "rbSluch", QStringLiteral("&Słuchanie: nagranie uczonej frazy, znaczenie na żądanie"));
        for (QRadioButton *r : rb)
            l->addWidget(r);
        // The enum's value picks the button, so Forward, Backward and Listening must be 0, 1 and 2
        // to match the order options() reads back; any other value would index past rb.
        rb[int(o.direction)]->setChecked(true);
        return box;
    }

    QGroupBox *learnedBox(const study::Options &o)
    {
        auto *box = new QGroupBox(QStringLiteral("Uczona fraza"), this);
        auto *l = new QVBoxLayout(box);
        rbFraza1 = radio(box, "rbFraza1", QStringLiteral("Fraza 1"));
        rbFraza2 = radio(box, "rbFraza2", QStringLiteral("Fraza 2"));
        (o.learned == 1 ? rbFraza1 : rbFraza2)->setChecked(true);
        // Lines of its own: a wrapped label in a group box is given too little height.
        auto *why = new QLabel(QStringLiteral("Fraza w języku, którego się uczysz.\nSłuchanie odtwarza jej "
                                              "nagranie, a znaczeniem jest druga fraza."),
                               box);
        why->setObjectName(QStringLiteral("lblUczona"));
        // Line breaks become spaces in the spoken text, and both radio buttons carry it as their
        // description, so the explanation is read when either gets focus.
        why->setAccessibleName(QString(why->text()).replace(u'\n', u' '));
        for (QRadioButton *r : {rbFraza1, rbFraza2})
            r->setAccessibleDescription(why->accessibleName());
        l->addWidget(rbFraza1);
        l->addWidget(rbFraza2);
        l->addWidget(why);
        return box;
    }

    QFormLayout *numbersForm(const study::Options &o)
    {
        auto *form = new QFormLayout();
        // Both counts may be 0 and are capped by the study limits.
        edNowe = spin("edNowe", 0, study::kMaxNewPerDay, o.newPerDay);
        edPowtorki = spin("edPowtorki", 0, study::kMaxReviewsPerDay, o.reviewsPerDay);
        edRetencja = new QDoubleSpinBox(this);
        edRetencja->setObjectName(QStringLiteral("edRetencja"));
        edRetencja->setRange(study::kMinRetention, study::kMaxRetention);
        edRetencja->setDecimals(2);
        edRetencja->setSingleStep(0.01);
        edRetencja->setValue(o.retention);
        // Each caption's ampersand marks the Alt key that focuses the field through the label's
        // buddy.
        const struct { const char *caption; QWidget *field; } rows[] = {
            {"&Nowych rekordów dziennie:", edNowe},
            {"&Powtórek dziennie najwyżej:", edPowtorki},
            {"&Zamierzone zapamiętanie (0,70–0,97):", edRetencja},
        };
        for (const auto &r : rows) {
            // fromUtf8 because the captions hold non-ASCII letters.
            auto *l = new QLabel(QString::fromUtf8(r.caption), this);
            l->setBuddy(r.field);
            // The mnemonic and the trailing colon are removed: "&Nowych rekordów dziennie:"
            // becomes "Nowych rekordów dziennie", shared by the label and its field.
            const QString name = l->text().remove(u'&').chopped(1);
            l->setAccessibleName(name);
            r.field->setAccessibleName(name);
            form->addRow(l, r.field);
        }
        return form;
    }

    QSpinBox *spin(const char *name, int low, int high, int value)
    {
        auto *s = new QSpinBox(this);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(low, high);
        s->setValue(value);
        return s;
    }

    QDialogButtonBox *closeButtons()
    {
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        // Captions are set explicitly so they do not depend on which Qt translation is loaded.
        buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
        buttons->button(QDialogButtonBox::Ok)->setAccessibleName(QStringLiteral("OK"));
        buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Anuluj"));
        buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(QStringLiteral("Anuluj"));
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        return buttons;
    }

    // The release runs at the click, not on OK, so released records stay released even if the
    // dialog is cancelled afterwards.
    void releaseSuspended()
    {
        const int n = FRelease();
        // -1 means the callback's own Command has already reported the failure; the button stays
        // as it was, so it can be tried again.
        if (n < 0)
            return;
        btnPrzywroc->setText(restoreCaption(0));
        // The spoken name reports how many came back, e.g. "Przywrócono zawieszone: 3", while the
        // caption shows 0.
        btnPrzywroc->setAccessibleName(QStringLiteral("Przywrócono zawieszone: %1").arg(n));
        btnPrzywroc->setEnabled(false);
    }

    study::Options FOptions;
    std::function<int()> FRelease;
    // Indexed by study::Direction, in the order set up by directionBox.
    QRadioButton *rb[3] = {};
    QRadioButton *rbFraza1 = nullptr, *rbFraza2 = nullptr;
    QSpinBox *edNowe = nullptr, *edPowtorki = nullptr;
    QDoubleSpinBox *edRetencja = nullptr;
    QCheckBox *chkLosowo = nullptr;
    QPushButton *btnPrzywroc = nullptr;
};

} // namespace

// ---------------------------------------------------------------- the picture

TStudyPicture::TStudyPicture(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("imgObraz"));
    setAccessibleName(QStringLiteral("Obraz rekordu"));
    setAlignment(Qt::AlignCenter);
    // Expanding lets the picture take the height the labels and buttons leave, together with its
    // stretch factor in the window's layout.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TStudyPicture::SetPicture(const QImage &image)
{
    FImage = image;
    // Clearing the cache makes the next paint scale the new image; a null image paints nothing and
    // is described as having no picture.
    FScaled = QPixmap();
    setAccessibleDescription(image.isNull() ? QStringLiteral("brak obrazu") : QString());
    update();
}

QSize TStudyPicture::sizeHint() const { return {480, 300}; }
// Small enough for a HiDPI laptop; the buttons keep what they need.
QSize TStudyPicture::minimumSizeHint() const { return {160, 100}; }

// The scaled copy is cached by size and remade only when the fitted size changes. Example: a
// 1200×800 image in a 480×300 room fits to 450×300; 900 < 1200, so the smooth averaging copy is
// made. An 800×600 image fits to 400×300; 800 is not below 800, so the painter filters it.
void TStudyPicture::paintEvent(QPaintEvent *)
{
    if (FImage.isNull())
        return;
    const QRect room = contentsRect();
    const QSize fit = FImage.size().scaled(room.size(), Qt::KeepAspectRatio);
    // A room with no width or height, as when the window is collapsed, draws nothing.
    if (fit.isEmpty())
        return;
    if (FScaled.size() != fit) {
        // Filtering while drawing costs half a scaled copy; a picture shrunk to less
        // than half keeps the averaging copy, which does not lose fine lines.
        if (fit.width() * 2 < FImage.width()) {
            FScaled = QPixmap::fromImage(FImage.scaled(fit, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        } else {
            FScaled = QPixmap(fit);
            QPainter s(&FScaled);
            s.setRenderHint(QPainter::SmoothPixmapTransform);
            s.drawImage(QRect(QPoint(0, 0), fit), FImage);
        }
    }
    QPainter p(this);
    // The copy is centred in the room, mirrored when the layout direction is right-to-left.
    p.drawPixmap(QStyle::alignedRect(layoutDirection(), Qt::AlignCenter, FScaled.size(), room), FScaled);
}

// ---------------------------------------------------------------- the window

TFNauka::TFNauka(viewer::ViewerCore &core, std::unique_ptr<study::ProgressStore> store,
                 viewer::StudyLesson lesson, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    // The core is created first because the title needs its Title(); it is given this window to
    // report to.
    FStudy = std::make_unique<viewer::StudyCore>(core, *this, std::move(store), std::move(lesson));
    setObjectName(QStringLiteral("FNauka"));
    // The window deletes itself once closed; owners learn of it through Closed, emitted in
    // closeEvent.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Nauka – %1").arg(FStudy->Title()));
    setAccessibleName(windowTitle());
    BuildControls();
    installEventFilter(this);
    // Only widgets that exist now get the filter, so any control added later would not see the
    // window's keys.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    resize(720, 640);
    // Start comes last, once every control and filter it may affect is in place.
    FStudy->Start();
}

TFNauka::~TFNauka() = default;

void TFNauka::BuildControls()
{
    auto *layout = new QVBoxLayout(this);
    lblStan = label(this, "lblStan", QStringLiteral("Stan nauki"));
    lblStan->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(lblStan);
    // Hidden until the first Notice; it gets its own text colour.
    lblUwaga = label(this, "lblUwaga", QStringLiteral("Uwagi"));
    lblUwaga->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette warn = lblUwaga->palette();
    warn.setColor(QPalette::WindowText, QColor(0x8b, 0x1a, 0x1a));
    lblUwaga->setPalette(warn);
    lblUwaga->hide();
    layout->addWidget(lblUwaga);
    imgObraz = new TStudyPicture(this);
    // Stretch 1 gives the picture all spare height.
    layout->addWidget(imgObraz, 1);
    QFont big = font();
    big.setPointSize(18);
    lblPrzod = label(this, "lblPrzod", QStringLiteral("Fraza"));
    lblTyl = label(this, "lblTyl", QStringLiteral("Odpowiedź"));
    for (QLabel *l : {lblPrzod, lblTyl}) {
        l->setFont(big);
        layout->addWidget(l);
    }
    // The answer gets its own colour so it stands apart from the prompt.
    QPalette answer = lblTyl->palette();
    answer.setColor(QPalette::WindowText, QColor(0x1a, 0x4f, 0x8b));
    lblTyl->setPalette(answer);
    layout->addLayout(BuildButtons());
}

QLayout *TFNauka::BuildButtons()
{
    auto *buttons = new QVBoxLayout();
    btnPokaz = button(this, "btnPokaz", QStringLiteral("Pokaż odpowiedź (Spacja)"));
    connect(btnPokaz, &QPushButton::clicked, this, [this] { ShowAnswer(); });
    buttons->addWidget(btnPokaz);
    // Filled by ArrangeGrades, which chooses two or four columns.
    FGrades = new QGridLayout();
    const char *names[4] = {"btnOcena1", "btnOcena2", "btnOcena3", "btnOcena4"};
    for (int g = 1; g <= 4; ++g) {
        // These captions are placeholders; UpdateButtons replaces them with the core's
        // GradeCaption each time a card changes.
        btnOcena[g - 1] = button(this, names[g - 1], QString::fromUtf8(study::gradeName(g)));
        btnOcena[g - 1]->setToolTip(QStringLiteral("Klawisz %1").arg(g));
        // g is captured by value, so each button keeps its own grade 1–4, matching the number keys
        // in HandleKey.
        connect(btnOcena[g - 1], &QPushButton::clicked, this, [this, g] { Grade(g); });
    }
    ArrangeGrades();
    buttons->addLayout(FGrades);
    // b is a reference to the member pointer, so assigning a.b below sets btnPowtorz, btnCofnij
    // and the rest; run is a member function called through the lambda.
    const struct { QPushButton *&b; const char *name; const char *caption; const char *tip; void (TFNauka::*run)(); } acts[] = {
        {btnPowtorz, "btnPowtorz", "Powtórz nagranie (R)", "Nagranie karty jeszcze raz.", &TFNauka::Replay},
        {btnCofnij, "btnCofnij", "Cofnij ocenę (Ctrl+Z)", "Ostatnio oceniony rekord wraca, a ocena znika z postępów.",
         &TFNauka::Undo},
        {btnOdloz, "btnOdloz", "Odłóż do jutra (O)", "Rekord wróci jutro.", &TFNauka::PutAside},
        {btnZawies, "btnZawies", "Zawieś (Z)", "Rekord nie wróci, dopóki nie przywrócisz go w ustawieniach nauki.",
         &TFNauka::Suspend},
        {btnHistoria, "btnHistoria", "Historia (H)", "Powtórki i oceny tego rekordu.", &TFNauka::ShowHistory},
        {btnUstawienia, "btnUstawienia", "&Ustawienia nauki…", "Kierunek, uczona fraza, liczby rekordów na dzień.",
         &TFNauka::ChooseOptions},
        {btnKoniec, "btnKoniec", "Zakończ (Esc)", "Podsumowanie i koniec nauki.", &TFNauka::EndSession},
    };
    auto *more = new QGridLayout();
    int i = 0;
    for (const auto &a : acts) {
        a.b = button(this, a.name, QString::fromUtf8(a.caption));
        a.b->setToolTip(QString::fromUtf8(a.tip));
        a.b->setAccessibleDescription(a.b->toolTip());
        connect(a.b, &QPushButton::clicked, this, [this, run = a.run] { (this->*run)(); });
        // Four per row: the seven buttons fill row 0 with four and row 1 with three.
        more->addWidget(a.b, i / 4, i % 4);
        ++i;
    }
    buttons->addLayout(more);
    return buttons;
}

// Sums the grade buttons' widths plus spacing and compares them with the screen's available width
// less 60; with no screen the room equals the row, so four columns. Example: four 150-pixel
// buttons with spacing 6 need 624 pixels, which fits a 1366-pixel screen. With two columns grades
// 1 and 2 sit above 3 and 4.
void TFNauka::ArrangeGrades()
{
    int row = 0;
    for (QPushButton *b : btnOcena)
        row += b->sizeHint().width() + FGrades->horizontalSpacing();
    const QScreen *s = screen();
    const int room = s ? s->availableGeometry().width() - 60 : row;
    const int columns = row <= room ? 4 : 2;
    // Widgets are re-placed only when the column count changes.
    if (columns == FGradeColumns)
        return;
    FGradeColumns = columns;
    for (int g = 0; g < 4; ++g) {
        FGrades->removeWidget(btnOcena[g]);
        FGrades->addWidget(btnOcena[g], g / columns, g % columns);
    }
}

// ---------------------------------------------------------------- what the core tells

void TFNauka::CardChanged(const viewer::StudyCard &card)
{
    // FCard still holds the previous card, so these comparisons must run before it is overwritten.
    // Revealing the answer keeps the record and prompt and turns answerShown on, giving answerNow
    // true and newPrompt false, so only the answer is announced; a different record makes
    // answerNow false and newPrompt true.
    const bool answerNow = card.answerShown && !FCard.answerShown && card.record == FCard.record;
    const bool newPrompt = card.prompt != FCard.prompt || !answerNow;
    FCard = card;
    ShowPicture(card);
    lblPrzod->setText(card.prompt);
    lblTyl->setText(card.answer);
    UpdateButtons();
    // What changed is said once: the new card, or the answer (listening: what was heard, too).
    if (newPrompt)
        say(lblPrzod, card.prompt, QStringLiteral("Fraza"));
    // With an empty answer this only restores the label's idle name.
    say(lblTyl, card.answer, QStringLiteral("Odpowiedź"));
    if (answerNow)
        setFocus();   // out of the buttons, so a second Space cannot grade by accident
}

void TFNauka::ShowPicture(const viewer::StudyCard &card)
{
    // A closed card counts as record -1, so leaving a card clears the picture. Decoding happens
    // only when the record changes, so revealing the answer does not decode again.
    const std::int64_t record = card.open ? card.record : -1;
    if (record != FPictureRecord) {
        FPictureRecord = record;
        QImage image;
        // No bytes, or a decoding error, leaves a null image, which the picture shows as empty.
        if (card.open && !card.picture.empty()) {
            try {
                // fromRawData does not copy, which holds because card.picture outlives the call.
                image = platform::decodeJpeg(
                    QByteArray::fromRawData(card.picture.data(), qsizetype(card.picture.size())));
                // The screen's own format: Qt scales it twice as fast as RGB888 and it
                // becomes a pixmap without another conversion.
                image.convertTo(QImage::Format_RGB32);
            } catch (const std::exception &) {
                // a broken picture: the record is studied with what it has
            }
        }
        imgObraz->SetPicture(image);
    }
    // Visibility is set on every call, since pictureShown can change while the record stays the
    // same.
    imgObraz->setVisible(card.pictureShown);
}

void TFNauka::StatusChanged(const QString &status)
{
    lblStan->setText(status);
    // An empty status falls back to the idle name.
    lblStan->setAccessibleName(status.isEmpty() ? QStringLiteral("Stan nauki") : status);
}

// Repeated texts are kept once; all notices are shown one per line, and the whole list is
// announced again each time.
void TFNauka::Notice(const QString &text)
{
    // Notices stay in the window for the sitting: the learner reads them when ready.
    if (!FNotices.contains(text))
        FNotices.append(text);
    lblUwaga->setText(FNotices.join(u'\n'));
    lblUwaga->show();
    platform::announce(lblUwaga, lblUwaga->text());
}

// Show answer is enabled only for an open card whose answer is hidden, and the grades only once it
// is shown. Undo depends on the core alone, so it can stay enabled after the last card.
void TFNauka::UpdateButtons()
{
    const bool open = FCard.open;
    btnPokaz->setEnabled(open && !FCard.answerShown);
    for (int g = 1; g <= 4; ++g) {
        const QString caption = FStudy->GradeCaption(g);
        btnOcena[g - 1]->setText(caption);
        btnOcena[g - 1]->setAccessibleName(caption);
        btnOcena[g - 1]->setEnabled(open && FCard.answerShown);
    }
    // Replay needs an open card with at least one of its two recordings.
    btnPowtorz->setEnabled(open && !(FStudy->FrontSound().isEmpty() && FStudy->BackSound().isEmpty()));
    btnCofnij->setEnabled(FStudy->CanUndo());
    for (QPushButton *b : {btnOdloz, btnZawies, btnHistoria})
        b->setEnabled(open);
    // New grade captions change the buttons' widths, so the columns are checked again, though only
    // while the window is shown.
    if (isVisible())
        ArrangeGrades();
}

// ---------------------------------------------------------------- commands

template <class F> void TFNauka::Command(const QString &failed, F f)
{
    // Nothing escapes to the event loop: a store error is shown after the command's own prefix,
    // each of which ends in a space so the message follows; ShowAnswer and Replay pass an empty
    // prefix, so only the message appears.
    try {
        f();
    } catch (const study::StoreError &e) {
        platform::showError(this, failed + e.message());
    } catch (const std::exception &e) {
        platform::reportException(e);
    }
}

void TFNauka::ShowAnswer()
{
    Command(QString(), [this] { FStudy->ShowAnswer(); });
}

void TFNauka::Grade(int grade)
{
    // Capturing by reference is enough, because Command runs the lambda before returning.
    Command(QStringLiteral("Ocena nie została zapisana; spróbuj jeszcze raz. "), [&] { FStudy->Grade(grade); });
}

void TFNauka::Replay()
{
    Command(QString(), [this] { FStudy->Replay(); });
}

void TFNauka::Undo()
{
    Command(QStringLiteral("Ocena nie została cofnięta. "), [this] { FStudy->Undo(); });
}

void TFNauka::PutAside()
{
    Command(QStringLiteral("Rekord nie został odłożony. "), [this] { FStudy->PutAside(); });
}

void TFNauka::Suspend()
{
    Command(QStringLiteral("Rekord nie został zawieszony. "), [this] { FStudy->Suspend(); });
}

void TFNauka::ShowHistory()
{
    // Without an open card nothing happens; if reading fails, text stays empty and no box is
    // shown.
    if (!FCard.open)
        return;
    QString text;
    Command(QStringLiteral("Nie można odczytać historii rekordu. "), [&] { text = FStudy->HistoryText(); });
    if (!text.isEmpty())
        platform::showInfo(this, text);
}

// F6 repeats the card; the answer is spoken only while it is shown.
void TFNauka::SayCard()
{
    say(lblPrzod, FCard.prompt, QStringLiteral("Fraza"));
    if (FCard.answerShown)
        say(lblTyl, FCard.answer, QStringLiteral("Odpowiedź"));
}

void TFNauka::EndSession()
{
    // Goes through closeEvent, which shows the summary.
    close();
}

void TFNauka::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (e->spontaneous())
        return;
    ArrangeGrades();
    platform::fitOnScreen(this);
}

// FSummaryShown makes a second close skip Stop, the summary and Closed; the event is not ignored,
// so the window always closes.
void TFNauka::closeEvent(QCloseEvent *e)
{
    if (!FSummaryShown) {
        FSummaryShown = true;
        FStudy->Stop();
        platform::showInfo(this, SummaryText());
        emit Closed();
    }
    QWidget::closeEvent(e);
}

void TFNauka::ChooseOptions()
{
    // If the count cannot be read it stays 0, and the restore button opens disabled.
    int suspended = 0;
    Command(QStringLiteral("Nie można odczytać zawieszonych rekordów. "),
            [&] { suspended = FStudy->SuspendedCount(); });
    // Returns -1 when releasing fails, which releaseSuspended takes to mean "leave the button as
    // it was".
    auto release = [this] {
        int n = -1;
        Command(QStringLiteral("Zawieszone rekordy nie zostały przywrócone. "),
                [&] { n = FStudy->ReleaseSuspended(); });
        return n;
    };
    // The dialog lives on the stack and is modal; a cancel returns before any option changes.
    StudyOptionsDialog dialog(FStudy->Options(), suspended, release, this);
    if (platform::execModal(&dialog) != QDialog::Accepted)
        return;
    const study::Options o = dialog.options();
    Command(QStringLiteral("Ustawienia nauki nie zostały zapamiętane. "), [&] { FStudy->SetOptions(o); });
}

// ---------------------------------------------------------------- keys

void TFNauka::SpaceOrEnter()
{
    // Space or Return first reveals the answer. After that, only a focused, enabled button in this
    // window is clicked, and CardChanged has moved focus away from the buttons, so grading needs
    // 1–4 or a button reached with Tab.
    if (!FCard.answerShown) {
        ShowAnswer();
    } else if (auto *b = qobject_cast<QPushButton *>(QApplication::focusWidget());
               b && b->window() == this && b->isEnabled()) {
        b->click();   // a button reached with Tab
    }
}

// With run false the key is only recognised, not acted on; the first matching table entry wins, so
// Ctrl+Z undoes while plain Z suspends.
bool TFNauka::HandleKey(int key, Qt::KeyboardModifiers mods, bool run)
{
    using Run = void (*)(TFNauka &, int key);
    // The key code minus Key_0 is the grade: Key_3 gives 3.
    const Run grade = [](TFNauka &w, int k) { w.Grade(k - Qt::Key_0); };
    const Run space = [](TFNauka &w, int) { w.SpaceOrEnter(); };
    const struct { int key; bool ctrl; Run run; } keys[] = {
        {Qt::Key_Z, true, [](TFNauka &w, int) { w.Undo(); }},
        {Qt::Key_Space, false, space}, {Qt::Key_Return, false, space}, {Qt::Key_Enter, false, space},
        {Qt::Key_1, false, grade}, {Qt::Key_2, false, grade}, {Qt::Key_3, false, grade}, {Qt::Key_4, false, grade},
        {Qt::Key_R, false, [](TFNauka &w, int) { w.Replay(); }},
        {Qt::Key_O, false, [](TFNauka &w, int) { w.PutAside(); }},
        {Qt::Key_Z, false, [](TFNauka &w, int) { w.Suspend(); }},
        {Qt::Key_H, false, [](TFNauka &w, int) { w.ShowHistory(); }},
        {Qt::Key_F6, false, [](TFNauka &w, int) { w.SayCard(); }},
        {Qt::Key_Escape, false, [](TFNauka &w, int) { w.EndSession(); }},
    };
    // Keypad and Shift are ignored, so keypad 3 grades like 3 and Shift+R replays; Ctrl or Alt
    // with any other key matches nothing.
    mods &= ~(Qt::KeypadModifier | Qt::ShiftModifier);
    for (const auto &k : keys)
        if (k.key == key && mods == (k.ctrl ? Qt::ControlModifier : Qt::NoModifier)) {
            if (run)
                k.run(*this, key);
            return true;
        }
    return false;
}

// The filter sits on each child too, so a focused button never receives Space itself; SpaceOrEnter
// clicks it instead.
bool TFNauka::eventFilter(QObject *o, QEvent *e)
{
    const bool press = e->type() == QEvent::KeyPress;
    // The window's keys win over the program's shortcuts (Ctrl+Z hides the windows elsewhere).
    if (press || e->type() == QEvent::ShortcutOverride) {
        auto *k = static_cast<QKeyEvent *>(e);
        // A ShortcutOverride is accepted without running anything, which keeps other shortcuts
        // from firing; the command runs once, at the KeyPress that follows.
        if (HandleKey(k->key(), k->modifiers(), press)) {
            e->accept();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}
