#pragma once
// Window I: the first phrase, in label lblNapis1.
#include "PhraseWindow.h"

struct WindowLayout;

class TForm1 : public TPhraseWindow {
    Q_OBJECT
public:
    TForm1(const WindowLayout &layout, const viewer::ViewerCore &core);
};

extern TForm1 *Form1;
