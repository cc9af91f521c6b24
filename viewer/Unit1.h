#pragma once
// Window I: the first phrase.
#include "PhraseWindow.h"

class TForm1 : public TPhraseWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    QLabel *lblNapis1 = nullptr;
};

extern TForm1 *Form1;
