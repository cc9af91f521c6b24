// "Postępy" built straight from hand-made statistics: whole days under both charts,
// labels that fit between their ticks, a sentence where a chart has nothing to draw,
// and a dialog small enough for a 1920x1080 screen at scale 2.
#include "Postepy.h"

#include <QApplication>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDate>
#include <QFontMetrics>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QLineSeries>
#include <QScreen>
#include <QTest>
#include <QValueAxis>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

const int kToday = QDate(2026, 3, 10).toJulianDay();
const QString kNothingPlanned =
    QStringLiteral("Nic jeszcze nie zaplanowano – ucz się (Ctrl+L), a tu pojawią się powtórki.");
const QString kNothingAhead = QStringLiteral("Brak powtórek w najbliższych 30 dniach.");
const QString kNothingBehind = QStringLiteral("Brak powtórek w ostatnich 30 dniach.");

// due: day from today -> reviews; remembered: days ago -> share.
study::Stats makeStats(const std::map<int, int> &due, const std::map<int, double> &remembered, int known = 0)
{
    study::Stats s;
    s.known = known;
    s.duePerDay.assign(study::kStatsDays, 0);
    s.rememberedPerDay.assign(study::kStatsDays, std::nullopt);
    for (const auto &[day, count] : due)
        s.duePerDay[std::size_t(day)] = count;
    for (const auto &[ago, share] : remembered)
        s.rememberedPerDay[std::size_t(study::kStatsDays - 1 - ago)] = share;
    return s;
}

std::unique_ptr<TFPostepy> dialogFor(const study::Stats &stats)
{
    return std::make_unique<TFPostepy>(QStringLiteral("Zwierzęta"), stats, kToday, nullptr);
}

QChart *chartOf(const TFPostepy &d, const char *name)
{
    auto *view = d.findChild<QChartView *>(QLatin1String(name));
    return view ? view->chart() : nullptr;
}

QValueAxis *axisOf(const TFPostepy &d, const char *chart, Qt::Orientation side)
{
    QChart *c = chartOf(d, chart);
    if (!c || c->axes(side).size() != 1)
        return nullptr;
    return qobject_cast<QValueAxis *>(c->axes(side).first());
}

bool whole(double v) { return std::abs(v - std::round(v)) < 1e-9; }

// Where the axis puts a label, and which: a category axis names its categories' ends,
// a value axis formats its ticks.
std::vector<std::pair<double, QString>> labelsOf(QValueAxis *axis)
{
    std::vector<std::pair<double, QString>> labels;
    if (auto *categories = qobject_cast<QCategoryAxis *>(axis)) {
        for (const QString &l : categories->categoriesLabels())
            labels.emplace_back(categories->endValue(l), l);
        return labels;
    }
    const auto add = [&](double v) {
        labels.emplace_back(v, QString::asprintf(axis->labelFormat().toLatin1().constData(), int(std::lround(v))));
    };
    if (axis->tickType() == QValueAxis::TicksDynamic) {
        const double first = axis->tickAnchor()
                             + std::ceil((axis->min() - axis->tickAnchor()) / axis->tickInterval()) * axis->tickInterval();
        for (double v = first; v <= axis->max() + 1e-9; v += axis->tickInterval())
            add(v);
    } else {
        for (int i = 0; i < axis->tickCount(); ++i)
            add(axis->min() + i * (axis->max() - axis->min()) / (axis->tickCount() - 1));
    }
    return labels;
}

QLabel *note(const TFPostepy &d, const char *name) { return d.findChild<QLabel *>(QLatin1String(name)); }

// The controls Tab reaches, in order, from the dialog's first one round to it again.
QList<QWidget *> tabOrder(TFPostepy &d)
{
    QList<QWidget *> seen;
    d.activateWindow();
    QApplication::setActiveWindow(&d);
    QWidget *first = d.nextInFocusChain();
    while (first != &d && !(first->isVisible() && (first->focusPolicy() & Qt::TabFocus)))
        first = first->nextInFocusChain();
    first->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    for (int i = 0; i < 20; ++i) {
        QWidget *f = QApplication::focusWidget();
        if (!f || seen.contains(f))
            break;
        seen << f;
        QTest::keyClick(f, Qt::Key_Tab);
    }
    return seen;
}

} // namespace

TEST(ProgressCharts, EveryDayTickIsAWholeDayWithinTheThirtyDays)
{
    const auto d = dialogFor(makeStats({{0, 3}, {9, 1}}, {{0, 0.5}, {12, 1.0}}, 4));
    const struct {
        const char *chart;
        double from, to;       // the days the axis must show
        QString first;         // its first label
        std::size_t atLeast;   // labels
    } rows[] = {
        {"wykPowtorki", 0, study::kStatsDays - 1, QStringLiteral("dziś"), 4},
        {"wykZapamietane", -(study::kStatsDays - 1), 0, QStringLiteral("-28"), 4},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.chart);
        QValueAxis *axis = axisOf(*d, row.chart, Qt::Horizontal);
        ASSERT_NE(axis, nullptr);
        EXPECT_TRUE(axis->labelsVisible());
        EXPECT_TRUE(axis->isVisible());
        EXPECT_LE(axis->min(), row.from);
        EXPECT_GE(axis->max(), row.to);
        EXPECT_LE(axis->max() - axis->min(), study::kStatsDays) << "no room for a 31st day";
        const auto labels = labelsOf(axis);
        ASSERT_GE(labels.size(), row.atLeast);
        EXPECT_EQ(labels.front().second, row.first);
        for (const auto &[at, text] : labels) {
            EXPECT_TRUE(whole(at)) << "tick at " << at;
            EXPECT_GE(at, row.from);
            EXPECT_LE(at, row.to);
            EXPECT_FALSE(text.isEmpty());
        }
    }
}

// The due chart names days by their date, each on the bar of that day.
TEST(ProgressCharts, DueDaysAreNamedByDateUnderTheirBars)
{
    const auto d = dialogFor(makeStats({{0, 2}}, {}));
    auto *axis = qobject_cast<QCategoryAxis *>(axisOf(*d, "wykPowtorki", Qt::Horizontal));
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->labelsPosition(), QCategoryAxis::AxisLabelsPositionOnValue);
    // Bar i spans i - 0.5 .. i + 0.5.
    EXPECT_DOUBLE_EQ(axis->min(), -0.5);
    EXPECT_DOUBLE_EQ(axis->max(), study::kStatsDays - 0.5);
    EXPECT_EQ(d->DueBars()->count(), study::kStatsDays);
    const std::vector<std::pair<double, QString>> expected = {
        {0, QStringLiteral("dziś")},   {7, QStringLiteral("17.03")}, {14, QStringLiteral("24.03")},
        {21, QStringLiteral("31.03")}, {28, QStringLiteral("7.04")},
    };
    EXPECT_EQ(labelsOf(axis), expected);
}

// Whatever the busiest day, the count axis steps by whole reviews, starts at 0, reaches
// that day and says at most six numbers.
TEST(ProgressCharts, CountAxisStepsByWholeReviews)
{
    const struct { int most; double top; } rows[] = {
        {0, 1}, {1, 1}, {3, 3}, {5, 5}, {6, 6}, {7, 8}, {11, 15}, {23, 25}, {49, 50}, {101, 150}, {987, 1000},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.most);
        const auto d = dialogFor(makeStats({{3, row.most}}, {}));
        QValueAxis *axis = axisOf(*d, "wykPowtorki", Qt::Vertical);
        ASSERT_NE(axis, nullptr);
        EXPECT_EQ(axis->min(), 0);
        EXPECT_EQ(axis->max(), row.top);
        const auto labels = labelsOf(axis);
        EXPECT_GE(labels.size(), 2u);
        EXPECT_LE(labels.size(), 6u);
        for (const auto &[at, text] : labels) {
            EXPECT_TRUE(whole(at)) << "tick at " << at;
            EXPECT_EQ(text, QString::number(std::lround(at)));
        }
    }
}

// Every text a chart draws, as drawn: titles and axis labels. Qt Charts ends a text it
// has no room for with "...".
QStringList drawnTexts(QChart *chart)
{
    QStringList texts;
    for (QGraphicsItem *item : chart->scene()->items())
        if (auto *text = dynamic_cast<QGraphicsTextItem *>(item); text && text->isVisible())
            texts << text->toPlainText();
    return texts;
}

// Drawn at the designed size and at the smallest, every label and title is whole and
// the day labels keep apart.
TEST(ProgressCharts, LabelsStayWholeAndApartDownToTheSmallestSize)
{
    const auto d = dialogFor(makeStats({{0, 3}, {29, 17}}, {{0, 0.5}, {29, 0.75}}, 2));
    d->show();
    const QSize smallest = d->minimumSize().expandedTo(d->minimumSizeHint());
    for (const QSize size : {QSize(760, 640), smallest}) {
        d->resize(size);
        QApplication::processEvents();
        for (const char *name : {"wykPowtorki", "wykZapamietane"}) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(d->width()) + "x" + std::to_string(d->height()));
            QChart *chart = chartOf(*d, name);
            QValueAxis *days = axisOf(*d, name, Qt::Horizontal);
            QValueAxis *values = axisOf(*d, name, Qt::Vertical);
            ASSERT_TRUE(chart && days && values);
            const QStringList drawn = drawnTexts(chart);
            for (const QString &text : drawn)
                EXPECT_FALSE(text.contains(QStringLiteral("...")) || text.contains(QChar(0x2026)))
                    << "cut: " << text.toStdString();
            for (QValueAxis *axis : {days, values})
                for (const auto &[at, text] : labelsOf(axis))
                    EXPECT_TRUE(drawn.contains(text)) << "not drawn: " << text.toStdString();
            const double perDay = chart->plotArea().width() / (days->max() - days->min());
            ASSERT_GT(perDay, 0);
            const QFontMetrics metrics(days->labelsFont());
            const auto labels = labelsOf(days);
            for (std::size_t i = 1; i < labels.size(); ++i) {
                const double room = (labels[i].first - labels[i - 1].first) * perDay;
                const double needs = (metrics.horizontalAdvance(labels[i].second)
                                      + metrics.horizontalAdvance(labels[i - 1].second)) / 2.0;
                EXPECT_GT(room, needs + 4) << labels[i - 1].second.toStdString() << " | "
                                           << labels[i].second.toStdString();
            }
        }
    }
}

// A chart with nothing to draw says so in a sentence the keyboard reaches; a chart with
// something to draw says nothing over it.
TEST(ProgressCharts, AnEmptyChartSaysSoInASentence)
{
    const struct {
        const char *name;
        study::Stats stats;
        QString ahead, behind;   // the sentences, empty where the chart has data
    } rows[] = {
        {"nothing studied", study::Stats{}, kNothingPlanned, kNothingBehind},
        {"nothing studied, days filled", makeStats({}, {}), kNothingPlanned, kNothingBehind},
        {"studied, nothing due soon", makeStats({}, {{3, 0.5}}, 5), kNothingAhead, {}},
        {"due, no reviews yet", makeStats({{12, 2}}, {}), {}, kNothingBehind},
        {"due only today", makeStats({{0, 1}}, {{29, 0.0}}), {}, {}},
        {"both", makeStats({{1, 4}, {29, 1}}, {{0, 1.0}}, 3), {}, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto d = dialogFor(row.stats);
        d->show();
        QApplication::processEvents();
        const QList<QWidget *> tabs = tabOrder(*d);
        const struct { const char *label, *chart; QString text; } notes[] = {
            {"lblBrakPowtorek", "wykPowtorki", row.ahead},
            {"lblBrakZapamietanych", "wykZapamietane", row.behind},
        };
        for (const auto &n : notes) {
            SCOPED_TRACE(n.label);
            QLabel *label = note(*d, n.label);
            if (n.text.isEmpty()) {
                EXPECT_TRUE(!label || !label->isVisible());
                continue;
            }
            ASSERT_NE(label, nullptr);
            EXPECT_TRUE(label->isVisible());
            EXPECT_EQ(label->text(), n.text);
            EXPECT_EQ(label->accessibleName(), n.text);
            EXPECT_TRUE(label->focusPolicy() & Qt::TabFocus);
            EXPECT_TRUE(tabs.contains(label)) << "Tab never reaches the sentence";
            // Over its own chart, whole, at the designed size and at the smallest.
            auto *view = d->findChild<QChartView *>(QLatin1String(n.chart));
            for (const QSize size : {QSize(760, 640), d->minimumSizeHint()}) {
                d->resize(size);
                QApplication::processEvents();
                SCOPED_TRACE(std::to_string(d->width()) + "x" + std::to_string(d->height()));
                const QRect on(label->mapTo(view, QPoint(0, 0)), label->size());
                EXPECT_TRUE(view->rect().contains(on));
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "lines cut off";
                EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(QStringLiteral("Brak powtórek")));
            }
        }
    }
}

TEST(ProgressCharts, TheStatsSeriesStayAsGiven)
{
    const study::Stats stats = makeStats({{0, 3}, {5, 2}}, {{0, 0.5}, {10, 1.0}, {29, 0.25}});
    const auto d = dialogFor(stats);
    EXPECT_EQ(d->Stats().duePerDay, stats.duePerDay);
    ASSERT_EQ(d->DueBars()->count(), study::kStatsDays);
    EXPECT_EQ(d->DueBars()->at(0), 3);
    EXPECT_EQ(d->DueBars()->at(5), 2);
    EXPECT_EQ(d->DueBars()->at(6), 0);
    ASSERT_EQ(d->RememberedLine()->count(), 3);
    EXPECT_EQ(d->RememberedLine()->at(0), QPointF(-29, 25));
    EXPECT_EQ(d->RememberedLine()->at(2), QPointF(0, 50));
}

// 1920x1080 at scale 2 leaves 960x540 logical pixels, less a title bar and borders:
// the dialog can get that small, and shown on a smaller screen it fits that screen.
TEST(ProgressCharts, TheDialogFitsAHalfHdScreen)
{
    const study::Stats rows[] = {study::Stats{}, makeStats({{0, 120}, {29, 7}}, {{0, 0.5}, {29, 1.0}}, 40)};
    for (const study::Stats &stats : rows) {
        const auto d = dialogFor(stats);
        const QSize smallest = d->minimumSize().expandedTo(d->minimumSizeHint());
        EXPECT_LE(smallest.width(), 960 - 8);
        EXPECT_LE(smallest.height(), 540 - 34);
        d->show();
        QApplication::processEvents();
        const QRect area = d->screen()->availableGeometry();
        if (area.height() >= 640 + 34)
            GTEST_SKIP() << "the screen (" << area.width() << "x" << area.height() << ") holds the designed size";
        EXPECT_TRUE(area.contains(d->geometry())) << "on " << area.width() << "x" << area.height();
    }
}
