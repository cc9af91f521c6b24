#pragma once
// Window II: the second phrase, in label lblNapis2.
#include "PhraseWindow.h"

struct WindowLayout;

class TForm2 : public TPhraseWindow {
    Q_OBJECT
public:
    TForm2(const WindowLayout &layout, const viewer::ViewerCore &core);
};

extern TForm2 *Form2;
