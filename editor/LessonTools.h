#pragma once
// The lesson tool's import, export and check inside the editor: three items of the
// "Baza" menu that work on the open lesson through a narrow view of the window.
#include <QString>

#include <cstdint>
#include <functional>

class QMenu;
class QProgressDialog;
class QWidget;

// What the tools need of the editor's window.
class ILessonToolsHost {
public:
    virtual ~ILessonToolsHost() = default;
    // Parent of the dialogs and messages.
    virtual QWidget *hostWindow() = 0;
    // Full path of the open lesson; empty when none is open.
    virtual QString lessonPath() const = 0;
    // The author lock: records are appended only while editing is unlocked.
    virtual bool editingUnlocked() const = 0;
    // A code that unlocks the open lesson's identity (the one that unlocked editing, or
    // the one last saved with "Zapis zmian").
    virtual QString authorCode() const = 0;
    // The lesson key ("Klucz (serial) dla bazy:"): encodes imported phrases, decodes
    // them on export, and is the key the check tries on encoded phrases.
    virtual QString lessonKey() const = 0;
    // Records were appended: the window lists the lesson again.
    virtual void lessonChanged() = 0;
    // Loads the record with this ID into the edit fields.
    virtual void showRecord(std::int64_t id) = 0;
};

// Appends a separator, "Importuj z tabeli…", "Eksportuj do tabeli…" and "Sprawdź
// lekcję" to the menu (objects mnuImportuj, mnuEksportuj, mnuSprawdz). The host must
// live as long as the menu.
void addLessonToolsMenu(QMenu *mnuBaza, ILessonToolsHost &host);

// The commands behind the three items.
void importFromTable(ILessonToolsHost &host);
void exportToTable(ILessonToolsHost &host);
void checkLesson(ILessonToolsHost &host);

// Tests: called after every row the import reports, with its progress dialog (a test
// presses its cancel button there). An empty function removes the hook.
void setImportProgressHook(std::function<void(QProgressDialog &)> hook);
