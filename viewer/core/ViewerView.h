#pragma once
// What the viewer core asks of its windows. The core decides what is shown; the
// windows only show it. Calls arrive in the order the user sees the effects.
#include <QString>
#include <functional>
#include <memory>
#include <string>

namespace lesson {
class ListRows;
}

namespace viewer {

class IViewerView {
public:
    virtual ~IViewerView() = default;

    // The list was read anew: the list window shows these rows.
    virtual void ListLoaded(const std::shared_ptr<const lesson::ListRows> &rows) = 0;
    // The list could not be read: the list is left empty and the user warned.
    virtual void ListFailed() = 0;
    // The lesson-data panel: the subject of the lesson, the file name of the open
    // lesson, the counter "<count> na <row>".
    virtual void LessonTitleChanged(const QString &title) = 0;
    virtual void LessonNameChanged(const QString &fileName) = 0;
    virtual void RowCounterChanged(const QString &text) = 0;
    // The list marks this row as the current one (no click follows).
    virtual void RowSelected(int row) = 0;
    // The list scrolls so that this row is in view.
    virtual void RowScrolledIntoView(int row) = 0;
    // The list's own cursor row, which the user moves as well.
    virtual int ListRow() const = 0;
    // Moves the list's cursor as a click on that row would (it reaches ListClick).
    virtual void SetListRow(int row) = 0;

    // A record's picture (JPEG bytes); returns whether the picture window now holds
    // a picture. Raises the decoder's error for bad data.
    virtual bool PictureLoaded(const std::string &jpeg) = 0;
    virtual void ShowPicture(bool visible) = 0;
    // Window 1 or 2 shows text in front; an empty text hides it.
    virtual void PresentPhrase(int window, const QString &text) = 0;
    virtual void HidePhrase(int window) = 0;
    // The display time field shows these seconds.
    virtual void DisplayTimeChanged(int seconds) = 0;

    // Runs a timer's work; the windows route its errors to the program's handler.
    virtual void RunTimerEvent(const std::function<void()> &event) { event(); }
};

} // namespace viewer
