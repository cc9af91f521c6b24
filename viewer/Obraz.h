#pragma once
// The picture window: the record's picture, sized to it.
#include <QImage>
#include <QWidget>
#include <string>

class QLabel;
class QScrollArea;
struct WindowLayout;

class TFObraz : public QWidget {
    Q_OBJECT
public:
    // Its place comes from the layout's lblLewoObraz and lblTopObraz.
    explicit TFObraz(const WindowLayout &layout);

    bool HasPicture() const { return !FPicture.isNull(); }
    const QImage &Picture() const { return FPicture; }
    void SetPicture(const QImage &image);
    // A record's JPEG bytes become the picture; returns whether a picture is held.
    // Bad data raises the decoder's error and keeps the previous picture.
    bool LoadPicture(const std::string &jpeg);
    // The window follows the size of later pictures (small pictures).
    bool AutoSize() const { return FAutoSize; }
    // What the picture shows, for assistive technology: the record's first phrase,
    // or "brak obrazu" while there is no picture or no phrase.
    void SetPictureText(const QString &phrase);
    QString PictureText() const;

    bool EverShown() const { return FEverShown; }

    // Shown again as it was left after stepping aside for the study window: a plain
    // show() would move it back to the place the settings hold.
    void ShowAgain();

    void FormShow();
    void FitToPicture();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void SetClientSize(int w, int h);
    void KeepOnScreen();
    const WindowLayout &FLayout;
    QScrollArea *ScrollBox = nullptr;
    QLabel *Image11 = nullptr;
    QImage FPicture;
    bool FAutoSize = false;
    bool FEverShown = false;
    bool FShowingAgain = false;
};

extern TFObraz *FObraz;
