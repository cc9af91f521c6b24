#include "Unit2.h"

#include <QLabel>

TForm2 *Form2 = nullptr;

TForm2::TForm2(QWidget *parent) : TPhraseWindow(2, parent)
{
    setObjectName(QStringLiteral("Form2"));
    lblNapis2 = lblNapis;
    lblNapis2->setObjectName(QStringLiteral("lblNapis2"));
}
