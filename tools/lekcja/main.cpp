// lekcja: lessons at scale from the command line — import from a table, export to a
// table, and a check of what the viewer will meet.
#include "Check.h"
#include "Errors.h"
#include "Export.h"
#include "StoreErrors.h"
#include "Import.h"
#include "Progress.h"
#include "StudyProgress.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <map>

using namespace lekcja;

namespace {

// Exit codes: kData covers errors in the data, problems found by sprawdz and an interrupted run;
// kUsage covers a bad call, and sprawdz also uses it for a file that cannot be read as a lesson.
enum Exit { kOk = 0, kData = 1, kUsage = 2 };

// Writes the text unchanged in the local 8-bit encoding, with no line break added, so every caller
// ends its own text with "\n"; results go to stdout and warnings go to stderr through err.
void out(const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stdout);
}

// "1 rekord", "2 rekordy", "5 rekordów".
QString count(int n, const char *one, const char *few, const char *many)
{
    // Picks the Polish plural form from the last one and two digits. For example, 1 gives "one";
    // 2, 3, 4, 22 and 104 give "few"; 12, 13 and 14 give "many" because n % 100 falls in 12..14;
    // 0, 5, 11, 21 and 25 give "many" as well, since only n == 1 itself takes "one".
    const bool isFew = n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14);
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? one : isFew ? few : many));
}

// The stderr counterpart of out: warnings and error messages go here, so a redirected stdout holds
// only the results.
void err(const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stderr);
}

// Printed to stdout for --help, -h or pomoc, and to stderr (with exit 2) when no command is given
// at all.
const char *const kMainHelp = R"(Użycie: lekcja KOMENDA [opcje]

Narzędzie do lekcji programów Orlik i Czeladnik.

Komendy:
  import TABELA LEKCJA     dopisuje rekordy z tabeli do lekcji (tworzy ją, gdy jej nie ma)
  export LEKCJA KATALOG    zapisuje lekcję jako tabelę, obrazy i kopie dźwięków
  sprawdz LEKCJA           wypisuje problemy, które zobaczy uczeń w przeglądarce
  postep LEKCJA            wypisuje postępy użytkownika w nauce lekcji (Orlik, „Nauka”)

Opis opcji komendy: lekcja KOMENDA --help

Kody wyjścia: 0 – powodzenie, 1 – błąd w danych (albo znalezione problemy),
2 – błędne wywołanie.

Przykład:
  lekcja import slowka.csv angielski.db --kod-autora nauczyciel --nazwa "Angielski 1"
)";

// Printed by "lekcja import --help"; its option names must match the lists commandImport passes to
// parse.
const char *const kImportHelp = R"(Użycie: lekcja import TABELA LEKCJA [opcje]

Dopisuje każdy wiersz TABELI jako rekord LEKCJI. Wszystko albo nic: przy błędzie
albo po Ctrl+C lekcja i jej katalog zostają takie jak były.

TABELA: plik .csv (przecinek lub średnik, pola w cudzysłowach mogą zawierać separator,
cudzysłowy podwojone i końce wierszy) albo .tsv/.txt (tabulator). Kodowanie UTF-8
(z BOM lub bez). Pierwszy wiersz nazywa kolumny (wielkość liter bez znaczenia):
  lp                        klucz kolejności; pusty: kolejny numer po najwyższym
                            liczbowym lp lekcji, trzycyfrowo (001, 002, …)
  fraza1 / phrase1          fraza 1
  fraza2 / phrase2          fraza 2
  obraz / picture           plik obrazu (JPEG zapisany bajt w bajt; PNG, BMP, GIF,
                            TIFF i WebP zamienione na JPEG); brak: obrazek zastępczy
  dzwiek1 / dźwięk1 / sound1  plik dźwięku frazy 1, kopiowany obok lekcji
  dzwiek2 / dźwięk2 / sound2  plik dźwięku frazy 2
  znak1 / mark1, znak2 / mark2  znaczniki fraz (tak jak zapisuje je eksport)
  ID, muzyk1, muzyk2, NULL  kolumny kopii lekcji z eksportu (niżej)
Ścieżki plików są względne wobec katalogu tabeli (albo --media). Wiersze numerowane
jak w arkuszu: nagłówek to wiersz 1. Komórka z bajtem NUL, tekst po zamykającym
cudzysłowie ("abc"def), brak nazwanego pliku, katalog albo nie zwykły plik zamiast
niego: błąd z numerem wiersza.

Kopia lekcji (tabela z kolumną ID, jak z „lekcja export”) trafia do lekcji bez zmian:
ID rekordów, puste lp, bajty obrazów (także takich, których przeglądarka nie pokaże),
nazwy dźwięków z muzyk1/muzyk2 takie, jak zapisane (plik szukany tak jak przeglądarka
jest kopiowany, a gdy go nie ma – uwaga i sama nazwa), NULL w kolumnach wymienionych
w kolumnie NULL, pusty obraz zamiast zastępczego. Z kopią nie łącz --koduj,
--max-obraz ani --mowa.

Pliki dźwiękowe są utrwalane na dysku (fsync) i dostają swoje nazwy (katalog też
utrwalony) przed zapisaniem rekordów, które je nazywają; potem rekordy albo nowa lekcja,
wszystko przed komunikatem „Zapisano”. Awaria zasilania zostawia więc lekcję sprzed
importu (najwyżej z nowymi plikami dźwiękowymi, których nic jeszcze nie nazywa) albo
nowe rekordy ze wszystkimi ich dźwiękami. Import przerwany zabiciem procesu zostawia
ukryte pliki .<nazwa>.<pid>-XXXXXX.czesc; następny import w tym katalogu je usuwa
i o tym pisze, a taki plik, który nazywa rekord lekcji (a jego pliku nie ma), najpierw
stawia na miejscu.

LEKCJA: plik .db. Gdy go nie ma, powstaje nowa lekcja z kodem autora i nazwą. Do
istniejącej lekcji rekordy dopisuje tylko jej autor (--kod-autora jak w Czeladniku).
Kopia lekcji z plikiem autor.csv obok tabeli (zapisuje go „lekcja export”) daje nowej
lekcji tożsamość oryginału bajt w bajt: kod autora i nazwę, po których Orlik rozpoznaje
postępy ucznia. Wtedy --kod-autora nie jest potrzebny, a --nazwa jest błędem; kod, który
nie pasuje do kopii, daje lekcji nową tożsamość z tym kodem (z uwagą).

Powtórzone lp: wiersz, którego lp jest już w lekcji albo we wcześniejszym wierszu
tabeli, nie zostaje dopisany po cichu. Bez opcji niżej import niczego nie zapisuje
i wymienia takie wiersze (numer wiersza i lp; pierwsze 100, potem ich liczba), także
z --proba. Puste lp niczego nie powtarza, a kopia lekcji (kolumna ID) do nowej lekcji
trafia cała.

Opcje:
  --kod-autora KOD          kod autora (wymagany dla nowej lekcji, chyba że kopia
                            lekcji ma obok plik autor.csv)
  --nazwa NAZWA             nazwa nowej lekcji (domyślnie nazwa pliku)
  --kodowanie KOD           utf8 (domyślnie) albo cp1250 dla tabel z Windows
  --media KATALOG           katalog obrazów i dźwięków (domyślnie katalog tabeli)
  --max-obraz N             większe obrazy zmniejsza do N x N pikseli (domyślnie
                            do 1920 x 1080; 0 – bez zmniejszania)
  --mowa GLOS1,GLOS2        nagrywa espeak-ng każdą frazę bez dźwięku (MP3 przez lame,
                            WAV gdy go nie ma); np. pl,en
  --koduj                   frazy i nazwy dźwięków zapisuje zakodowane kluczem lekcji
  --klucz KLUCZ             klucz lekcji (domyślnie klucz programu)
  --dopisz-powtorzone       dopisuje wiersze z powtórzonym lp mimo to
  --pomin-istniejace        pomija wiersze z powtórzonym lp i wypisuje, które pominął
  --proba                   sprawdza wszystko, wypisuje każdy błędny wiersz (pierwsze
                            100) i niczego nie zapisuje
  --cicho                   bez paska postępu i podsumowania
  --help                    ten opis

Komórki nazw dźwięków zakodowane (z eksportu bez --rozkoduj) są szukane pod nazwą
rozkodowaną i zapisywane bez zmian; takiej tabeli nie łącz z --koduj.

Przykłady:
  lekcja import slowka.csv angielski.db --kod-autora nauczyciel --nazwa "Angielski 1"
  lekcja import nowe.tsv angielski.db --kod-autora nauczyciel --mowa pl,en --max-obraz 800
  lekcja import stara.csv lekcja.db --kodowanie cp1250 --kod-autora nauczyciel --proba
)";

// Printed by "lekcja export --help"; its option names must match the lists commandExport passes to
// parse.
const char *const kExportHelp = R"(Użycie: lekcja export LEKCJA KATALOG [opcje]

Zapisuje kopię lekcji: KATALOG/lekcja.csv (UTF-8, średnik, rekordy w kolejności lp)
z kolumnami
  ID;lp;fraza1;fraza2;obraz;muzyk1;muzyk2;znak1;znak2;NULL
każdy niepusty obraz jako KATALOG/obrazy/<lp>.jpg z zapisanymi bajtami (nazwa
poprawiona i niepowtarzalna, gdy lp nie nadaje się na nazwę pliku) oraz kopię każdego
znalezionego pliku dźwiękowego. ID to numer rekordu, muzyk1 i muzyk2 to nazwy dźwięków
tak, jak zapisane w lekcji (także zakodowane i z folderem, np. audio\Dom.WAV), NULL
wymienia kolumny rekordu bez wartości (np. muzyk1,picture); pusta komórka obrazu spoza
tej listy to pusty obraz, nie obrazek zastępczy.

Tożsamość lekcji (tabela autor: ID2;kod1;kod2;lekcja;NULL, tak jak zapisana) trafia
do osobnego pliku KATALOG/autor.csv, więc lekcja.csv pozostaje tabelą, którą czyta
każda wersja „lekcja import”.

Import takiego katalogu do nowej lekcji (bez żadnej opcji) daje z powrotem każdą
kolumnę tabeli mowa bajt w bajt, razem z ID, i z autor.csv tożsamość lekcji bajt
w bajt (kod autora i nazwę, po których Orlik rozpoznaje postępy ucznia): tabela
z kolumną ID jest kopią i trafia do lekcji bez zmian. Bez autor.csv (np. z eksportu
starszej wersji) nowa lekcja potrzebuje --kod-autora i dostaje nową tożsamość. Tekstu
z bajtem NUL tabela nie przeniesie: eksport wypisuje uwagę z lp i kolumną i zapisuje
tekst bez tego bajtu (sprawdz: nul-byte).

Opcje:
  --rozkoduj                zapisuje tabelę do czytania: frazy i nazwy dźwięków
                            rozkodowane, kolumny lp;fraza1;fraza2;obraz;dźwięk1;
                            dźwięk2;znak1;znak2, bez ID; jej import sprawdza pliki
                            jak import tabeli pisanej ręcznie; bez autor.csv
  --klucz KLUCZ             klucz lekcji (domyślnie klucz programu)
  --help                    ten opis

Przykład:
  lekcja export angielski.db eksport/
)";

// Printed by "lekcja sprawdz --help"; the exit codes it describes are the ones commandCheck
// returns.
const char *const kCheckHelp = R"(Użycie: lekcja sprawdz LEKCJA [opcje]

Sprawdza lekcję tak, jak użyje jej przeglądarka, i wypisuje każdy problem w osobnym
wierszu, zaczynając od lp rekordu. Niczego w lekcji nie zmienia.

Kody problemów:
  missing-sound   nie ma pliku dźwiękowego (szukanego tak jak przeglądarka)
  bad-sound       pliku dźwiękowego nie można otworzyć ani zmierzyć
  shared-sound    ten sam plik dźwiękowy nazywają rekordy o innych frazach
  unused-sound    plik dźwiękowy przy lekcji, którego nie nazywa żaden rekord (uwaga)
  no-picture      rekord bez obrazu (przeglądarka go nie pokaże)
  bad-picture     obraz nie daje się zdekodować
  large-picture   obraz większy niż ekran 1920 x 1080 (uwaga)
  empty-lp        puste lp
  duplicate-lp    powtórzone lp
  empty-phrase    pusta fraza
  not-decodable   zakodowana fraza (lub nazwa dźwięku) rozkodowuje się tym kluczem
                  w bezładne znaki (zakodowana innym kluczem)
  hex-phrase      zwykła fraza z samych cyfr szesnastkowych (np. abcdef): przeglądarka
                  weźmie ją za zakodowaną i pokaże bezładne znaki
  nul-byte        tekst z bajtem NUL (programy pokażą go tylko do tego bajtu)
  identity        brak lub powtórzony wiersz tożsamości (tabela autor)

„Zakodowana” tak jak w przeglądarce: tekst, który rozkodowuje się kluczem. Krótka
fraza zakodowana innym kluczem bez nazwy dźwięku może umknąć. Znaki sterujące
w opisie problemu są zapisane jako \n, \r, \t, \xNN (jeden problem – jeden wiersz).

Opcje:
  --klucz KLUCZ             klucz (hasło) do rozkodowania (domyślnie klucz programu)
  --json                    wynik jako tablica JSON obiektów
                            {"id": N, "lp": "…", "problem": KOD, "detail": "…"}
  --help                    ten opis

Kody wyjścia: 0 – brak problemów, 1 – znaleziono problemy, 2 – pliku nie da się
odczytać jako lekcji.

Przykład:
  lekcja sprawdz angielski.db --json
)";

// The arguments of one command: positionals, flags and options with a value.
struct Args {
    // Arguments that are not options, in their order on the command line; commands check their
    // count with expectPositional.
    QStringList positional;
    // A value option given twice keeps only its last value, because the map entry is overwritten.
    std::map<QString, QString> values;
    // A repeated flag is listed again; has() only asks whether it appears at all.
    QStringList flags;
    bool has(const QString &flag) const { return flags.contains(flag); }
    // Returns nullopt when the option was not given, so callers can tell "absent" from "given as
    // an empty string".
    std::optional<QString> value(const QString &name) const
    {
        const auto it = values.find(name);
        return it == values.end() ? std::nullopt : std::optional<QString>(it->second);
    }
};

// Reads arguments left to right. "--" makes everything after it positional. "-" and anything not
// starting with "--" (even "-h") are positional too. An option is split at its first '=' into a
// name and an inline value. A flag is only accepted without an inline value. A value option takes
// the inline value or the next argument. Anything else throws UsageError naming the command's
// help.
Args parse(const QStringList &args, const QStringList &flagNames, const QStringList &valueNames,
           const QString &command)
{
    Args a;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == u"--") {
            // Lets a file whose name starts with "--" be passed, e.g. "lekcja import -- --x.csv
            // lekcja.db".
            a.positional << args.mid(i + 1);
            break;
        }
        if (!arg.startsWith(u"--") || arg == u"-") {
            a.positional << arg;
            continue;
        }
        QString name = arg;
        std::optional<QString> inlineValue;
        // Only the first '=' splits, so "--nazwa=A=B" gives the value "A=B".
        if (const qsizetype eq = arg.indexOf(u'='); eq > 0) {
            name = arg.left(eq);
            inlineValue = arg.mid(eq + 1);
        }
        // "--proba=1" is not taken as a flag; since --proba is not a value option either, it ends
        // up as an unknown option.
        if (flagNames.contains(name) && !inlineValue) {
            a.flags << name;
        } else if (valueNames.contains(name)) {
            if (inlineValue) {
                a.values[name] = *inlineValue;
            } else {
                // A value option as the very last argument has nothing to take.
                if (i + 1 >= args.size())
                    throw UsageError(QStringLiteral("opcja %1 potrzebuje wartości (lekcja %2 --help)").arg(name, command));
                // The next argument is taken whatever it looks like, so "--nazwa --proba" names
                // the lesson "--proba".
                a.values[name] = args.at(++i);
            }
        } else {
            throw UsageError(QStringLiteral("nieznana opcja „%1” (lekcja %2 --help)").arg(arg, command));
        }
    }
    return a;
}

void expectPositional(const Args &a, int n, const QString &command, const QString &what)
{
    // The count must match exactly; both too few and too many arguments are refused.
    if (a.positional.size() != n)
        throw UsageError(QStringLiteral("komenda %1 potrzebuje argumentów %2 (lekcja %1 --help)").arg(command, what));
}

// The import's choices on the command line; throws UsageError.
ImportOptions importOptions(const Args &a)
{
    // Needs expectPositional(a, 2, …) to have passed first, because at(0) and at(1) are read
    // without a check.
    ImportOptions o;
    o.table = a.positional.at(0);
    o.lesson = a.positional.at(1);
    // Kept as an optional: an absent code and an empty code are different cases for the check at
    // the end.
    o.authorCode = a.value("--kod-autora");
    o.lessonName = a.value("--nazwa").value_or(QString());
    o.mediaDir = a.value("--media").value_or(QString());
    o.key = a.value("--klucz");
    o.encode = a.has("--koduj");
    o.dryRun = a.has("--proba");
    // The two ways of treating a repeated lp exclude each other; with neither option given, rows
    // with a repeated lp are refused.
    if (a.has("--dopisz-powtorzone") && a.has("--pomin-istniejace"))
        throw UsageError(QStringLiteral("podaj tylko jedną z opcji --dopisz-powtorzone i --pomin-istniejace"));
    o.repeatedLp = a.has("--dopisz-powtorzone")  ? RepeatedLp::Add
                   : a.has("--pomin-istniejace") ? RepeatedLp::Skip
                                                  : RepeatedLp::Refuse;
    if (const auto enc = a.value("--kodowanie")) {
        // Case and hyphens are dropped before comparing, so "UTF-8" becomes "utf8" and
        // "Windows-1250" becomes "windows1250". Without --kodowanie, o.encoding is left as
        // ImportOptions sets it.
        const QString e = enc->toLower().remove(u'-');
        if (e == u"utf8")
            o.encoding = TableEncoding::Utf8;
        else if (e == u"cp1250" || e == u"windows1250")
            o.encoding = TableEncoding::Cp1250;
        else
            throw UsageError(QStringLiteral("nieznane kodowanie „%1”: dozwolone utf8 albo cp1250").arg(*enc));
    }
    if (const auto m = a.value("--max-obraz")) {
        bool ok = false;
        // toInt fails on "800px" or "abc". Of the numbers, 0 and anything from 16 up are accepted;
        // for example 8 and -5 are refused.
        o.maxPicture = m->toInt(&ok);
        if (!ok || (*o.maxPicture != 0 && *o.maxPicture < 16))
            throw UsageError(QStringLiteral("--max-obraz potrzebuje liczby pikseli (co najmniej 16; 0 – bez "
                                            "zmniejszania), a nie „%1”")
                                 .arg(*m));
    }
    if (const auto v = a.value("--mowa")) {
        // Empty parts are dropped before trimming, so "pl, en" gives pl and en, ",," gives no
        // voice and is refused, and "pl,en,de" is refused as three voices.
        o.voices = v->split(u',', Qt::SkipEmptyParts);
        for (QString &voice : o.voices)
            voice = voice.trimmed();
        if (o.voices.isEmpty() || o.voices.size() > 2)
            throw UsageError(QStringLiteral("--mowa potrzebuje jednego albo dwóch głosów, np. pl,en"));
    }
    // An empty --kod-autora is refused only when the lesson file does not exist yet; for an
    // existing lesson the empty code is passed on to runImport.
    if (o.authorCode && o.authorCode->isEmpty() && !QFileInfo::exists(o.lesson))
        throw UsageError(QStringLiteral("nowa lekcja potrzebuje niepustego kodu autora (--kod-autora)"));
    return o;
}

// What an import wants the user to know even with --cicho: files it removed or put back,
// an identity it left aside, names without their files.
void importNotices(const ImportResult &r)
{
    // Written to stderr and called before the quiet check, so these notices appear even with
    // --cicho.
    if (!r.leftoversRemoved.isEmpty())
        err(QStringLiteral("uwaga: usunięto pliki, które zostawił w katalogu lekcji przerwany wcześniej import: %1\n")
                .arg(r.leftoversRemoved.join(QStringLiteral(", "))));
    if (!r.leftoversRestored.isEmpty())
        err(QStringLiteral("uwaga: przywrócono pliki, które nazywają rekordy lekcji, a które przerwany wcześniej import "
                           "zostawił pod nazwami tymczasowymi: %1\n")
                .arg(r.leftoversRestored.join(QStringLiteral(", "))));
    if (!r.identityNotTaken.isEmpty())
        err(QStringLiteral("uwaga: kod autora (--kod-autora) nie pasuje do tożsamości kopii z pliku „%1”: nowa lekcja "
                           "ma nową tożsamość z tym kodem\n")
                .arg(r.identityNotTaken));
    for (const QString &w : r.warnings)
        err(QStringLiteral("uwaga: %1\n").arg(w));
}

void importSummary(const ImportResult &r, const ImportOptions &o)
{
    // Rows skipped under --pomin-istniejace: their count, then the lines lpClashLines makes for
    // them.
    if (!r.skipped.empty())
        out(QStringLiteral("Pominięto wiersze z powtórzonym lp: %1\n%2\n")
                .arg(r.skipped.size())
                .arg(lpClashLines(r.skipped).join(u'\n')));
    if (!r.identityFrom.isEmpty())
        out(QStringLiteral("Tożsamość lekcji (kod autora i nazwa) z pliku „%1”.\n").arg(r.identityFrom));
    // In a dry run r.records counts the rows that passed, and the message says that nothing was
    // written.
    if (o.dryRun)
        out(QStringLiteral("Próba: poprawne wiersze: %1; niczego nie zapisano.\n").arg(r.records));
    else
        out(QStringLiteral("Zapisano %1 w %2 lekcji „%3”.\n")
                .arg(count(r.records, "rekord", "rekordy", "rekordów"))
                .arg(r.created ? QStringLiteral("nowej") : QStringLiteral("istniejącej"), o.lesson));
    // The picture and sound counts are printed after both a dry run and a real import.
    out(QStringLiteral("Obrazy zamienione lub zmniejszone: %1, zastępcze: %2. Dźwięki skopiowane: %3, "
                       "już obecne: %4, nagrane: %5.\n")
            .arg(r.picturesConverted)
            .arg(r.placeholders)
            .arg(r.soundsCopied)
            .arg(r.soundsReused)
            .arg(r.soundsSpoken));
}

int commandImport(const QStringList &args)
{
    // These two lists are the only options import accepts; anything else makes parse throw.
    const Args a = parse(args, {"--koduj", "--proba", "--cicho", "--dopisz-powtorzone", "--pomin-istniejace", "--help"},
                         {"--kod-autora", "--nazwa", "--kodowanie", "--media", "--max-obraz", "--mowa", "--klucz"},
                         QStringLiteral("import"));
    // --help is checked before the argument count, so "lekcja import --help" works with no table
    // or lesson named.
    if (a.has("--help")) {
        out(QString::fromUtf8(kImportHelp));
        return kOk;
    }
    expectPositional(a, 2, QStringLiteral("import"), QStringLiteral("TABELA LEKCJA"));
    const ImportOptions o = importOptions(a);
    const bool quiet = a.has("--cicho");
    // Both reporters are built, and the cast gives the conditional one common type, Progress &, so
    // runImport gets whichever one quiet selects.
    TerminalProgress bar;
    NoProgress none;
    const ImportResult r = runImport(o, quiet ? static_cast<Progress &>(none) : bar);
    importNotices(r);
    if (!quiet)
        importSummary(r, o);
    // Reaching this line means the import succeeded; every failure arrives as an exception, which
    // main turns into an exit code.
    return kOk;
}

int commandExport(const QStringList &args)
{
    const Args a = parse(args, {"--rozkoduj", "--help"}, {"--klucz"}, QStringLiteral("export"));
    if (a.has("--help")) {
        out(QString::fromUtf8(kExportHelp));
        return kOk;
    }
    expectPositional(a, 2, QStringLiteral("export"), QStringLiteral("LEKCJA KATALOG"));
    ExportOptions o;
    o.lesson = a.positional.at(0);
    o.folder = a.positional.at(1);
    o.decode = a.has("--rozkoduj");
    o.key = a.value("--klucz");
    // Export has no quiet option: warnings always go to stderr and the summary always goes to
    // stdout.
    const ExportResult r = runExport(o);
    for (const QString &w : r.warnings)
        err(QStringLiteral("uwaga: %1\n").arg(w));
    out(QStringLiteral("Wyeksportowano %1, %2 i %3 do „%4”.\n")
            .arg(count(r.records, "rekord", "rekordy", "rekordów"))
            .arg(count(r.pictures, "obraz", "obrazy", "obrazów"))
            .arg(count(r.soundsCopied, "plik dźwiękowy", "pliki dźwiękowe", "plików dźwiękowych"))
            .arg(o.folder));
    return kOk;
}

int commandCheck(const QStringList &args)
{
    const Args a = parse(args, {"--json", "--help"}, {"--klucz"}, QStringLiteral("sprawdz"));
    if (a.has("--help")) {
        out(QString::fromUtf8(kCheckHelp));
        return kOk;
    }
    expectPositional(a, 1, QStringLiteral("sprawdz"), QStringLiteral("LEKCJA"));
    CheckOptions o;
    o.lesson = a.positional.at(0);
    o.key = a.value("--klucz");
    std::vector<Problem> problems;
    try {
        // NotALessonError is handled here so that a file that is not a lesson exits with kUsage
        // (2) instead of reaching main's handlers.
        problems = runCheck(o);
    } catch (const NotALessonError &e) {
        err(QStringLiteral("lekcja sprawdz: %1\n").arg(e.message()));
        return kUsage;
    }
    if (a.has("--json")) {
        // With --json the output comes only from problemsJson, also when the list is empty; only
        // text mode prints the line for no problems.
        out(problemsJson(problems));
    } else {
        for (const Problem &p : problems)
            out(problemLine(p) + u'\n');
        if (problems.empty())
            out(QStringLiteral("Nie znaleziono problemów.\n"));
    }
    // Any problem found, even one marked in the help as only a note, gives exit code 1.
    return problems.empty() ? kOk : kData;
}

} // namespace

int main(int argc, char **argv)
{
    // Sounds are only measured, never heard: no sound device is taken.
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    // The SDL variable is set before the application object is created and before any command
    // runs.
    QCoreApplication app(argc, argv);
    // Installed before any command runs; an interruption that reaches main as Interrupted is
    // reported below as leaving the lesson unchanged.
    installInterruptHandler();
    // Drops the program name, so args.first() is the command.
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        err(QString::fromUtf8(kMainHelp));
        return kUsage;
    }
    const QString command = args.first();
    const QStringList rest = args.mid(1);
    try {
        // The main help can be asked for in three ways; it goes to stdout with exit 0, unlike the
        // case with no arguments.
        if (command == u"--help" || command == u"-h" || command == u"pomoc") {
            out(QString::fromUtf8(kMainHelp));
            return kOk;
        }
        if (command == u"import")
            return commandImport(rest);
        // The Polish spellings of the commands, with and without diacritics, are accepted beside
        // the English ones.
        if (command == u"export" || command == u"eksport")
            return commandExport(rest);
        if (command == u"sprawdz" || command == u"sprawdź")
            return commandCheck(rest);
        if (command == u"postep" || command == u"postęp")
            return commandProgress(rest);
        throw UsageError(QStringLiteral("nieznana komenda „%1” (lekcja --help)").arg(command));
    } catch (const UsageError &e) {
        err(QStringLiteral("lekcja: %1\n").arg(e.message()));
        return kUsage;
    } catch (const Interrupted &e) {
        err(QStringLiteral("lekcja: %1; lekcja i jej katalog są bez zmian.\n").arg(e.message()));
        return kData;
    } catch (const ToolError &e) {
        err(QStringLiteral("lekcja: %1\n").arg(e.message()));
        return kData;
    } catch (const std::exception &e) {
        // A failure of the store is told in Polish alone; its English text would only
        // confuse the user of a Polish tool.
        const std::string sentence = lesson::StoreErrorSentence(e);
        // An empty sentence means the exception is not a store failure, so what() is shown as an
        // unexpected error.
        err(sentence.empty() ? QStringLiteral("lekcja: nieoczekiwany błąd: %1\n").arg(QString::fromUtf8(e.what()))
                             : QStringLiteral("lekcja: %1\n").arg(QString::fromStdString(sentence)));
        return kData;
    }
}
