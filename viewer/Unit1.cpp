#include "Unit1.h"

#include <QLabel>

TForm1 *Form1 = nullptr;

TForm1::TForm1(QWidget *parent) : TPhraseWindow(1, parent)
{
    setObjectName(QStringLiteral("Form1"));
    lblNapis1 = lblNapis;
    lblNapis1->setObjectName(QStringLiteral("lblNapis1"));
}
