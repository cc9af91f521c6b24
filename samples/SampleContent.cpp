/*
 * Paints the sample lesson's twelve pictures and holds the lesson's records. entries() builds the
 * record list once and returns the same vector on every call. drawPicture takes one entry, fills a
 * 640 by 480 white image, dispatches on the entry's subject to one drawing function, then paints
 * the English word into the caption band. The drawing functions share the layout constants and the
 * helpers sky, grass and outlined. Each paints back to front, so a later shape covers an earlier
 * one, and the painter's pen and brush carry over from one shape to the next until they are reset.
 */
#include "SampleContent.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>

namespace sample {

QString lessonName()
{
    // The escapes give the same text whatever encoding the source file is read in.
    return QStringLiteral("Angielski \u2013 pierwsze s\u0142owa");
}

// The static local is built on the first call and lives to the end of the program, so the returned
// reference stays valid. The lp values are zero-padded ("001" to "012"), so text order matches
// number order.
const std::vector<Entry> &entries()
{
    // The last three are stored encoded with the default key, so the viewer shows
    // that it decodes them with its password.
    static const std::vector<Entry> list = {
        {"001", Subject::Cat, "cat", QStringLiteral("To jest kot."), QStringLiteral("This is a cat."),
         QStringLiteral("pl_kot"), QStringLiteral("en_cat"), false},
        {"002", Subject::House, "house", QStringLiteral("To jest dom."),
         QStringLiteral("This is a house."), QStringLiteral("pl_dom"), QStringLiteral("en_house"), false},
        {"003", Subject::Tree, "tree", QStringLiteral("To jest drzewo."),
         QStringLiteral("This is a tree."), QStringLiteral("pl_drzewo"), QStringLiteral("en_tree"), false},
        {"004", Subject::Sun, "sun", QStringLiteral("To jest s\u0142o\u0144ce."),
         QStringLiteral("This is the sun."), QStringLiteral("pl_slonce"), QStringLiteral("en_sun"), false},
        {"005", Subject::Apple, "apple", QStringLiteral("To jest jab\u0142ko."),
         QStringLiteral("This is an apple."), QStringLiteral("pl_jablko"), QStringLiteral("en_apple"),
         false},
        {"006", Subject::Car, "car", QStringLiteral("To jest samoch\u00f3d."),
         QStringLiteral("This is a car."), QStringLiteral("pl_samochod"), QStringLiteral("en_car"), false},
        {"007", Subject::Fish, "fish", QStringLiteral("To jest ryba."), QStringLiteral("This is a fish."),
         QStringLiteral("pl_ryba"), QStringLiteral("en_fish"), false},
        {"008", Subject::Flower, "flower", QStringLiteral("To jest kwiat."),
         QStringLiteral("This is a flower."), QStringLiteral("pl_kwiat"), QStringLiteral("en_flower"),
         false},
        {"009", Subject::Ball, "ball", QStringLiteral("To jest pi\u0142ka."),
         QStringLiteral("This is a ball."), QStringLiteral("pl_pilka"), QStringLiteral("en_ball"), false},
        {"010", Subject::Book, "book", QStringLiteral("To jest ksi\u0105\u017cka."),
         QStringLiteral("This is a book."), QStringLiteral("pl_ksiazka"), QStringLiteral("en_book"), true},
        {"011", Subject::Dog, "dog", QStringLiteral("To jest pies."), QStringLiteral("This is a dog."),
         QStringLiteral("pl_pies"), QStringLiteral("en_dog"), true},
        {"012", Subject::Bird, "bird", QStringLiteral("To jest ptak."), QStringLiteral("This is a bird."),
         QStringLiteral("pl_ptak"), QStringLiteral("en_bird"), true},
    };
    return list;
}

namespace {

// The drawings below use absolute pixel positions inside this size, so changing kWidth or kHeight
// does not rescale them.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kCaption = 80;                 // band under the drawing
// 480 − 80 = 400: the sky, grass and floor fills end here, and the caption band starts here.
constexpr int kGround = kHeight - kCaption;  // bottom of the drawing area

// Shared outline colour; it is also used as a fill for dark details such as the sun's eyes and the
// dog's nose.
const QColor kOutline(40, 40, 40);

// Both gradient points sit at x 0, so the colour changes only vertically: top at the upper edge
// and bottom at kGround.
void sky(QPainter &p, const QColor &top, const QColor &bottom)
{
    QLinearGradient g(0, 0, 0, kGround);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(QRect(0, 0, kWidth, kGround), g);
}

// Fills from top down to kGround. Callers pass 330 to 350, giving a strip 50 to 70 pixels high.
void grass(QPainter &p, int top)
{
    p.fillRect(QRect(0, top, kWidth, kGround - top), QColor(110, 180, 80));
}

// Sets pen and brush together, and both stay in effect for every later shape until changed again;
// that is why the drawing functions call this before each coloured part. Round caps and joins
// soften line ends and polygon corners.
void outlined(QPainter &p, const QColor &fill, qreal width = 3)
{
    p.setPen(QPen(kOutline, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
}

// Painted back to front: the floor, then the tail so the body hides its root, then the ears before
// the head so the head's ellipse covers their bases, then the face details on top.
void drawCat(QPainter &p)
{
    sky(p, QColor(250, 235, 215), QColor(245, 220, 190));
    p.fillRect(QRect(0, 340, kWidth, kGround - 340), QColor(190, 150, 110));
    const QColor fur(240, 150, 60);
    // tail
    QPainterPath tail(QPointF(400, 320));
    tail.cubicTo(500, 330, 520, 220, 470, 170);
    // The tail is stroked twice along one path, first 26 wide in the outline colour and then 20
    // wide in fur, which leaves a 3-pixel outline on each side.
    p.setPen(QPen(kOutline, 26, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(tail);
    p.setPen(QPen(fur, 20, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(tail);
    // body and head
    outlined(p, fur);
    p.drawEllipse(QRectF(230, 200, 190, 160));
    p.drawPolygon(QPolygonF({QPointF(235, 135), QPointF(250, 60), QPointF(290, 105)}));
    p.drawPolygon(QPolygonF({QPointF(365, 135), QPointF(350, 60), QPointF(310, 105)}));
    p.drawEllipse(QRectF(220, 80, 160, 140));
    // Smaller pink triangles inside the ears, drawn after the head so they stay visible.
    outlined(p, QColor(255, 190, 190), 2);
    p.drawPolygon(QPolygonF({QPointF(250, 112), QPointF(255, 78), QPointF(278, 102)}));
    p.drawPolygon(QPolygonF({QPointF(350, 112), QPointF(345, 78), QPointF(322, 102)}));
    // paws
    outlined(p, QColor(250, 200, 140));
    p.drawEllipse(QRectF(255, 335, 50, 30));
    p.drawEllipse(QRectF(345, 335, 50, 30));
    // eyes
    outlined(p, QColor(120, 200, 90), 2);
    p.drawEllipse(QRectF(255, 125, 34, 28));
    p.drawEllipse(QRectF(311, 125, 34, 28));
    // Slit pupils have no pen and are centred in each eye: the left eye spans 255 to 289 (centre
    // 272), and its pupil spans 268 to 276 (centre 272).
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(QRectF(268, 127, 8, 24));
    p.drawEllipse(QRectF(324, 127, 8, 24));
    // nose, mouth, whiskers
    outlined(p, QColor(240, 110, 130), 2);
    p.drawPolygon(QPolygonF({QPointF(290, 165), QPointF(310, 165), QPointF(300, 177)}));
    p.setPen(QPen(kOutline, 2));
    p.setBrush(Qt::NoBrush);
    // drawArc takes angles in sixteenths of a degree. A start of 180° and a span of 180° draw the
    // lower half of each small ellipse, and the two halves meet at x 300 under the nose.
    p.drawArc(QRectF(282, 170, 18, 16), 180 * 16, 180 * 16);
    p.drawArc(QRectF(300, 170, 18, 16), 180 * 16, 180 * 16);
    // For i = −1, 0, 1 the inner ends sit at y 167, 175, 183 and the outer ends at y 152, 168,
    // 184, so the three whiskers on each side fan out.
    for (int i = -1; i <= 1; ++i) {
        p.drawLine(QPointF(270, 175 + i * 8), QPointF(200, 168 + i * 16));
        p.drawLine(QPointF(330, 175 + i * 8), QPointF(400, 168 + i * 16));
    }
}

// The chimney comes before the roof, so the roof hides its lower part. The roof's slope at x 380
// is near y 104, and its eaves at y 185 overlap the top of the walls at y 180.
void drawHouse(QPainter &p)
{
    sky(p, QColor(120, 180, 240), QColor(200, 230, 255));
    grass(p, 330);
    outlined(p, QColor(150, 60, 50));
    p.drawRect(QRectF(380, 70, 36, 80));                      // chimney
    outlined(p, QColor(245, 225, 170));
    p.drawRect(QRectF(180, 180, 280, 170));                   // walls
    outlined(p, QColor(200, 50, 40));
    p.drawPolygon(QPolygonF({QPointF(150, 185), QPointF(320, 60), QPointF(490, 185)}));
    outlined(p, QColor(130, 80, 40));
    p.drawRect(QRectF(295, 255, 60, 95));                      // door
    // Only the brush changes, so the knob keeps the door's outline pen.
    p.setBrush(QColor(240, 200, 60));
    p.drawEllipse(QRectF(340, 300, 8, 8));
    // Each pane gets cross bars through its centre. For the left window (205, 215, 65, 55), the
    // vertical bar is at x 237.5.
    for (const QRectF &w : {QRectF(205, 215, 65, 55), QRectF(380, 215, 60, 55)}) {
        outlined(p, QColor(170, 220, 250));
        p.drawRect(w);
        p.drawLine(QPointF(w.center().x(), w.top()), QPointF(w.center().x(), w.bottom()));
        p.drawLine(QPointF(w.left(), w.center().y()), QPointF(w.right(), w.center().y()));
    }
    // Clouds have no pen and a partly transparent white (alpha 200), so they blend into the sky
    // without an outline.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(QRectF(60, 50, 90, 40));
    p.drawEllipse(QRectF(100, 35, 80, 45));
}

// The trunk is drawn first, so the four foliage ellipses cover its top at y 210.
void drawTree(QPainter &p)
{
    sky(p, QColor(140, 200, 245), QColor(215, 240, 255));
    grass(p, 340);
    outlined(p, QColor(120, 75, 35));
    p.drawPolygon(QPolygonF({QPointF(295, 370), QPointF(305, 210), QPointF(345, 210),
                             QPointF(355, 370)}));
    p.setPen(QPen(QColor(30, 100, 30), 3));
    p.setBrush(QColor(60, 150, 50));
    for (const QRectF &r : {QRectF(200, 110, 130, 120), QRectF(320, 110, 130, 120),
                            QRectF(240, 40, 170, 140), QRectF(225, 150, 200, 100)})
        p.drawEllipse(r);
    // Lighter patches without a pen lie on the foliage as highlights.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 180, 70));
    p.drawEllipse(QRectF(270, 70, 70, 50));
    p.drawEllipse(QRectF(230, 140, 60, 40));
}

void drawSun(QPainter &p)
{
    sky(p, QColor(70, 150, 230), QColor(170, 215, 250));
    const QPointF c(320, 200);
    p.setPen(QPen(QColor(250, 170, 20), 10, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 12; ++i) {
        // Twelve rays, i·π/6 (30°) apart. Each runs from radius 115 to 165, which leaves a
        // 20-pixel gap outside the 95-pixel disc.
        const qreal a = i * M_PI / 6;
        p.drawLine(c + QPointF(qCos(a), qSin(a)) * 115, c + QPointF(qCos(a), qSin(a)) * 165);
    }
    outlined(p, QColor(255, 215, 40), 4);
    p.drawEllipse(c, 95, 95);
    p.setPen(Qt::NoPen);
    p.setBrush(kOutline);
    p.drawEllipse(QPointF(290, 180), 9, 12);
    p.drawEllipse(QPointF(350, 180), 9, 12);
    p.setPen(QPen(kOutline, 6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // The smile starts at 200° and spans 140°, ending at 340°: the lower part of the 80 by 60
    // ellipse.
    p.drawArc(QRectF(280, 180, 80, 60), 200 * 16, 140 * 16);
}

void drawApple(QPainter &p)
{
    sky(p, QColor(255, 250, 235), QColor(240, 230, 205));
    p.fillRect(QRect(0, 330, kWidth, kGround - 330), QColor(200, 160, 110));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    // The shadow is drawn before the apple, so the apple covers its upper half.
    p.drawEllipse(QRectF(220, 330, 210, 30));
    QPainterPath apple;
    // Four cubic curves start and end at (320, 130), the dip where the stem sits, forming one
    // closed outline.
    apple.moveTo(320, 130);
    apple.cubicTo(380, 90, 460, 130, 450, 220);
    apple.cubicTo(440, 300, 380, 350, 320, 330);
    apple.cubicTo(260, 350, 200, 300, 190, 220);
    apple.cubicTo(180, 130, 260, 90, 320, 130);
    outlined(p, QColor(210, 30, 30), 4);
    p.drawPath(apple);
    p.setPen(Qt::NoPen);
    // Partly transparent highlight on the left side of the apple.
    p.setBrush(QColor(255, 255, 255, 110));
    p.drawEllipse(QRectF(230, 160, 40, 70));
    p.setPen(QPen(QColor(100, 60, 20), 8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(320, 135), QPointF(335, 80));
    // The leaf starts on the stem at (335, 95) and is drawn after it, so it covers part of the
    // stem.
    QPainterPath leaf(QPointF(335, 95));
    leaf.cubicTo(360, 60, 400, 70, 415, 80);
    leaf.cubicTo(395, 110, 360, 115, 335, 95);
    outlined(p, QColor(80, 170, 60), 3);
    p.drawPath(leaf);
}

void drawCar(QPainter &p)
{
    sky(p, QColor(150, 200, 245), QColor(220, 240, 255));
    p.fillRect(QRect(0, 320, kWidth, kGround - 320), QColor(90, 90, 95));
    // Dashed white centre line across the road.
    p.setPen(QPen(QColor(240, 240, 240), 6, Qt::DashLine));
    p.drawLine(0, 370, kWidth, 370);
    outlined(p, QColor(30, 90, 200));
    QPainterPath body;
    body.addRoundedRect(QRectF(110, 210, 420, 90), 30, 30);
    QPainterPath cabin;
    cabin.moveTo(200, 215);
    cabin.lineTo(250, 140);
    cabin.lineTo(400, 140);
    cabin.lineTo(460, 215);
    cabin.closeSubpath();
    // Body and cabin are joined into one path, so the outline runs around their union and no line
    // shows where the cabin meets the body.
    p.drawPath(body.united(cabin));
    outlined(p, QColor(190, 230, 250), 3);
    p.drawPolygon(QPolygonF({QPointF(222, 208), QPointF(258, 152), QPointF(320, 152),
                             QPointF(320, 208)}));
    p.drawPolygon(QPolygonF({QPointF(335, 208), QPointF(335, 152), QPointF(394, 152),
                             QPointF(440, 208)}));
    outlined(p, QColor(255, 240, 120), 2);
    p.drawEllipse(QRectF(505, 230, 22, 18));
    // Each pass calls outlined again because the hub's setBrush changed the brush in the previous
    // pass. A wheel of radius 42 centred at y 300 overlaps the body's bottom edge at y 300.
    for (qreal x : {205.0, 435.0}) {
        outlined(p, QColor(30, 30, 30), 3);
        p.drawEllipse(QPointF(x, 300), 42, 42);
        p.setBrush(QColor(190, 190, 190));
        p.drawEllipse(QPointF(x, 300), 18, 18);
    }
}

void drawFish(QPainter &p)
{
    // Here sky paints the water, lighter at the top, and the band below y 360 is sand.
    sky(p, QColor(60, 140, 210), QColor(20, 80, 160));
    p.fillRect(QRect(0, 360, kWidth, kGround - 360), QColor(220, 200, 140));
    outlined(p, QColor(250, 140, 30));
    // The tail and fin come before the body, so the body ellipse covers their roots.
    p.drawPolygon(QPolygonF({QPointF(420, 200), QPointF(520, 130), QPointF(500, 200),
                             QPointF(520, 270)}));                   // tail
    p.drawPolygon(QPolygonF({QPointF(260, 140), QPointF(330, 90), QPointF(370, 150)}));  // fin
    p.drawEllipse(QRectF(150, 130, 300, 140));                      // body
    p.setPen(QPen(QColor(200, 90, 20), 3));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i)
        p.drawArc(QRectF(260 + i * 40, 150, 60, 100), -60 * 16, 120 * 16);
    outlined(p, Qt::white, 2);
    p.drawEllipse(QPointF(210, 185), 16, 16);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(206, 185), 8, 8);
    p.setPen(QPen(kOutline, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(155, 215), QPointF(175, 220));
    p.setPen(QPen(QColor(220, 240, 255), 3));
    p.setBrush(Qt::NoBrush);
    // Bubbles are pen-only rings, since the brush was cleared above.
    for (const QPointF &b : {QPointF(130, 150), QPointF(110, 110), QPointF(125, 70)})
        p.drawEllipse(b, 10, 10);
    p.setPen(QPen(QColor(40, 140, 60), 8, Qt::SolidLine, Qt::RoundCap));
    // Two weeds, at x 60 and x 580, each a curve from the sand at y 365 up to y 240 that bends one
    // way and then the other.
    for (int x : {60, 580}) {
        QPainterPath weed(QPointF(x, 365));
        weed.cubicTo(x - 25, 320, x + 25, 290, x, 240);
        p.drawPath(weed);
    }
}

void drawFlower(QPainter &p)
{
    sky(p, QColor(170, 215, 250), QColor(230, 245, 255));
    grass(p, 350);
    p.setPen(QPen(QColor(40, 130, 40), 10, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(320, 190), QPointF(320, 370));
    outlined(p, QColor(70, 170, 60), 3);
    QPainterPath leaf(QPointF(320, 300));
    leaf.cubicTo(360, 250, 410, 260, 420, 270);
    leaf.cubicTo(400, 300, 360, 310, 320, 300);
    p.drawPath(leaf);
    QPainterPath leaf2(QPointF(320, 330));
    leaf2.cubicTo(280, 280, 230, 290, 220, 300);
    leaf2.cubicTo(240, 330, 280, 340, 320, 330);
    p.drawPath(leaf2);
    const QPointF c(320, 160);
    outlined(p, QColor(235, 80, 140), 3);
    // Eight petals 45° apart. Each is the same ellipse in a frame moved to the centre and rotated,
    // reaching 20 to 110 pixels out; save and restore undo the transform before the next petal.
    // The centre disc (radius 34) comes last and covers the petals' inner ends.
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(c);
        p.rotate(i * 45);
        p.drawEllipse(QRectF(20, -22, 90, 44));
        p.restore();
    }
    outlined(p, QColor(255, 210, 40), 3);
    p.drawEllipse(c, 34, 34);
}

void drawBall(QPainter &p)
{
    sky(p, QColor(140, 205, 245), QColor(250, 235, 190));
    p.fillRect(QRect(0, 330, kWidth, kGround - 330), QColor(240, 215, 150));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 50));
    p.drawEllipse(QRectF(210, 340, 220, 30));
    const QRectF r(200, 100, 240, 240);
    const QColor colours[] = {QColor(230, 40, 40), Qt::white, QColor(40, 110, 230),
                              QColor(250, 210, 30), QColor(40, 170, 70), Qt::white};
    p.setPen(QPen(kOutline, 2));
    // Six 60° wedges starting at 0°, 60° and so on up to 300° fill the full circle. Angles are in
    // sixteenths of a degree, so wedge 1 starts at 960.
    for (int i = 0; i < 6; ++i) {
        p.setBrush(colours[i]);
        p.drawPie(r, i * 60 * 16, 60 * 16);
    }
    // A thicker outline is drawn over the wedges' thin edges.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kOutline, 4));
    p.drawEllipse(r);
    outlined(p, Qt::white, 2);
    p.drawEllipse(r.center(), 22, 22);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 120));
    p.drawEllipse(QRectF(245, 130, 60, 40));
}

void drawBook(QPainter &p)
{
    sky(p, QColor(235, 225, 210), QColor(215, 200, 180));
    p.fillRect(QRect(0, 340, kWidth, kGround - 340), QColor(150, 100, 60));
    outlined(p, QColor(160, 40, 40));
    p.drawPolygon(QPolygonF({QPointF(95, 130), QPointF(320, 150), QPointF(545, 130),
                             QPointF(555, 340), QPointF(320, 360), QPointF(85, 340)}));
    outlined(p, QColor(252, 250, 240));
    p.drawPolygon(QPolygonF({QPointF(110, 110), QPointF(320, 140), QPointF(320, 340),
                             QPointF(105, 320)}));
    p.drawPolygon(QPolygonF({QPointF(530, 110), QPointF(320, 140), QPointF(320, 340),
                             QPointF(535, 320)}));
    p.setPen(QPen(QColor(120, 120, 130), 3));
    // Seven text lines per page: line i sits near y = 150 + 24i and tilts toward the spine. For i
    // = 0, the left line runs from (135, 132) to (295, 154).
    for (int i = 0; i < 7; ++i) {
        const qreal y = 150 + i * 24;
        p.drawLine(QPointF(135, y - 18 + i * 0.5), QPointF(295, y + 4));
        p.drawLine(QPointF(345, y + 4), QPointF(505, y - 18 + i * 0.5));
    }
}

void drawDog(QPainter &p)
{
    sky(p, QColor(160, 210, 245), QColor(225, 240, 255));
    grass(p, 340);
    const QColor coat(180, 120, 60);
    const QColor dark(110, 65, 30);
    outlined(p, coat);
    // tail
    p.setPen(QPen(kOutline, 20, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(450, 230), QPointF(510, 160));
    p.setPen(QPen(coat, 14, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(450, 230), QPointF(510, 160));
    // Resets pen and brush after the tail's pens. The legs are drawn before the body, so the body
    // covers their tops.
    outlined(p, coat);
    for (qreal x : {240.0, 285.0, 400.0, 440.0})
        p.drawRoundedRect(QRectF(x - 15, 250, 32, 110), 12, 12);   // legs
    p.drawEllipse(QRectF(210, 190, 270, 120));                     // body
    p.drawEllipse(QRectF(130, 100, 140, 130));                     // head
    p.drawRoundedRect(QRectF(95, 160, 80, 55), 25, 25);            // snout
    outlined(p, dark);
    p.drawEllipse(QRectF(220, 95, 50, 100));                       // ear
    p.setPen(Qt::NoPen);
    p.setBrush(kOutline);
    p.drawEllipse(QRectF(92, 160, 30, 24));                        // nose
    p.drawEllipse(QPointF(185, 145), 9, 11);                       // eye
    outlined(p, QColor(240, 100, 110), 2);
    p.drawRoundedRect(QRectF(125, 205, 22, 34), 10, 10);           // tongue
    outlined(p, QColor(220, 40, 40), 2);
    p.drawRect(QRectF(215, 205, 20, 60).adjusted(0, 0, 0, -30));   // collar
}

void drawBird(QPainter &p)
{
    // The branch, legs and tail are drawn before the body, so the body hides the legs' tops and
    // the tail's root.
    sky(p, QColor(120, 190, 245), QColor(210, 235, 255));
    p.setPen(QPen(QColor(110, 70, 30), 16, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(60, 330), QPointF(600, 300));               // branch
    p.setPen(QPen(QColor(240, 150, 30), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(300, 270), QPointF(295, 318));              // legs
    p.drawLine(QPointF(340, 270), QPointF(340, 316));
    outlined(p, QColor(40, 110, 210));
    p.drawPolygon(QPolygonF({QPointF(400, 215), QPointF(490, 190), QPointF(480, 240)}));   // tail
    p.drawEllipse(QRectF(240, 170, 190, 120));                     // body
    p.drawEllipse(QRectF(190, 110, 110, 100));                     // head
    outlined(p, QColor(250, 240, 220), 2);
    p.drawEllipse(QRectF(260, 215, 100, 65));                      // breast
    outlined(p, QColor(25, 70, 160));
    QPainterPath wing(QPointF(300, 200));
    wing.cubicTo(340, 170, 410, 190, 420, 230);
    wing.cubicTo(380, 250, 330, 240, 300, 200);
    p.drawPath(wing);
    outlined(p, QColor(250, 180, 30), 2);
    p.drawPolygon(QPolygonF({QPointF(195, 150), QPointF(145, 165), QPointF(198, 175)}));   // beak
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(232, 148), 12, 12);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(229, 148), 6, 6);
}

// Paints over the band below kGround, so anything a drawing puts past y 400 is hidden. The band's
// top edge gets a grey rule, and the word is centred in the 640 by 80 band. If the named font is
// not installed, Qt picks a substitute.
void caption(QPainter &p, const QString &word)
{
    p.fillRect(QRect(0, kGround, kWidth, kCaption), QColor(255, 253, 240));
    p.setPen(QPen(QColor(90, 90, 90), 2));
    p.drawLine(0, kGround, kWidth, kGround);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(52);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(30, 50, 110));
    p.drawText(QRect(0, kGround, kWidth, kCaption), Qt::AlignCenter, word);
}

} // namespace

QImage drawPicture(const Entry &entry)
{
    // Format_RGB32 has no alpha, so the white fill is the background behind every drawing; the
    // switch below has a case for every Subject value.
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    switch (entry.subject) {
    case Subject::Cat: drawCat(p); break;
    case Subject::House: drawHouse(p); break;
    case Subject::Tree: drawTree(p); break;
    case Subject::Sun: drawSun(p); break;
    case Subject::Apple: drawApple(p); break;
    case Subject::Car: drawCar(p); break;
    case Subject::Fish: drawFish(p); break;
    case Subject::Flower: drawFlower(p); break;
    case Subject::Ball: drawBall(p); break;
    case Subject::Book: drawBook(p); break;
    case Subject::Dog: drawDog(p); break;
    case Subject::Bird: drawBird(p); break;
    }
    // english is a plain char string, and fromLatin1 turns each byte into one character.
    caption(p, QString::fromLatin1(entry.english));
    // Finishes painting before the image is returned, while p is still in scope.
    p.end();
    return image;
}

} // namespace sample
