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
    explicit ToolsHost(TFEdycja &w) : m_w(w) {}

    QWidget *hostWindow() override { return &m_w; }
    QString lessonPath() const override
    {
        return m_w.FSession.IsOpen() ? m_w.FLastFileName : QString();
    }
    bool editingUnlocked() const override { return !m_w.Locked(); }
    // Editing is unlocked only by the lesson's own code, so the code it holds is the one.
    QString authorCode() const override
    {
        const auto &id = m_w.FSession.Identity();
        if (!id)
            return {};
        try {
            return platform::fromAnsi(identity::AuthorCodeOf(id->kod1));
        } catch (const std::exception &) {
            return {};
        }
    }
    QString lessonKey() const override { return platform::fromAnsi(m_w.LessonKey()); }
    void lessonChanged() override { m_w.LoadGrid(); }
    void showRecord(std::int64_t id) override
    {
        const QString text = QString::number(id);
        for (int row = 1; row < m_w.G1->RowCount(); ++row)
            if (m_w.G1->Cells(1, row) == text) {
                m_w.Navigate(row);
                return;
            }
    }

private:
    TFEdycja &m_w;
};

void TFEdycja::BuildToolsMenu()
{
    FToolsHost = std::make_unique<ToolsHost>(*this);
    addLessonToolsMenu(mnuBaza, *FToolsHost);
}
