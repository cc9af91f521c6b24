/*
 * Keeps one picture in a tool window that stays on top. SetPicture puts it in a label inside a
 * scroll area and, while FAutoSize holds, sizes the window to it. FitToPicture compares the
 * picture with the screen to set FAutoSize and the scroll bars, then sizes the window.
 * KeepOnScreen keeps the window on screen and lets the bars appear when part of the picture is
 * hidden. showEvent runs FormShow, which moves the window to the layout's place and fits it, on
 * every show the program asks for except inside ShowAgain.
 */
#include "Obraz.h"

#include "NumberText.h"
#include "WindowLayout.h"

#include "Access.h"
#include "Application.h"
#include "Jpeg.h"
#include "ScreenFit.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

TFObraz *FObraz = nullptr;

TFObraz::TFObraz(const WindowLayout &layout)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      FLayout(layout)
{
    setObjectName(QStringLiteral("FObraz"));
    setWindowTitle(QStringLiteral("Obraz"));
    // Shown in front without taking the keyboard from the window the user works in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, platform::toQColor(platform::clSilver));
    setPalette(pal);
    setAutoFillBackground(true);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setFrameShape(QFrame::NoFrame);
    ScrollBox->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Image11 = new QLabel;
    Image11->setObjectName(QStringLiteral("Image11"));
    Image11->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image11->setContextMenuPolicy(Qt::NoContextMenu);
    ScrollBox->setWidget(Image11);
    ScrollBox->setContextMenuPolicy(Qt::NoContextMenu);
    ScrollBox->setAccessibleName(QStringLiteral("Obraz"));
    SetPictureText(QString());
    lay->addWidget(ScrollBox);
    resize(320, 240);
}

void TFObraz::SetPicture(const QImage &image)
{
    FPicture = image;
    Image11->setPixmap(QPixmap::fromImage(image));
    // The label always takes the picture's full size. The window follows it only while FAutoSize
    // holds, so a large picture keeps the window fitted earlier and is scrolled instead.
    Image11->resize(image.size());
    if (FAutoSize && !image.isNull())
        SetClientSize(image.width(), image.height());
}

bool TFObraz::LoadPicture(const std::string &jpeg)
{
    // fromRawData wraps the string's bytes without copying them; the array lives only for this
    // call.
    SetPicture(platform::decodeJpeg(
        QByteArray::fromRawData(jpeg.data(), static_cast<qsizetype>(jpeg.size()))));
    return HasPicture();
}

void TFObraz::SetPictureText(const QString &phrase)
{
    // A phrase of spaces alone counts as none, so it too gives "brak obrazu".
    const QString text = HasPicture() && !phrase.trimmed().isEmpty() ? phrase.trimmed()
                                                                      : QStringLiteral("brak obrazu");
    platform::announce(Image11, text);
    ScrollBox->setAccessibleDescription(text);
    setAccessibleDescription(text);
}

QString TFObraz::PictureText() const { return Image11->accessibleName(); }

void TFObraz::SetClientSize(int w, int h)
{
    resize(w, h);
    KeepOnScreen();
}

// A picture window cut down to the screen shows the rest of its picture by scroll bars.
void TFObraz::KeepOnScreen()
{
    platform::fitOnScreen(this);
    if (FAutoSize) {
        // Example: if fitting left a window of 800 by 700 for an 800 by 900 picture, the picture
        // is cut, so both bars may appear as needed.
        const bool cut = FPicture.width() > width() || FPicture.height() > height();
        const auto bars = cut ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
        ScrollBox->setHorizontalScrollBarPolicy(bars);
        ScrollBox->setVerticalScrollBarPolicy(bars);
    }
}

void TFObraz::FormShow()
{
    move(viewer::StrToInt(FLayout.lblLewoObraz), viewer::StrToInt(FLayout.lblTopObraz));
    FitToPicture();
    KeepOnScreen();
}

void TFObraz::FitToPicture()
{
    // With no picture yet (the layout command shows the window) there is nothing to
    // fit, and a window of no size could not be found again to arrange it.
    if (FPicture.isNull())
        return;
    const int W = FPicture.width(), H = FPicture.height();
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect s = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const int SW = s.width(), SH = s.height();
    // A picture exactly as wide or as high as the screen leaves the window and its bars as they
    // were.
    if (W == SW || H == SH)
        return;
    const bool wide = W > SW, tall = H > SH;
    // Example on a 1920 by 1080 screen: a 2000 by 600 picture is wide, so FAutoSize turns off,
    // bars appear as needed and the client becomes 1900 by 600. A 640 by 480 picture turns
    // FAutoSize on and the window takes 640 by 480.
    FAutoSize = !wide && !tall;
    const auto bars = FAutoSize ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    ScrollBox->setHorizontalScrollBarPolicy(bars);
    ScrollBox->setVerticalScrollBarPolicy(bars);
    SetClientSize(wide ? SW - 20 : W, tall ? SH - 30 : H);
    repaint();
}

void TFObraz::ShowAgain()
{
    FShowingAgain = true;
    show();
    FShowingAgain = false;
}

void TFObraz::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    FEverShown = true;
    // Spontaneous shows, such as the window system restoring the window, and shows inside
    // ShowAgain skip FormShow, so only a show the program asks for puts the window back at the
    // layout's place.
    if (!e->spontaneous() && !FShowingAgain)
        platform::guarded([this] { FormShow(); });
}
