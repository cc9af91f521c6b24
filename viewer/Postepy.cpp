#include "Postepy.h"

#include "ScreenFit.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDate>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QShowEvent>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Both charts mark whole weeks, counted from today.
constexpr int kWeek = 7;

QChartView *chartView(QChart *chart, const char *name, const QString &accessible, QWidget *parent)
{
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    auto *view = new QChartView(chart, parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setAccessibleName(accessible);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFocusPolicy(Qt::StrongFocus);
    // Small enough for the dialog to fit 960x540 (1920x1080 at scale 2), large enough
    // for Qt Charts to draw every label and title whole; the dialog opens larger.
    view->setMinimumSize(400, 200);
    return view;
}

// Said over a chart that has nothing to draw yet. It takes the keyboard, so a screen
// reader reads it where a sighted learner sees it.
void emptyNote(QChartView *view, const char *name, const QString &text)
{
    auto *note = new QLabel(text, view->viewport());
    note->setObjectName(QString::fromLatin1(name));
    note->setAccessibleName(text);
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignCenter);
    note->setFocusPolicy(Qt::StrongFocus);
    note->setMargin(8);
    note->setFrameShape(QFrame::StyledPanel);
    // The grid lines stay behind the words.
    note->setAutoFillBackground(true);
    // One line where the chart is wide enough, wrapped where it is not, and never
    // holding the chart larger than its own minimum.
    const int frame = 2 * (note->margin() + note->frameWidth() + note->contentsMargins().left());
    note->setMaximumWidth(note->fontMetrics().horizontalAdvance(text) + frame + 4);
    auto *over = new QHBoxLayout(view->viewport());
    over->setSizeConstraint(QLayout::SetNoConstraint);
    over->addStretch(1);
    over->addWidget(note, 1000, Qt::AlignVCenter);
    over->addStretch(1);
}

// The value between labels for counts up to most: 1, 2 or 5 times a power of ten,
// so that at most five steps reach most and every label is a whole number.
int wholeStep(int most)
{
    for (long long power = 1;; power *= 10)
        for (long long m : {1, 2, 5})
            if (most <= 5 * m * power)
                return int(m * power);
}

} // namespace

TFPostepy::TFPostepy(const QString &lessonTitle, const study::Stats &stats, int today, QWidget *parent)
    : QDialog(parent), FStats(stats)
{
    setObjectName(QStringLiteral("FPostepy"));
    setWindowTitle(QStringLiteral("Postępy – %1").arg(lessonTitle));
    setAccessibleName(windowTitle());
    // Made in this order, the controls take the keyboard in it too.
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(countsRow());
    layout->addWidget(dueChart(today), 1);
    layout->addWidget(rememberedChart(), 1);
    layout->addWidget(closeButtons());
    resize(760, 640);
}

void TFPostepy::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The designed size is too tall for a HiDPI laptop; the charts give way.
    if (!e->spontaneous())
        platform::fitOnScreen(this);
}

QLayout *TFPostepy::countsRow()
{
    auto *counts = new QGridLayout();
    const struct { const char *name; QString caption; int value; } items[] = {
        {"lblNowe", QStringLiteral("Nowe"), FStats.fresh},
        {"lblWNauce", QStringLiteral("W nauce"), FStats.learning},
        {"lblNaDzis", QStringLiteral("Do powtórki dziś"), FStats.dueToday},
        {"lblZnane", QStringLiteral("Znane"), FStats.known},
    };
    int column = 0;
    for (const auto &item : items) {
        auto *l = new QLabel(QStringLiteral("%1: <b>%2</b>").arg(item.caption).arg(item.value), this);
        l->setObjectName(QString::fromLatin1(item.name));
        l->setAccessibleName(QStringLiteral("%1: %2").arg(item.caption).arg(item.value));
        counts->addWidget(l, 0, column++);
    }
    return counts;
}

// Reviews due on each of the next 30 days.
QChartView *TFPostepy::dueChart(int today)
{
    FDueBars = new QBarSet(QStringLiteral("Powtórki"));
    FDueBars->setColor(QColor(0x3b, 0x7d, 0xc4));
    int most = 0;
    for (int i = 0; i < study::kStatsDays; ++i) {
        const int due = std::size_t(i) < FStats.duePerDay.size() ? FStats.duePerDay[std::size_t(i)] : 0;
        *FDueBars << due;
        most = std::max(most, due);
    }
    auto *bars = new QBarSeries();
    bars->append(FDueBars);
    auto *chart = new QChart();
    chart->setTitle(QStringLiteral("Powtórki na najbliższe 30 dni (z lewej dziś)"));
    chart->addSeries(bars);
    // Bar i stands on day i. Thirty dates side by side would be cut, so only every
    // week's first day is named.
    auto *dayAxis = new QCategoryAxis();
    dayAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    dayAxis->setStartValue(-0.5);
    for (int i = 0; i < study::kStatsDays; i += kWeek)
        dayAxis->append(i == 0 ? QStringLiteral("dziś") : QDate::fromJulianDay(today + i).toString(QStringLiteral("d.MM")), i);
    dayAxis->setRange(-0.5, study::kStatsDays - 0.5);
    const int step = wholeStep(most);
    auto *countAxis = new QValueAxis();
    countAxis->setRange(0, std::max(1, (most + step - 1) / step) * step);
    countAxis->setLabelFormat(QStringLiteral("%d"));
    countAxis->setTickType(QValueAxis::TicksDynamic);
    countAxis->setTickAnchor(0);
    countAxis->setTickInterval(step);
    chart->addAxis(dayAxis, Qt::AlignBottom);
    chart->addAxis(countAxis, Qt::AlignLeft);
    bars->attachAxis(dayAxis);
    bars->attachAxis(countAxis);
    QChartView *view = chartView(chart, "wykPowtorki", QStringLiteral("Wykres: powtórki na najbliższe 30 dni"), this);
    if (most == 0)
        emptyNote(view, "lblBrakPowtorek",
                  FStats.learning + FStats.dueToday + FStats.known == 0
                      ? QStringLiteral("Nic jeszcze nie zaplanowano – ucz się (Ctrl+L), a tu pojawią się powtórki.")
                      : QStringLiteral("Brak powtórek w najbliższych 30 dniach."));
    return view;
}

// Share remembered on each of the last 30 days (days without reviews left out).
QChartView *TFPostepy::rememberedChart()
{
    FRemembered = new QLineSeries();
    FRemembered->setName(QStringLiteral("Zapamiętane"));
    auto *points = new QScatterSeries();
    points->setMarkerSize(7);
    for (int i = 0; i < study::kStatsDays && std::size_t(i) < FStats.rememberedPerDay.size(); ++i)
        if (const auto share = FStats.rememberedPerDay[std::size_t(i)]) {
            FRemembered->append(i - (study::kStatsDays - 1), *share * 100);
            points->append(i - (study::kStatsDays - 1), *share * 100);
        }
    points->setColor(QColor(0x2e, 0x8b, 0x57));
    FRemembered->setColor(QColor(0x2e, 0x8b, 0x57));
    auto *chart = new QChart();
    chart->setTitle(QStringLiteral("Zapamiętane (%) w ostatnich 30 dniach"));
    chart->addSeries(FRemembered);
    chart->addSeries(points);
    auto *pastAxis = new QValueAxis();
    pastAxis->setRange(-(study::kStatsDays - 1), 0);
    // Ticks a whole week apart, counted back from today: no fractions of a day.
    pastAxis->setTickType(QValueAxis::TicksDynamic);
    pastAxis->setTickAnchor(0);
    pastAxis->setTickInterval(kWeek);
    pastAxis->setLabelFormat(QStringLiteral("%d"));
    pastAxis->setTitleText(QStringLiteral("dni temu (0 – dziś)"));
    auto *percentAxis = new QValueAxis();
    percentAxis->setRange(0, 100);
    percentAxis->setLabelFormat(QStringLiteral("%d %%"));
    chart->addAxis(pastAxis, Qt::AlignBottom);
    chart->addAxis(percentAxis, Qt::AlignLeft);
    for (QAbstractSeries *s : {static_cast<QAbstractSeries *>(FRemembered), static_cast<QAbstractSeries *>(points)}) {
        s->attachAxis(pastAxis);
        s->attachAxis(percentAxis);
    }
    QChartView *view = chartView(chart, "wykZapamietane", QStringLiteral("Wykres: zapamiętane w ostatnich 30 dniach"), this);
    if (FRemembered->count() == 0)
        emptyNote(view, "lblBrakZapamietanych", QStringLiteral("Brak powtórek w ostatnich 30 dniach."));
    return view;
}

QDialogButtonBox *TFPostepy::closeButtons()
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton *close = buttons->button(QDialogButtonBox::Close);
    close->setText(QStringLiteral("Zamknij"));
    close->setObjectName(QStringLiteral("btnZamknij"));
    close->setAccessibleName(QStringLiteral("Zamknij"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    return buttons;
}
