/*
 * Provides the three lesson-tool commands that a host window puts on its menu through
 * addLessonToolsMenu: import from a table, export to a table, and check the lesson. Each command
 * reaches the window only through ILessonToolsHost and leaves the real work to lekcja::runImport,
 * runExport and runCheck. An import goes through these steps in order: an open lesson, unlocked
 * editing, a table file, the options dialog, the repeated-lp question, an optional key, the
 * author-code check, and finally the run under a cancellable progress dialog. The progress hook
 * and the last table folder are function-statics, so they persist across commands. A check keeps
 * one non-modal ProblemList per host window and refills it on each run.
 */
#include "LessonTools.h"

#include "Check.h"
#include "Dialogs.h"
#include "Errors.h"
#include "Export.h"
#include "Import.h"
#include "LessonFile.h"
#include "LessonRead.h"
#include "LessonIdentity.h"
#include "TextCodec.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QStringDecoder>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <optional>

namespace {

// Function-static storage for the hook set by setImportProgressHook. It starts empty, and while it
// is empty DialogProgress::step only moves the bar.
std::function<void(QProgressDialog &)> &progressHook()
{
    static std::function<void(QProgressDialog &)> hook;
    return hook;
}

// "1 rekord", "3 rekordy", "5 rekordów".
QString count(int n, const char *one, const char *few, const char *many)
{
    // Picks the Polish plural form. For n=1 it gives "one". For units 2–4 it gives "few", except
    // when tens fall in 12–14. Otherwise it gives "many". Examples: 3 gives "3 rekordy", 12 gives
    // "12 rekordów" because tens is 12, 22 gives "22 rekordy", and 0 or 5 give "rekordów".
    const int tens = n % 100, units = n % 10;
    const char *form = n == 1 ? one : (units >= 2 && units <= 4 && (tens < 12 || tens > 14)) ? few : many;
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(form));
}

// Only the last path component is used, so messages name the file without its folders.
QString fileName(const QString &path) { return QFileInfo(path).fileName(); }

// An empty lessonPath from the host means no lesson is open. In that case the user is told how to
// open one and the command stops.
bool needsLesson(ILessonToolsHost &host)
{
    if (!host.lessonPath().isEmpty())
        return true;
    platform::showInfo(host.hostWindow(), QStringLiteral("Nie ma otwartej lekcji: najpierw otwórz bazę (Baza → Otwórz bazę)."));
    return false;
}

// The lesson key for encoding or decoding; warns and gives none when the field is empty.
std::optional<QString> keyFor(ILessonToolsHost &host, const QString &what)
{
    // The key is whatever the host reports; nothing here validates it beyond checking that it is
    // non-empty. The "what" text fills the end of the warning sentence.
    const QString key = host.lessonKey();
    if (!key.isEmpty())
        return key;
    platform::showWarning(host.hostWindow(),
                          QStringLiteral("Pole „Klucz (serial) dla bazy:” jest puste: wpisz klucz, którym %1.").arg(what));
    return std::nullopt;
}

// Busy cursor for work without a progress bar.
class BusyCursor {
public:
    // RAII cursor. The destructor restores the cursor even when the wrapped tool call throws, so
    // the busy cursor cannot stay stuck after an error.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

// ---- import ----

// The tool's rows reported on a progress dialog whose cancel button stops the import.
class DialogProgress : public lekcja::Progress {
public:
    // Holds the dialog by reference, so the dialog must outlive this object; importFromTable
    // declares both in the same scope.
    explicit DialogProgress(QProgressDialog &dialog) : FDialog(dialog) {}
    void start(int total, const QString &) override
    {
        // Clamping to at least 1 keeps a non-empty range for a table with no rows. A maximum of 0
        // with a minimum of 0 would turn the bar into a busy indicator.
        FDialog.setMaximum(std::max(total, 1));
        FDialog.setValue(0);
    }
    void step(int done) override
    {
        // The test hook runs after every step and gets the dialog, so it can, for example, press
        // cancel mid-import.
        FDialog.setValue(done);
        if (progressHook())
            progressHook()(FDialog);
    }
    // Nothing to do here; importFromTable closes the dialog itself on every outcome.
    void finish() override {}
private:
    QProgressDialog &FDialog;
};

// A table that is not well-formed UTF-8 was most likely saved in Windows-1250.
bool looksLikeUtf8(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened counts as UTF-8, which keeps UTF-8 preselected; the import
    // later reports the unreadable file itself.
    if (!f.open(QIODevice::ReadOnly))
        return true;
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The whole file is decoded only for the decoder's error flag; the decoded text itself is
    // thrown away.
    const QString text = utf8.decode(f.readAll());
    Q_UNUSED(text);
    return !utf8.hasError();
}

struct ImportChoice {
    lekcja::TableEncoding encoding = lekcja::TableEncoding::Utf8;
    bool encode = false;
    std::optional<int> maxPicture;   // none: the default box; 0: no shrinking
    bool dryRun = false;
};

std::optional<ImportChoice> askImportOptions(ILessonToolsHost &host, const QString &table)
{
    QDialog dialog(host.hostWindow());
    dialog.setObjectName(QStringLiteral("opcjeImportu"));
    dialog.setWindowTitle(QStringLiteral("Import z tabeli"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Tabela:"), new QLabel(fileName(table)));
    form->addRow(QStringLiteral("Lekcja:"), new QLabel(fileName(host.lessonPath())));
    auto *encoding = new QComboBox;
    encoding->setObjectName(QStringLiteral("cbKodowanie"));
    encoding->addItem(QStringLiteral("UTF-8"));
    encoding->addItem(QStringLiteral("Windows-1250 (cp1250)"));
    // The preselection relies on the item order above: index 0 is UTF-8 and index 1 is cp1250.
    encoding->setCurrentIndex(looksLikeUtf8(table) ? 0 : 1);
    form->addRow(QStringLiteral("Kodowanie tabeli:"), encoding);
    auto *maxPicture = new QSpinBox;
    maxPicture->setObjectName(QStringLiteral("spinMaxObraz"));
    // A spinner value of 0 shows the special text and means "the default box", not "no shrinking".
    // No shrinking is chosen through the checkbox instead.
    maxPicture->setRange(0, 10000);
    maxPicture->setSingleStep(100);
    maxPicture->setSpecialValueText(QStringLiteral("1920 × 1080 (domyślnie)"));
    maxPicture->setSuffix(QStringLiteral(" px"));
    form->addRow(QStringLiteral("Zmniejsz większe obrazy do:"), maxPicture);
    auto *keepSize = new QCheckBox(QStringLiteral("Nie zmniejszaj obrazów"));
    keepSize->setObjectName(QStringLiteral("chkBezZmniejszania"));
    form->addRow(keepSize);
    auto *encode = new QCheckBox(QStringLiteral("Zakoduj frazy i nazwy dźwięków kluczem lekcji"));
    encode->setObjectName(QStringLiteral("chkKoduj"));
    form->addRow(encode);
    auto *dryRun = new QCheckBox(QStringLiteral("Tylko próba: sprawdź tabelę i niczego nie zapisuj"));
    dryRun->setObjectName(QStringLiteral("chkProba"));
    form->addRow(dryRun);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Importuj"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Anuluj"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // A cancelled dialog gives no choice, and the import stops before anything is asked or run.
    if (platform::execModal(&dialog) != QDialog::Accepted)
        return std::nullopt;
    ImportChoice c;
    c.encoding = encoding->currentIndex() == 1 ? lekcja::TableEncoding::Cp1250 : lekcja::TableEncoding::Utf8;
    c.encode = encode->isChecked();
    // The checkbox overrides the spinner. With the box checked, maxPicture is 0 even if the
    // spinner shows 800. With it unchecked, 800 gives 800, and 0 leaves maxPicture empty, meaning
    // the default.
    if (keepSize->isChecked())
        c.maxPicture = 0;
    else if (maxPicture->value() > 0)
        c.maxPicture = maxPicture->value();
    c.dryRun = dryRun->isChecked();
    return c;
}

// The import checks the code itself, but its message speaks of the command line; a
// code that no longer fits is told here in the editor's words.
bool authorCodeFits(ILessonToolsHost &host)
{
    // Opens the lesson and reads its identity table only to test the host's author code before the
    // long import starts.
    try {
        const auto db = lekcja::openExistingLesson(host.lessonPath());
        const lesson::IdentityTable id = lesson::readIdentityTable(*db);
        // A lesson with no first identity entry has no code to match, so it passes.
        if (!id.first || identity::AuthorCodeUnlocks(id.first->kod1, platform::toAnsiStd(host.authorCode())))
            return true;
    } catch (...) {
        // Any failure here is left to runImport, which reports it in its own message.
        return true;   // the import itself names what is wrong with the file
    }
    platform::showWarning(host.hostWindow(),
                          QStringLiteral("Kod autora z panelu autoryzacji nie pasuje do lekcji „%1”: rekordy z tabeli "
                                         "dopisuje tylko jej autor. Wpisz ponownie kod autora tej lekcji.")
                              .arg(fileName(host.lessonPath())));
    return false;
}

QString importSummary(const lekcja::ImportResult &r, const QString &table, const QString &lesson, bool dryRun)
{
    // In a dry run only the record count is reported, since nothing else was written.
    const QString records = count(r.records, "rekord", "rekordy", "rekordów");
    if (dryRun)
        return QStringLiteral("Próba udana: z tabeli „%1” można dopisać %2 do lekcji „%3”. Niczego nie zapisano.")
            .arg(table, records, lesson);
    QString text = QStringLiteral("Dopisano %1 z tabeli „%2” do lekcji „%3”.").arg(records, table, lesson);
    // Adds a detail line only for non-zero counts, so a plain import stays one sentence.
    const auto line = [&](int n, const QString &what) {
        if (n > 0)
            text += QStringLiteral("\n%1: %2").arg(what).arg(n);
    };
    line(r.picturesConverted, QStringLiteral("Obrazy zamienione na JPEG lub zmniejszone"));
    line(r.placeholders, QStringLiteral("Wiersze bez obrazu (dostały obraz zastępczy)"));
    line(r.soundsCopied, QStringLiteral("Pliki dźwiękowe skopiowane do katalogu lekcji"));
    line(r.soundsReused, QStringLiteral("Pliki dźwiękowe, które już były przy lekcji"));
    line(r.soundsSpoken, QStringLiteral("Nagrania mowy"));
    // Rows skipped because their lp repeats are listed one per line, in the same format as the
    // earlier question.
    if (!r.skipped.empty())
        text += QStringLiteral("\nPominięte wiersze z powtórzonym lp:\n") + lekcja::lpClashLines(r.skipped).join(u'\n');
    return text;
}

QString &lastTableFolder()
{
    // Empty until the first table is picked; until then the file dialog opens in the lesson's
    // folder.
    static QString folder;
    return folder;
}

// ---- check ----

QString problemName(const QString &code)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("missing-sound"), QStringLiteral("brak pliku dźwiękowego")},
        {QStringLiteral("bad-sound"), QStringLiteral("wadliwy dźwięk")},
        {QStringLiteral("no-picture"), QStringLiteral("brak obrazu")},
        {QStringLiteral("bad-picture"), QStringLiteral("wadliwy obraz")},
        {QStringLiteral("large-picture"), QStringLiteral("duży obraz")},
        {QStringLiteral("empty-lp"), QStringLiteral("puste lp")},
        {QStringLiteral("duplicate-lp"), QStringLiteral("powtórzone lp")},
        {QStringLiteral("empty-phrase"), QStringLiteral("pusta fraza")},
        {QStringLiteral("not-decodable"), QStringLiteral("nie rozkodowuje się")},
        {QStringLiteral("identity"), QStringLiteral("tożsamość lekcji")},
    };
    // An unknown problem code is shown as the raw code rather than dropped.
    return names.value(code, code);
}

// The problems of the open lesson, kept open beside the window so the teacher can mend
// one record after another; "Sprawdź ponownie" runs the check again.
class ProblemList : public QDialog {
public:
    // The dialog is parented to the host window and named, so openProblemList can find it again as
    // a direct child. WA_DeleteOnClose frees it on close, and the next check then builds a new
    // one.
    explicit ProblemList(ILessonToolsHost &host) : QDialog(host.hostWindow()), FHost(host)
    {
        setObjectName(QStringLiteral("sprawdzenieLekcji"));
        setWindowTitle(QStringLiteral("Sprawdzenie lekcji"));
        setAttribute(Qt::WA_DeleteOnClose);
        resize(640, 360);
        FCaption = new QLabel;
        FCaption->setWordWrap(true);
        FList = new QTreeWidget;
        FList->setObjectName(QStringLiteral("lstProblemy"));
        FList->setRootIsDecorated(false);
        FList->setAllColumnsShowFocus(true);
        FList->setHeaderLabels({QStringLiteral("Lp."), QStringLiteral("Problem"), QStringLiteral("Szczegóły")});
        FList->header()->setStretchLastSection(true);
        QObject::connect(FList, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) {
            // Only rows that carry a record id navigate; lesson-wide problems store no data, so
            // their QVariant is invalid and activating them does nothing.
            const QVariant id = item->data(0, Qt::UserRole);
            if (id.isValid())
                FHost.showRecord(id.toLongLong());
        });
        auto *again = new QPushButton(QStringLiteral("Sprawdź ponownie"));
        again->setObjectName(QStringLiteral("btnPonownie"));
        // Re-running checkLesson with the same host finds this dialog and refills it, or closes it
        // when no problems remain.
        QObject::connect(again, &QPushButton::clicked, this, [this] { checkLesson(FHost); });
        auto *close = new QPushButton(QStringLiteral("Zamknij"));
        QObject::connect(close, &QPushButton::clicked, this, &QDialog::close);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(again);
        buttons->addWidget(close);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(FCaption);
        layout->addWidget(FList);
        layout->addLayout(buttons);
    }

    void fill(const std::vector<lekcja::Problem> &problems, const QString &lesson)
    {
        FCaption->setText(QStringLiteral("Lekcja „%1”: %2. Dwukrotne kliknięcie wiersza wczytuje rekord.")
                               .arg(lesson, count(int(problems.size()), "problem", "problemy", "problemów")));
        FList->clear();
        for (const lekcja::Problem &p : problems) {
            // A problem without a record id belongs to the lesson as a whole and is labelled
            // "(lekcja)" instead of an lp.
            const QString lp = p.id ? p.lp : QStringLiteral("(lekcja)");
            auto *item = new QTreeWidgetItem(FList, {lp, problemName(p.code), p.detail});
            if (p.id)
                item->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(*p.id));
        }
        // Only the first two columns are fitted; the details column stretches to the remaining
        // width.
        FList->resizeColumnToContents(0);
        FList->resizeColumnToContents(1);
    }

private:
    ILessonToolsHost &FHost;
    QLabel *FCaption = nullptr;
    QTreeWidget *FList = nullptr;
};

ProblemList *openProblemList(ILessonToolsHost &host)
{
    QWidget *window = host.hostWindow();
    // A host with no window cannot own a list, so a new one is always created for it.
    if (!window)
        return nullptr;
    // The name alone could match another dialog; dynamic_cast gives null unless the child really
    // is a ProblemList.
    return dynamic_cast<ProblemList *>(
        window->findChild<QDialog *>(QStringLiteral("sprawdzenieLekcji"), Qt::FindDirectChildrenOnly));
}

} // namespace

void setImportProgressHook(std::function<void(QProgressDialog &)> hook)
{
    // Replaces any earlier hook; passing an empty function turns the hook off.
    progressHook() = std::move(hook);
}

// Rows whose lp the lesson (or an earlier row) already has, as the tool refuses them:
// the teacher says whether to add them anyway or leave them out. None: do not import.
std::optional<lekcja::RepeatedLp> askAboutRepeatedLp(ILessonToolsHost &host, const QString &table,
                                                     lekcja::TableEncoding encoding, const QString &lesson)
{
    std::vector<lekcja::LpClash> clashes;
    // Searching the table for clashes with the lesson, and with earlier rows of the table, happens
    // before the import so the teacher can decide first.
    try {
        clashes = lekcja::findLpClashes(table, encoding, lesson);
    } catch (const lekcja::ToolError &) {
        // An unreadable table gets Refuse here so the import goes on to fail with its own message.
        return lekcja::RepeatedLp::Refuse;   // the import itself names the fault
    }
    // With no clashes the choice does not matter, so the default Refuse is returned without
    // asking.
    if (clashes.empty())
        return lekcja::RepeatedLp::Refuse;
    const QString text = QStringLiteral("Te wiersze tabeli mają lp, które lekcja już ma (albo wcześniejszy wiersz "
                                        "tabeli):\n%1\n\nDopisać je mimo to? „Tak” – dopisz, „Nie” – pomiń te wiersze, "
                                        "„Anuluj” – nie importuj.")
                             .arg(lekcja::lpClashLines(clashes).join(u'\n'));
    // Yes adds the rows and No skips them; Cancel or closing the box gives nothing, which stops
    // the import. No is the default button.
    switch (platform::ask(host.hostWindow(), text, platform::MsgButtons::YesNoCancelDefaultNo)) {
    case platform::MsgResult::Yes:
        return lekcja::RepeatedLp::Add;
    case platform::MsgResult::No:
        return lekcja::RepeatedLp::Skip;
    default:
        return std::nullopt;
    }
}

void importFromTable(ILessonToolsHost &host)
{
    if (!needsLesson(host))
        return;
    QWidget *window = host.hostWindow();
    if (!host.editingUnlocked()) {
        platform::showWarning(window, QStringLiteral("Rekordy z tabeli dopisuje tylko autor lekcji: najpierw odblokuj "
                                                     "edycję, wpisując kod autora w panelu autoryzacji."));
        return;
    }
    const QString lesson = host.lessonPath();
    // Offers the folder of the previous table, or the lesson's folder on the first use.
    const QString folder = lastTableFolder().isEmpty() ? QFileInfo(lesson).absolutePath() : lastTableFolder();
    const std::optional<QString> table =
        platform::dialogs().openFile(window, QStringLiteral("Importuj z tabeli"), folder,
                                     QStringLiteral("Tabele (*.csv *.tsv *.txt);;Dowolne pliki (*)"));
    // An empty path is treated like a cancelled file dialog.
    if (!table || table->isEmpty())
        return;
    // The folder is remembered as soon as a table is picked, even if the options dialog is then
    // cancelled.
    lastTableFolder() = QFileInfo(*table).absolutePath();
    const std::optional<ImportChoice> choice = askImportOptions(host, *table);
    if (!choice)
        return;
    const std::optional<lekcja::RepeatedLp> repeated = askAboutRepeatedLp(host, *table, choice->encoding, lesson);
    if (!repeated)
        return;

    lekcja::ImportOptions o;
    o.table = *table;
    o.lesson = lesson;
    o.encoding = choice->encoding;
    o.authorCode = host.authorCode();
    o.maxPicture = choice->maxPicture;
    o.dryRun = choice->dryRun;
    o.repeatedLp = *repeated;
    // The key is only needed, and only asked for, when encoding was chosen; an empty key field
    // stops the import.
    if (choice->encode) {
        o.key = keyFor(host, QStringLiteral("mają być zakodowane frazy"));
        if (!o.key)
            return;
        o.encode = true;
    }
    // The author-code check comes last, after every question, just before the run.
    if (!authorCodeFits(host))
        return;

    // The range 0..1 is only a placeholder; DialogProgress::start sets the real maximum from the
    // row count.
    QProgressDialog progressDialog(QStringLiteral("Dopisywanie wierszy tabeli „%1”…").arg(fileName(*table)),
                                   QStringLiteral("Przerwij"), 0, 1, window);
    progressDialog.setWindowTitle(QStringLiteral("Import z tabeli"));
    progressDialog.setWindowModality(Qt::WindowModal);
    // With auto-reset and auto-close off, reaching the maximum neither resets nor hides the
    // dialog. The 500 ms minimum duration keeps short imports from flashing it at all.
    progressDialog.setAutoReset(false);
    progressDialog.setAutoClose(false);
    progressDialog.setMinimumDuration(500);
    // runImport blocks the event loop, so events are processed here to deliver a click on
    // "Przerwij". The dialog is captured by reference and stays valid because runImport runs
    // inside this scope.
    o.cancelled = [&progressDialog] {
        QCoreApplication::processEvents();
        return progressDialog.wasCanceled();
    };
    DialogProgress progress(progressDialog);

    lekcja::ImportResult result;
    // The handlers are checked in order, so a cancel goes to Interrupted, a tool failure to
    // ToolError, and anything else to std::exception. Each closes the dialog and says the lesson
    // is unchanged.
    try {
        result = lekcja::runImport(o, progress);
    } catch (const lekcja::Interrupted &) {
        progressDialog.close();
        platform::showInfo(window, QStringLiteral("Import przerwano. Lekcja pozostała bez zmian."));
        return;
    } catch (const lekcja::ToolError &e) {
        progressDialog.close();
        platform::showError(window, QStringLiteral("Nie zaimportowano tabeli „%1”:\n%2\n\nLekcja pozostała bez zmian.")
                                        .arg(fileName(*table), e.message()));
        return;
    } catch (const std::exception &e) {
        progressDialog.close();
        platform::showError(window, QStringLiteral("Nie zaimportowano tabeli „%1”:\n%2\n\nLekcja pozostała bez zmian.")
                                        .arg(fileName(*table), QString::fromUtf8(e.what())));
        return;
    }
    progressDialog.close();
    // A dry run writes nothing, so the window's grid is reloaded only after a real import.
    if (!o.dryRun)
        host.lessonChanged();
    platform::showInfo(window, importSummary(result, fileName(*table), fileName(lesson), o.dryRun));
}

namespace {

// The export's folder (a fresh one beside the lesson proposed) and whether to decode;
// none when the teacher cancels.
struct ExportChoice {
    // Stored with native separators and trimmed; exportToTable converts and resolves it.
    QString folder;
    bool decode = false;
};

std::optional<ExportChoice> askExportOptions(QWidget *window, const QFileInfo &lesson)
{
    const QDir lessonDir = lesson.absoluteDir();
    // A fresh folder beside the lesson: an export never lands on an earlier one.
    QString suggested = lessonDir.filePath(lesson.completeBaseName() + QStringLiteral("_tabela"));
    // A folder counts as taken only if it already holds lekcja.csv. Example: for "zwierzeta.db"
    // with zwierzeta_tabela/lekcja.csv present, the next suggestion is zwierzeta_tabela_2, then
    // _3.
    for (int n = 2; QFileInfo::exists(suggested + QStringLiteral("/lekcja.csv")); ++n)
        suggested = lessonDir.filePath(QStringLiteral("%1_tabela_%2").arg(lesson.completeBaseName()).arg(n));

    QDialog dialog(window);
    dialog.setObjectName(QStringLiteral("opcjeEksportu"));
    dialog.setWindowTitle(QStringLiteral("Eksport do tabeli"));
    auto *folderEdit = new QLineEdit(QDir::toNativeSeparators(suggested));
    folderEdit->setObjectName(QStringLiteral("edKatalog"));
    folderEdit->setMinimumWidth(360);
    auto *choose = new QPushButton(QStringLiteral("Wybierz…"));
    QObject::connect(choose, &QPushButton::clicked, &dialog, [&dialog, folderEdit] {
        // The picker starts at the folder currently typed; cancelling it leaves the text as it
        // was.
        const QString chosen = QFileDialog::getExistingDirectory(&dialog, QStringLiteral("Katalog eksportu"),
                                                                 folderEdit->text());
        if (!chosen.isEmpty())
            folderEdit->setText(QDir::toNativeSeparators(chosen));
    });
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(folderEdit);
    folderRow->addWidget(choose);
    auto *decode = new QCheckBox(QStringLiteral("Rozkoduj zakodowane frazy kluczem lekcji"));
    decode->setObjectName(QStringLiteral("chkRozkoduj"));
    auto *hint = new QLabel(QStringLiteral("Powstanie plik lekcja.csv, katalog obrazy/ z obrazami rekordów i kopie "
                                           "plików dźwiękowych."));
    hint->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Eksportuj"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Anuluj"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Katalog na tabelę lekcji „%1”:").arg(lesson.fileName())));
    layout->addLayout(folderRow);
    layout->addWidget(decode);
    layout->addWidget(hint);
    layout->addWidget(buttons);
    if (platform::execModal(&dialog) != QDialog::Accepted)
        return std::nullopt;
    return ExportChoice{folderEdit->text().trimmed(), decode->isChecked()};

}

} // namespace

// Unlike the import, an export needs only an open lesson: neither unlocked editing nor an author
// code is checked.
void exportToTable(ILessonToolsHost &host)
{
    if (!needsLesson(host))
        return;
    QWidget *window = host.hostWindow();
    const QFileInfo lesson(host.lessonPath());

    const QDir lessonDir = lesson.absoluteDir();
    const std::optional<ExportChoice> choice = askExportOptions(window, lesson);
    if (!choice)
        return;

    lekcja::ExportOptions o;
    o.lesson = lesson.absoluteFilePath();
    o.folder = QDir::fromNativeSeparators(choice->folder);
    // A blank folder field after trimming is refused before anything runs.
    if (o.folder.isEmpty()) {
        platform::showWarning(window, QStringLiteral("Nie podano katalogu eksportu."));
        return;
    }
    // A relative entry is resolved against the lesson's folder, so "eksport" becomes
    // <lessonDir>/eksport.
    o.folder = QFileInfo(o.folder).isRelative() ? lessonDir.filePath(o.folder) : o.folder;
    if (choice->decode) {
        o.key = keyFor(host, QStringLiteral("mają być rozkodowane frazy"));
        if (!o.key)
            return;
        o.decode = true;
    }

    lekcja::ExportResult r;
    try {
        // The busy cursor lives only inside the try block, so it is restored before any error box
        // appears.
        BusyCursor busy;
        r = lekcja::runExport(o);
    } catch (const lekcja::ToolError &e) {
        platform::showError(window, QStringLiteral("Nie wyeksportowano lekcji „%1”:\n%2").arg(lesson.fileName(), e.message()));
        return;
    } catch (const std::exception &e) {
        platform::showError(window, QStringLiteral("Nie wyeksportowano lekcji „%1”:\n%2")
                                        .arg(lesson.fileName(), QString::fromUtf8(e.what())));
        return;
    }
    QString text = QStringLiteral("Wyeksportowano %1 lekcji „%2” do katalogu „%3”: tabela lekcja.csv, %4, %5.")
                       .arg(count(r.records, "rekord", "rekordy", "rekordów"), lesson.fileName(),
                            QDir::toNativeSeparators(o.folder), count(r.pictures, "obraz", "obrazy", "obrazów"),
                            count(r.soundsCopied, "plik dźwiękowy", "pliki dźwiękowe", "plików dźwiękowych"));
    // Warnings from the export are appended after the counts without turning the result into an
    // error.
    if (!r.warnings.isEmpty())
        text += QStringLiteral("\n\nUwagi:\n") + r.warnings.join(u'\n');
    platform::showInfo(window, text);
}

void checkLesson(ILessonToolsHost &host)
{
    if (!needsLesson(host))
        return;
    QWidget *window = host.hostWindow();
    const QString lesson = host.lessonPath();
    lekcja::CheckOptions o;
    o.lesson = lesson;
    // An empty key field leaves o.key unset rather than passing an empty key.
    if (!host.lessonKey().isEmpty())
        o.key = host.lessonKey();
    std::vector<lekcja::Problem> problems;
    try {
        BusyCursor busy;
        problems = lekcja::runCheck(o);
    } catch (const lekcja::ToolError &e) {
        platform::showError(window, QStringLiteral("Nie sprawdzono lekcji „%1”:\n%2").arg(fileName(lesson), e.message()));
        return;
    } catch (const std::exception &e) {
        platform::showError(window, QStringLiteral("Nie sprawdzono lekcji „%1”:\n%2")
                                        .arg(fileName(lesson), QString::fromUtf8(e.what())));
        return;
    }
    // Any existing list is looked up before the result is handled, so a clean result can close it
    // and problems can refill it.
    ProblemList *list = openProblemList(host);
    if (problems.empty()) {
        // Closing the list also deletes it, through WA_DeleteOnClose.
        if (list)
            list->close();
        platform::showInfo(window, QStringLiteral("Sprawdzenie nie znalazło problemów w lekcji „%1”.").arg(fileName(lesson)));
        return;
    }
    // A list is created only when none is open, so repeated checks reuse one window.
    if (!list)
        list = new ProblemList(host);
    list->fill(problems, fileName(lesson));
    // The list is non-modal; raising and activating it brings an already open list to the front
    // after a re-check.
    list->show();
    list->raise();
    list->activateWindow();
}

void addLessonToolsMenu(QMenu *mnuBaza, ILessonToolsHost &host)
{
    mnuBaza->addSeparator();
    // Each command is a plain function taking the host. The host is captured by reference, so it
    // must outlive the menu's actions; using mnuBaza as the connection context drops the
    // connections with the menu.
    const auto add = [&](const char *name, const QString &text, void (*command)(ILessonToolsHost &)) {
        QAction *a = mnuBaza->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        QObject::connect(a, &QAction::triggered, mnuBaza, [&host, command] { command(host); });
    };
    add("mnuImportuj", QStringLiteral("Importuj z tabeli…"), importFromTable);
    add("mnuEksportuj", QStringLiteral("Eksportuj do tabeli…"), exportToTable);
    add("mnuSprawdz", QStringLiteral("Sprawdź lekcję"), checkLesson);
}
