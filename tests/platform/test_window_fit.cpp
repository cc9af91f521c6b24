// The rule that keeps a window on the screen, on the screens of a table: the free
// areas that 1366x768, 1920x1080 at scales 1 to 2 and 2560x1440 at 2 leave, and the
// places the programs design or read from a settings file of a 3840x2160 screen.
#include "WindowFit.h"

#include <gtest/gtest.h>
#include <string>

using platform::fitFrame;

namespace {

struct Screen {
    const char *name;
    QRect area;   // free area in the program's pixels
};

const Screen kScreens[] = {
    {"1366x768", {0, 0, 1366, 768}},
    {"1366x768 with a top panel and a dock", {70, 27, 1296, 741}},
    {"1920x1080 at 1", {0, 0, 1920, 1080}},
    {"1920x1080 at 1.25", {0, 0, 1536, 864}},
    {"1920x1080 at 1.5", {0, 0, 1280, 720}},
    {"1920x1080 at 2", {0, 0, 960, 540}},
    {"2560x1440 at 2", {0, 0, 1280, 720}},
    {"1600x1000 at 1.5", {0, 0, 1067, 667}},
};

struct Window {
    const char *name;
    QRect frame;
    QSize smallest;
};

// Frames as the windows ask for them (title bars of 30 and borders of 4 where they
// have them), the editor centred on a 1920x1080 screen.
const Window kWindows[] = {
    {"window I as designed", {10, 632, 630, 122}, {20, 20}},
    {"window II as designed", {431, 265, 312, 112}, {20, 20}},
    {"picture window with a 640x480 picture", {10, 20, 648, 514}, {20, 40}},
    {"list window", {1524, 595, 392, 451}, {100, 100}},
    {"editor", {596, 165, 728, 749}, {120, 120}},
    {"help window", {584, 317, 752, 449}, {200, 100}},
    {"find dialog", {818, 430, 289, 224}, {289, 224}},
    {"window I from a 3840x2160 screen", {2400, 1900, 1200, 200}, {20, 20}},
    {"window II from a 3840x2160 screen", {3000, 1200, 800, 150}, {20, 20}},
    {"picture window from a 3840x2160 screen", {3200, 100, 648, 514}, {20, 40}},
    {"window left of the screen", {-500, -40, 300, 200}, {20, 20}},
};

} // namespace

TEST(WindowFit, EveryWindowEndsInsideEveryScreenMovedFirstAndShrunkOnlyWhereLarger)
{
    for (const Screen &s : kScreens) {
        for (const Window &w : kWindows) {
            SCOPED_TRACE(std::string(s.name) + ": " + w.name);
            const QRect fitted = fitFrame(w.frame, s.area, w.smallest);
            EXPECT_TRUE(s.area.contains(fitted));
            // The designed or saved place stays whenever it fits.
            if (s.area.contains(w.frame))
                EXPECT_EQ(fitted, w.frame);
            // A side is cut only when it is larger than the screen, and then to the screen.
            EXPECT_EQ(fitted.width(), std::min(w.frame.width(), s.area.width()));
            EXPECT_EQ(fitted.height(), std::min(w.frame.height(), s.area.height()));
            // An axis on which the window fits keeps its place.
            if (w.frame.left() >= s.area.left() && w.frame.right() <= s.area.right())
                EXPECT_EQ(fitted.x(), w.frame.x());
            if (w.frame.top() >= s.area.top() && w.frame.bottom() <= s.area.bottom())
                EXPECT_EQ(fitted.y(), w.frame.y());
        }
    }
}

TEST(WindowFit, WorkedCases)
{
    struct Case {
        const char *what;
        QRect frame, area;
        QSize smallest;
        QRect expected;
    };
    const Case cases[] = {
        {"editor centred on 1920x1080 at 2 starts above the screen",
         {116, -104, 728, 749}, {0, 0, 960, 540}, {120, 120}, {116, 0, 728, 540}},
        {"window I below the screen at 2", {10, 632, 630, 122}, {0, 0, 960, 540}, {}, {10, 418, 630, 122}},
        {"window I from 3840x2160 on a laptop", {2400, 1900, 1200, 200}, {0, 0, 1366, 768}, {},
         {166, 568, 1200, 200}},
        {"wider than the screen", {2400, 1900, 1200, 200}, {0, 0, 960, 540}, {}, {0, 340, 960, 200}},
        {"beside a dock and under a panel", {10, 10, 300, 200}, {70, 27, 1296, 741}, {}, {70, 27, 300, 200}},
        {"cannot be smaller than the screen: title bar and menu stay on it",
         {500, 500, 1200, 900}, {0, 0, 960, 540}, {1000, 600}, {0, 0, 1000, 600}},
        {"a second screen to the right", {2000, 900, 400, 300}, {1920, 0, 1280, 1024}, {}, {2000, 724, 400, 300}},
        {"nothing known of the screen", {10, 632, 630, 122}, {}, {}, {10, 632, 630, 122}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fitFrame(c.frame, c.area, c.smallest), c.expected) << c.what;
}
