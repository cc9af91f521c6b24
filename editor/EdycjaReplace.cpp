// Find and replace across the lesson's phrases: the dialog and the window's command.
#include "EdycjaReplace.h"
#include "Edycja.h"
#include "EdycjaConveniences.h"

#include "Access.h"
#include "Dialogs.h"
#include "Guarded.h"
#include "ScreenFit.h"
#include "StoreErrors.h"
#include "TextCodec.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// "1 rekordzie", "5 rekordach": the locative after „w”.
QString inRecords(int n)
{
    // Only 1 takes the singular. For example, 0 gives "0 rekordach" and 5 gives "5 rekordach".
    return n == 1 ? QStringLiteral("1 rekordzie") : QStringLiteral("%1 rekordach").arg(n);
}

// A phrase on one line of the list: its line breaks shown, not taken.
QString oneLine(const std::string &bytes)
{
    QString t = platform::fromAnsi(bytes);
    // Windows line ends are replaced first. Otherwise "a\r\nb" would keep a stray \r before its
    // marker. In that order it becomes "a ↵ b".
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" ↵ "));
    t.replace(QLatin1Char('\n'), QStringLiteral(" ↵ "));
    return t;
}

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // Enter must not write: a button acts only when it has the focus (keyPressEvent).
    b->setAutoDefault(false);
    // Neither default nor auto-default. Enter is handled only by keyPressEvent.
    b->setDefault(false);
    return b;
}

QCheckBox *makeCheck(QWidget *parent, const char *name, const QString &caption, bool checked)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    c->setChecked(checked);
    return c;
}

} // namespace

// CustomizeWindowHint drops the default decorations. Only the title, the system menu and the close
// button are asked for.
TReplaceDialog::TReplaceDialog(QWidget *owner, Host host)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint),
      FHost(std::move(host))
{
    setObjectName(QStringLiteral("dlgZamien"));
    setWindowTitle(QStringLiteral("Zamień w frazach"));
    BuildControls();
    resize(640, 420);
    // Fitted after the resize, so the 640×420 size is what gets fitted to the screen.
    platform::fitOnScreen(this);
    edZnajdz->setFocus();
}

void TReplaceDialog::BuildControls()
{
    auto *box = new QVBoxLayout(this);
    auto *fields = new QGridLayout;
    auto *lblZnajdz = new QLabel(QStringLiteral("Znajdź:"), this);
    edZnajdz = new QLineEdit(this);
    edZnajdz->setObjectName(QStringLiteral("edZnajdz"));
    auto *lblZamienNa = new QLabel(QStringLiteral("Zamień na:"), this);
    edZamienNa = new QLineEdit(this);
    edZamienNa->setObjectName(QStringLiteral("edZamienNa"));
    platform::nameByLabel(lblZnajdz, edZnajdz);
    platform::nameByLabel(lblZamienNa, edZamienNa);
    fields->addWidget(lblZnajdz, 0, 0);
    fields->addWidget(edZnajdz, 0, 1);
    fields->addWidget(lblZamienNa, 1, 0);
    fields->addWidget(edZamienNa, 1, 1);
    box->addLayout(fields);

    // Matching ignores case by default, and both phrases are searched.
    chkWielkoscLiter = makeCheck(this, "chkWielkoscLiter", QStringLiteral("Uwzględniaj wielkość liter"), false);
    box->addWidget(chkWielkoscLiter);
    auto *which = new QGroupBox(QStringLiteral("Zamieniaj w:"), this);
    which->setObjectName(QStringLiteral("grpFrazy"));
    auto *whichBox = new QHBoxLayout(which);
    chkFraza1 = makeCheck(which, "chkFraza1", QStringLiteral("Fraza 1"), true);
    chkFraza2 = makeCheck(which, "chkFraza2", QStringLiteral("Fraza 2"), true);
    whichBox->addWidget(chkFraza1);
    whichBox->addWidget(chkFraza2);
    whichBox->addStretch(1);
    box->addWidget(which);

    btnPokazZmiany = makeButton(this, "btnPokazZmiany", QStringLiteral("Pokaż zmiany"));
    box->addWidget(btnPokazZmiany, 0, Qt::AlignLeft);
    auto *lblZmiany = new QLabel(QStringLiteral("Rekordy do zmiany:"), this);
    lstZmiany = new QTreeWidget(this);
    lstZmiany->setObjectName(QStringLiteral("lstZmiany"));
    lstZmiany->setHeaderLabels({QStringLiteral("Lp."), QStringLiteral("Fraza"), QStringLiteral("Przed zamianą"),
                                QStringLiteral("Po zamianie")});
    lstZmiany->setRootIsDecorated(false);
    lstZmiany->setAllColumnsShowFocus(true);
    lstZmiany->setUniformRowHeights(true);
    lstZmiany->setFocusPolicy(Qt::StrongFocus);
    platform::nameByLabel(lblZmiany, lstZmiany);
    box->addWidget(lblZmiany);
    box->addWidget(lstZmiany, 1);

    lblWynik = new QLabel(this);
    lblWynik->setObjectName(QStringLiteral("lblWynik"));
    lblWynik->setWordWrap(true);
    lblWynik->setAccessibleName(QStringLiteral("Wynik"));
    box->addWidget(lblWynik);
    auto *buttons = new QHBoxLayout;
    btnZamienWszystkie = makeButton(this, "btnZamienWszystkie", QStringLiteral("Zamień wszystkie"));
    btnZamienWszystkie->setEnabled(false);   // only what the list shows is written
    btnZamknijZamiane = makeButton(this, "btnZamknijZamiane", QStringLiteral("Zamknij"));
    buttons->addWidget(btnZamienWszystkie);
    buttons->addStretch(1);
    buttons->addWidget(btnZamknijZamiane);
    box->addLayout(buttons);

    connect(btnPokazZmiany, &QPushButton::clicked, this, [this] { platform::guarded([this] { PokazClick(); }); });
    connect(btnZamienWszystkie, &QPushButton::clicked, this, [this] { platform::guarded([this] { ZamienClick(); }); });
    // Zamknij rejects the dialog, like Esc in a QDialog.
    connect(btnZamknijZamiane, &QPushButton::clicked, this, &QDialog::reject);
    // A list made for other words must not be written: any change of the query drops it.
    for (QLineEdit *e : {edZnajdz, edZamienNa})
        connect(e, &QLineEdit::textChanged, this, [this] { Forget(); });
    for (QCheckBox *c : {chkWielkoscLiter, chkFraza1, chkFraza2})
        connect(c, &QCheckBox::toggled, this, [this] { Forget(); });

    // The tab order follows the work: query, options, show, check the list, write, close.
    setTabOrder(edZnajdz, edZamienNa);
    setTabOrder(edZamienNa, chkWielkoscLiter);
    setTabOrder(chkWielkoscLiter, chkFraza1);
    setTabOrder(chkFraza1, chkFraza2);
    setTabOrder(chkFraza2, btnPokazZmiany);
    setTabOrder(btnPokazZmiany, lstZmiany);
    setTabOrder(lstZmiany, btnZamienWszystkie);
    setTabOrder(btnZamienWszystkie, btnZamknijZamiane);
}

// Read when called, so a plan is always made from the controls as they are at that moment.
editor::ReplaceQuery TReplaceDialog::Query() const
{
    editor::ReplaceQuery q;
    q.find = edZnajdz->text();
    q.replaceWith = edZamienNa->text();
    q.matchCase = chkWielkoscLiter->isChecked();
    q.phrase1 = chkFraza1->isChecked();
    q.phrase2 = chkFraza2->isChecked();
    return q;
}

// The result is said as well as shown: a screen reader hears it without looking.
void TReplaceDialog::Say(const QString &text)
{
    lblWynik->setText(text);
    platform::announce(lblWynik, text);
}

// After this „Zamień wszystkie” stays disabled until a new „Pokaż zmiany” fills the plan again. A
// write can therefore only follow a listed plan for the current query.
void TReplaceDialog::Forget()
{
    FPlan.clear();
    lstZmiany->clear();
    btnZamienWszystkie->setEnabled(false);
}

void TReplaceDialog::PokazClick()
{
    // The old plan is dropped first, so a failed read leaves nothing that could be written.
    Forget();
    try {
        FPlan = editor::PlanReplace(FHost.session->Database(), Query(), FHost.key);
    } catch (const editor::ReplaceRefused &e) {
        // The previous result text is cleared, so it cannot be mistaken for the answer to this
        // query.
        Say(QString());
        platform::showWarning(this, e.text());
        return;
    } catch (const std::exception &e) {
        Say(QString());
        platform::showError(this, QStringLiteral("Nie udało się odczytać fraz lekcji – nic nie zostało zmienione.\n\n")
                                      + QString::fromUtf8(lesson::StoreErrorText(e)));
        return;
    }
    ShowPlan();
}

void TReplaceDialog::ShowPlan()
{
    // One row per changed phrase: Lp., phrase number and the text before and after on one line.
    // The tooltips hold the full text with its line breaks.
    for (const editor::PhraseChange &c : FPlan) {
        auto *item = new QTreeWidgetItem(lstZmiany, {platform::fromAnsi(c.lp), QString::number(c.field),
                                                     oneLine(c.before), oneLine(c.after)});
        item->setToolTip(2, platform::fromAnsi(c.before));
        item->setToolTip(3, platform::fromAnsi(c.after));
    }
    // Only Lp. and Fraza are sized to their contents. The two text columns keep their width.
    for (int col = 0; col < 2; ++col)
        lstZmiany->resizeColumnToContents(col);
    // An empty plan leaves the write button disabled.
    if (FPlan.empty()) {
        Say(QStringLiteral("Nie znaleziono „%1” w wybranych frazach – nie ma czego zamieniać.").arg(edZnajdz->text()));
        return;
    }
    btnZamienWszystkie->setEnabled(true);
    lstZmiany->setCurrentItem(lstZmiany->topLevelItem(0));
    // The record count comes from RecordsTouched and the phrase count from the plan's size. With 2
    // records and 3 changes this reads "Zmiany w 2 rekordach (fraz: 3)".
    Say(QStringLiteral("Zmiany w %1 (fraz: %2). Sprawdź listę i naciśnij „Zamień wszystkie”.")
            .arg(inRecords(editor::RecordsTouched(FPlan)))
            .arg(FPlan.size()));
    lstZmiany->setFocus(Qt::OtherFocusReason);
}

void TReplaceDialog::ZamienClick()
{
    // Reachable with an empty plan only if the click comes without the enabled button, and then
    // nothing happens.
    if (FPlan.empty())
        return;
    // The host can veto before anything is written. Without a mayReplace callback the write goes
    // ahead.
    if (FHost.mayReplace && !FHost.mayReplace(FPlan))
        return;
    if (!Write())
        return;
    // The count and the copy are taken before Forget clears FPlan. The host's callback gets the
    // plan that was written.
    const int records = editor::RecordsTouched(FPlan);
    const editor::ReplacePlan done = FPlan;
    Forget();
    if (FHost.replaced)
        FHost.replaced(done);
    Say(records == 1 ? QStringLiteral("Zamieniono w 1 rekordzie.")
                     : QStringLiteral("Zamieniono w %1 rekordach.").arg(records));
    btnZamknijZamiane->setFocus(Qt::OtherFocusReason);
}

// The write itself; false, with the reason said, when nothing was written.
bool TReplaceDialog::Write()
{
    using Reason = editor::ReplaceRefused::Reason;
    try {
        editor::ApplyReplace(*FHost.session, FPlan, FHost.view);
        return true;
    } catch (const editor::ReplaceRefused &e) {
        // A Locked refusal gets the window's own guidance about the lock when the host provides
        // it. Other refusals show the core's text.
        QString text = e.text();
        if (e.reason() == Reason::Locked && FHost.lockGuidance)
            text = QStringLiteral("Zamiana nie została wykonana – nic nie zostało zmienione.\n\n") + FHost.lockGuidance();
        platform::showWarning(this, text);
        // A Changed refusal means the listed plan no longer holds. The list is dropped so the user
        // must show the changes again.
        if (e.reason() == Reason::Changed) {
            Forget();
            Say(QString());
        }
    } catch (const std::exception &e) {
        platform::showError(this, QStringLiteral("Zamiana nie została wykonana – żaden rekord nie został zmieniony, "
                                                 "lekcja jest taka jak przed zamianą.\n\n")
                                      + QString::fromUtf8(lesson::StoreErrorText(e)));
    }
    // Reached after either kind of failure, so the caller skips all the after-write steps.
    return false;
}

// Enter shows the changes from the fields and works the button that has the focus;
// it never writes from anywhere else.
void TReplaceDialog::keyPressEvent(QKeyEvent *event)
{
    // Return or Enter with no modifier besides the keypad flag. A focused button is clicked, and
    // from the list Enter does nothing. Anywhere else it shows the changes, so a write needs the
    // focus on „Zamień wszystkie”.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (auto *button = qobject_cast<QPushButton *>(focusWidget()))
            button->click();
        else if (focusWidget() != lstZmiany)
            btnPokazZmiany->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---------------------------------------------------------------- the window's command

void TFEdycja::mnuZamienClick()
{
    // With no open lesson the dialog is not opened at all.
    if (!FSession.IsOpen()) {
        platform::showInfo(this, QStringLiteral("Najpierw otwórz lekcję (Baza → „Otwórz bazę”), w której frazach "
                                                "chcesz zamieniać tekst."));
        return;
    }
    TReplaceDialog::Host host;
    host.session = &FSession;
    host.key = LessonKey();
    host.view = this;
    // Reuses what the window's guidance label says now. Only when it is empty does it fall back to
    // a general instruction.
    host.lockGuidance = [this] {
        const QString said = FConv->lblPorada->text();
        return said.isEmpty() ? QStringLiteral("Lekcja jest zablokowana: wpisz jej kod autora (ten zapisany "
                                               "przyciskiem „Zapis zmian”) w polu „Wprowadź kod autora:” w "
                                               "panelu autoryzacji u góry.")
                              : said;
    };
    // True when no record is loaded, when the plan does not touch the loaded record, or when the
    // fields have no edits. Otherwise the user is asked, with No as the default.
    host.mayReplace = [this](const editor::ReplacePlan &plan) {
        const std::int64_t id = FSession.CurrentID();
        if (id <= 0 || std::none_of(plan.begin(), plan.end(), [id](const auto &c) { return c.id == id; }))
            return true;
        if (!FieldsHaveEdits())
            return true;
        return platform::ask(this, QStringLiteral("Zamiana zmienia rekord Lp. „%1”, którego pola mają niezapisane "
                                                  "zmiany. Porzucić zmiany w polach i zamienić?\n(Nie – nic nie "
                                                  "zostaje zamienione; zapisz najpierw zmiany: Ctrl+Insert.)")
                                       .arg(edLp->text()),
                             platform::MsgButtons::YesNoDefaultNo) == platform::MsgResult::Yes;
    };
    // The loaded record is reread only if the plan touched it. It is marked in the fields whenever
    // one is loaded, and the guidance is refreshed after every write.
    host.replaced = [this](const editor::ReplacePlan &plan) {
        const std::int64_t id = FSession.CurrentID();
        if (id > 0 && std::any_of(plan.begin(), plan.end(), [id](const auto &c) { return c.id == id; }))
            ShowRecord(FSession.Load(id));
        if (id > 0)
            MarkRecordInFields();
        FConv->UpdateGuidance();
    };
    // A modal dialog on the stack, so its host callbacks never outlive this call.
    TReplaceDialog dlg(this, std::move(host));
    platform::execModal(&dlg);
}
