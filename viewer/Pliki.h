#pragma once
// The list window: the open lesson's records in the grid G1. It shows the core's list
// and forwards the user's clicks to the core.
#include <QColor>
#include <QPalette>
#include <QString>
#include <QWidget>

class QAction;
class QRect;
class TFajny;
namespace lesson {
class ListRows;
}
namespace viewer {
class ViewerCore;
}

class TFPliki : public QWidget {
    Q_OBJECT
public:
    // anchor: the window the list sits in the corner of and whose dialogs it opens.
    TFPliki(viewer::ViewerCore &core, QWidget *anchor);

    // The open dialog, then the chosen lesson is opened.
    void ChooseLesson();

    // What the core shows in the list.
    void ShowList(const std::shared_ptr<const lesson::ListRows> &rows);
    void ShowListFailed();
    void SelectRow(int row);
    void ScrollIntoView(int row);
    int ListRow() const;
    void SetListRow(int row);

    // Shown again with the list read anew when a lesson is listed (focus needs it).
    void ShowIfHidden();
    // Hides the list, or shows it with the list read anew; not on an empty cell.
    void ToggleShown();
    // Shown again as it was left after stepping aside for the study window: a plain
    // show() would set the columns up afresh and empty the list.
    void ShowAgain();
    void Find(QWidget *parent, QAction *findNext);
    void FindNext(QWidget *parent, QAction *findNext);

    // Strong colour pairs in the list: black on white, white on navy, black on lime.
    void SetHighContrast(bool on);
    bool HighContrast() const { return FHighContrast; }
    TFajny *Grid() const { return G1; }

    void G1Click();
    void G1DblClick();
    void FormShow();
    void FormClose();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void SetUpColumns(bool showVariant);
    void G1DrawCell(int col, int row, const QRect &rect);

    viewer::ViewerCore &FCore;
    QWidget *FAnchor;
    TFajny *G1 = nullptr;
    bool FHighContrast = false;
    bool FShowingAgain = false;
    QPalette FDesignedPalette;
    QColor FDesignedColor;
};

extern TFPliki *FPliki;
