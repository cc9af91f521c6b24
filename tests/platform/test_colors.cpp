/*
 * Checks the TColor mapping. Plain values hold blue, green and red from high byte to low and
 * round-trip through QColor unchanged; 0x336699 gives red 0x99, green 0x66 and blue 0x33. System
 * colours are negative. They resolve through the application palette, or in clBackground's case to
 * a fixed colour, and a colour read back from a QColor is always plain.
 */
#include "Colors.h"

#include <QGuiApplication>
#include <QPalette>
#include <gtest/gtest.h>

using namespace platform;

TEST(Colors, PlainColorsRoundTrip)
{
    struct Case {
        TColor value;
        QColor color;
    };
    const Case cases[] = {
        {clBlack, QColor(0, 0, 0)},        {clMaroon, QColor(128, 0, 0)},
        {clYellow, QColor(255, 255, 0)},   {clWhite, QColor(255, 255, 255)},
        {clAqua, QColor(0, 255, 255)},     {clNavy, QColor(0, 0, 128)},
        {0x336699, QColor(0x99, 0x66, 0x33)},
    };
    for (const Case &c : cases) {
        EXPECT_FALSE(isSystemColor(c.value));
        EXPECT_EQ(toQColor(c.value), c.color) << c.value;
        EXPECT_EQ(fromQColor(c.color), c.value) << c.value;
    }
}

TEST(Colors, SystemColorsAreNegativeAndMapToThePalette)
{
    EXPECT_EQ(clBackground, -2147483647);
    for (TColor c : {clBackground, clWindow, clWindowText, clBtnFace, clHighlight, clHighlightText}) {
        EXPECT_TRUE(isSystemColor(c));
        EXPECT_LT(c, 0);
        EXPECT_TRUE(toQColor(c).isValid());
        EXPECT_FALSE(isSystemColor(fromQColor(toQColor(c))));   // a chosen colour is plain
    }
    const QPalette p = QGuiApplication::palette();
    EXPECT_EQ(toQColor(clWindow), p.color(QPalette::Active, QPalette::Base));
    EXPECT_EQ(toQColor(clWindowText), p.color(QPalette::Active, QPalette::Text));
    EXPECT_EQ(toQColor(clHighlight), p.color(QPalette::Active, QPalette::Highlight));
    EXPECT_EQ(toQColor(clBtnFace), p.color(QPalette::Active, QPalette::Button));
    // A system value beyond the named constants also resolves through the palette, here to the
    // Dark role.
    EXPECT_EQ(toQColor(clSystemBase + 16), p.color(QPalette::Active, QPalette::Dark));
    EXPECT_EQ(toQColor(clBackground), QColor(0, 128, 128));
}
