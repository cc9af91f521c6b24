// The window as the host of the lesson-tool commands ("Importuj z tabeli…",
// "Eksportuj do tabeli…", "Sprawdź lekcję").
#include "Edycja.h"

#include "Fajny.h"
#include "LessonIdentity.h"
#include "LessonTools.h"
#include "TextCodec.h"

#include <QMenu>

class TFEdycja::ToolsHost : public ILessonToolsHost {
public:
    explicit ToolsHost(TFEdycja &w) : FW(w) {}

    QWidget *hostWindow() override { return &FW; }
    QString lessonPath() const override
    {
        return FW.FSession.IsOpen() ? FW.FLastFileName : QString();
    }
    bool editingUnlocked() const override { return !FW.Locked(); }
    // Editing is unlocked only by the lesson's own code, so the code it holds is the one.
    QString authorCode() const override
    {
        const auto &id = FW.FSession.Identity();
        if (!id)
            return {};
        try {
            return platform::fromAnsi(identity::AuthorCodeOf(id->kod1));
        } catch (const std::exception &) {
            return {};
        }
    }
    QString lessonKey() const override { return platform::fromAnsi(FW.LessonKey()); }
    void lessonChanged() override { FW.LoadGrid(); }
    void showRecord(std::int64_t id) override { FW.Navigate(FW.FSession.RowOf(id)); }

private:
    TFEdycja &FW;
};

void TFEdycja::BuildToolsMenu()
{
    FToolsHost = std::make_unique<ToolsHost>(*this);
    addLessonToolsMenu(mnuBaza, *FToolsHost);
}
