#pragma once
// Window II: the second phrase.
#include "PhraseWindow.h"

class TForm2 : public TPhraseWindow {
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr);
    QLabel *lblNapis2 = nullptr;
};

extern TForm2 *Form2;
