#pragma once
// Windows I and II: one phrase each, in the colour and font of WindowLayout.
#include "Colors.h"

#include <QFont>
#include <QWidget>

class QFrame;
class QLabel;
struct PhraseWindowLayout;
namespace viewer {
class ViewerCore;
}

class TPhraseWindow : public QWidget {
    Q_OBJECT
public:
    // number: 1 for window I, 2 for window II; its place and look come from layout,
    // its text from the core's presentation.
    TPhraseWindow(int number, const PhraseWindowLayout &layout, const viewer::ViewerCore &core,
                  const QString &labelName);

    // The label's own look (what the colour and font commands change).
    platform::TColor LabelColor() const { return FLabelColor; }
    const QFont &LabelFont() const { return FLabelFont; }
    platform::TColor LabelFontColor() const { return FLabelFontColor; }
    void SetLabelColor(platform::TColor c);
    void SetLabelFont(const QFont &f, platform::TColor fontColor);

    // Shows the window in front with text; hides it when text is empty.
    void Present(const QString &text);

    // Shown again as it was left after stepping aside for the study window: a plain
    // show() would move it back to the place the settings hold.
    void ShowAgain();

    void FormShow();
    void FormActivate();
    // Whether the window has been on screen since the program started.
    bool EverShown() const { return FEverShown; }

protected:
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    // Without a title bar the user moves the window by dragging it and sizes it by
    // its edges, so the layout command can arrange it.
    bool DragMouse(QEvent *e);
    Qt::Edges EdgesAt(const QPoint &pos) const;
    void ShowEdgeCursor(const QPoint &pos);
    void TakeLayoutLook();
    void ApplyLook();
    int FNumber;
    const PhraseWindowLayout &FLayout;
    const viewer::ViewerCore &FCore;
    QFrame *Panel1 = nullptr;
    QLabel *lblNapis = nullptr;
    bool FEverShown = false;
    bool FShowingAgain = false;
    platform::TColor FLabelColor = platform::clBlack;
    QFont FLabelFont;
    platform::TColor FLabelFontColor = platform::clWhite;
    Qt::Edges FDragEdges;
    bool FDragging = false;
    QPoint FDragStart;
    QRect FDragGeometry;
};
