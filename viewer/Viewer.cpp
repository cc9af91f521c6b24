/*
 * Creates the viewer's core and its windows, shows the main window, and tears everything down
 * again. The core talks back only through one ViewerWindows object, which passes each notification
 * to whichever window global is still set. Creation order is fixed: first the view object, then
 * the core bound to it, then the windows that are given the core or the main window's layout.
 * Destruction deletes the windows first and nulls each global, so core notifications that come
 * later are dropped.
 */
#include "Viewer.h"

#include "ViewerCore.h"

#include "Application.h"
#include "Fonts.h"

#include <QGuiApplication>
#include <QScreen>

#include <memory>

namespace {

// Owned here. The windows are given it by reference, so it is reset only after they are deleted.
std::unique_ptr<viewer::ViewerCore> g_core;

// Shows what the core decides in whichever windows are still open.
class ViewerWindows : public viewer::IViewerView {
public:
    // Each handler checks its window's global first, so a call after destroyViewerWindows has
    // cleared that window does nothing.
    void ListLoaded(const std::shared_ptr<const lesson::ListRows> &rows) override
    {
        if (FPliki)
            FPliki->ShowList(rows);
    }
    void ListFailed() override
    {
        if (FPliki)
            FPliki->ShowListFailed();
    }
    void LessonTitleChanged(const QString &title) override
    {
        if (FMain)
            FMain->ShowLessonTitle(title);
    }
    void LessonNameChanged(const QString &fileName) override
    {
        if (FMain)
            FMain->ShowLessonName(fileName);
    }
    void RowCounterChanged(const QString &text) override
    {
        if (FMain)
            FMain->ShowRowCounter(text);
    }
    void RowSelected(int row) override
    {
        if (FPliki)
            FPliki->SelectRow(row);
    }
    void RowScrolledIntoView(int row) override
    {
        if (FPliki)
            FPliki->ScrollIntoView(row);
    }
    // With no list window, the row reads as 0.
    int ListRow() const override { return FPliki ? FPliki->ListRow() : 0; }
    void SetListRow(int row) override
    {
        if (FPliki)
            FPliki->SetListRow(row);
    }
    // Returns false when there is no picture window or it rejects the bytes. Only a loaded picture
    // gets its spoken text: the decoded first phrase from the core's buffer, or empty when the
    // core is gone.
    bool PictureLoaded(const std::string &jpeg) override
    {
        if (!FObraz || !FObraz->LoadPicture(jpeg))
            return false;
        // The picture is heard as the record's first phrase.
        FObraz->SetPictureText(g_core ? g_core->Buffer().Memo1() : QString());
        return true;
    }
    void ShowPicture(bool visible) override
    {
        if (!FObraz)
            return;
        if (visible) {
            // Raised after showing, so the picture window comes in front of the other windows.
            FObraz->show();
            FObraz->raise();
        } else {
            FObraz->hide();
        }
    }
    void PresentPhrase(int window, const QString &text) override
    {
        if (TPhraseWindow *w = phraseWindow(window))
            w->Present(text);
    }
    void HidePhrase(int window) override
    {
        if (TPhraseWindow *w = phraseWindow(window))
            w->hide();
    }
    void DisplayTimeChanged(int seconds) override
    {
        if (FMain)
            FMain->ShowDisplayTime(seconds);
    }
    void RunTimerEvent(const std::function<void()> &event) override { platform::guarded(event); }

private:
    static TPhraseWindow *phraseWindow(int window)
    {
        // Any number other than 1 means window II, so 0 or 3 would also reach Form2.
        return window == 1 ? static_cast<TPhraseWindow *>(Form1) : Form2;
    }
};

std::unique_ptr<ViewerWindows> g_windows;

} // namespace

// The view object must exist before the core that takes a reference to it, and FMain must exist
// before the windows that use its layout or become its popups.
void createViewerWindows()
{
    // Also here for windows built without the application object (tests).
    platform::mapClassicFonts();
    g_windows = std::make_unique<ViewerWindows>();
    g_core = std::make_unique<viewer::ViewerCore>(*g_windows);
    FMain = new TFMain(*g_core);
    FPliki = new TFPliki(*g_core, FMain);
    // FPliki takes the main window's contrast setting when it is created.
    FPliki->SetHighContrast(FMain->HighContrast());
    FObraz = new TFObraz(FMain->Layout());
    Form1 = new TForm1(FMain->Layout(), *g_core);
    Form2 = new TForm2(FMain->Layout(), *g_core);
    for (QWidget *w : {static_cast<QWidget *>(FPliki), static_cast<QWidget *>(FObraz),
                       static_cast<QWidget *>(Form1), static_cast<QWidget *>(Form2)})
        FMain->AttachPopup(w);
}

void showMainWindow()
{
    // Without a window manager a frameless window is not maximised for us.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        FMain->setGeometry(screen->availableGeometry());
    FMain->showMaximized();
}

// Deletes in the reverse of creation order and nulls each global at once, so ViewerWindows' null
// checks skip deleted windows. The core goes before the view object it refers to.
void destroyViewerWindows()
{
    delete Form2;
    Form2 = nullptr;
    delete Form1;
    Form1 = nullptr;
    delete FObraz;
    FObraz = nullptr;
    delete FPliki;
    FPliki = nullptr;
    delete FMain;
    FMain = nullptr;
    g_core.reset();
    g_windows.reset();
}
