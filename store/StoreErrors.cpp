/*
 * Turns a store failure into words for the person at the keyboard. ClassifyStoreFailure maps
 * SQLite's extended result code to a StoreFailure, and StoreFailureSentence gives each kind its
 * Polish sentence. StoreErrorSentence and StoreErrorText apply both steps to a caught exception.
 * Only an ESQLiteException carries a code; any other exception gets no sentence, and
 * StoreErrorText then returns its what() unchanged.
 */
#include "StoreErrors.h"

#include "SQLiteTable3.h"

#include <sqlite3.h>

namespace lesson {

StoreFailure ClassifyStoreFailure(int code)
{
    // The two extended read-only codes are tested whole, before any masking. Masked, both would
    // fold into the plain read-only case and lose their own sentences.
    switch (code) {
    case SQLITE_READONLY_ROLLBACK:
        return StoreFailure::NotClosed;
    case SQLITE_READONLY_DIRECTORY:
        return StoreFailure::ReadOnlyFolder;
    default:
        break;
    }
    // The low eight bits of an extended code are its primary code; SQLITE_IOERR_NOMEM, for
    // example, masks to SQLITE_IOERR. A code of 0, or any primary code not listed here, becomes
    // Other.
    switch (code & 0xFF) {
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return StoreFailure::ReadOnly;
    case SQLITE_FULL:
        return StoreFailure::DiskFull;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return StoreFailure::Busy;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
        return StoreFailure::Damaged;
    case SQLITE_CANTOPEN:
        return StoreFailure::CannotOpen;
    case SQLITE_IOERR:
        // A memory failure met during I/O arrives as an I/O error. It is singled out so the
        // learner is told to free memory rather than to check the disk.
        return code == SQLITE_IOERR_NOMEM ? StoreFailure::NoMemory : StoreFailure::DiskError;
    case SQLITE_NOMEM:
        return StoreFailure::NoMemory;
    case SQLITE_TOOBIG:
        return StoreFailure::TooBig;
    default:
        return StoreFailure::Other;
    }
}

const char *StoreFailureSentence(StoreFailure f)
{
    switch (f) {
    case StoreFailure::ReadOnly:
        return "Lekcji nie można zapisać: plik lub jego folder jest tylko do odczytu (albo leży na "
               "nośniku tylko do odczytu). Zmień uprawnienia albo skopiuj lekcję wraz z plikami "
               "dźwiękowymi do folderu, w którym możesz zapisywać, i otwórz ją stamtąd.";
    case StoreFailure::ReadOnlyFolder:
        return "Lekcji nie można zapisać: folder, w którym leży, jest tylko do odczytu, a zapis "
               "potrzebuje w nim pliku pomocniczego. Skopiuj lekcję wraz z plikami dźwiękowymi "
               "do folderu, w którym możesz zapisywać, i otwórz ją stamtąd.";
    case StoreFailure::NotClosed:
        return "Lekcja nie została poprawnie zamknięta (zapis przerwało wyłączenie komputera lub "
               "programu), a leży w miejscu tylko do odczytu, więc nie można jej dokończyć. "
               "Skopiuj plik lekcji razem z plikiem o tej samej nazwie zakończonej na „-journal” "
               "do folderu, w którym możesz zapisywać, i otwórz ją stamtąd raz.";
    case StoreFailure::DiskFull:
        return "Brak miejsca na dysku: zmiana nie została zapisana, lekcja pozostała bez zmian. "
               "Zwolnij miejsce na dysku i powtórz polecenie.";
    case StoreFailure::Busy:
        return "Lekcja jest zajęta przez inny program, który właśnie ją zapisuje. Poczekaj chwilę "
               "i powtórz polecenie; jeśli to nie pomoże, zamknij drugi program.";
    case StoreFailure::Damaged:
        return "Plik lekcji jest uszkodzony albo nie jest bazą lekcji. Sprawdź, czy wybrano "
               "właściwy plik; uszkodzoną lekcję zastąp jej kopią zapasową.";
    case StoreFailure::CannotOpen:
        return "Nie można otworzyć pliku lekcji: jego folder nie istnieje, nie ma do niego "
               "dostępu albo nie jest to zwykły plik. Sprawdź nazwę, folder i uprawnienia.";
    case StoreFailure::DiskError:
        return "Błąd odczytu lub zapisu dysku: polecenie nie zostało wykonane. Sprawdź dysk, "
               "nośnik lub połączenie z udziałem sieciowym i powtórz polecenie.";
    case StoreFailure::NoMemory:
        return "Zabrakło pamięci: polecenie nie zostało wykonane. Zamknij inne programy i powtórz "
               "polecenie.";
    case StoreFailure::TooBig:
        return "Wartość jest za duża, by zapisać ją w lekcji: polecenie nie zostało wykonane. "
               "Wybierz mniejszy plik lub krótszy tekst.";
    // Other leaves the switch and gets the general sentence below, as does any value outside the
    // enumeration.
    case StoreFailure::Other:
        break;
    }
    return "Błąd bazy danych lekcji: polecenie nie zostało wykonane. Sprawdź, czy otwarty plik "
           "jest lekcją tego programu.";
}

std::string StoreErrorSentence(const std::exception &e)
{
    // Only the layer's exception carries a result code. Every other exception gets an empty
    // sentence, so callers can tell there is nothing to add.
    const auto *store = dynamic_cast<const ESQLiteException *>(&e);
    if (!store)
        return {};
    return StoreFailureSentence(ClassifyStoreFailure(store->Code()));
}

std::string StoreErrorText(const std::exception &e)
{
    const std::string sentence = StoreErrorSentence(e);
    if (sentence.empty())
        return e.what();
    // A blank line separates the Polish sentence from the layer's English text, which is kept for
    // diagnosis.
    return sentence + "\n\n" + e.what();
}

} // namespace lesson
