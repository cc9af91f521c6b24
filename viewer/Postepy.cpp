#include "Postepy.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDate>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QChartView *chartView(QChart *chart, const char *name, const QString &accessible, QWidget *parent)
{
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    auto *view = new QChartView(chart, parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setAccessibleName(accessible);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFocusPolicy(Qt::StrongFocus);
    view->setMinimumSize(640, 240);
    return view;
}

// The day of the month: thirty of them fit under the bars.
QString dayLabel(int julianDay) { return QString::number(QDate::fromJulianDay(julianDay).day()); }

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
    QStringList days;
    int most = 0;
    for (int i = 0; i < study::kStatsDays; ++i) {
        *FDueBars << FStats.duePerDay[std::size_t(i)];
        most = std::max(most, FStats.duePerDay[std::size_t(i)]);
        days << dayLabel(today + i);
    }
    auto *bars = new QBarSeries();
    bars->append(FDueBars);
    auto *chart = new QChart();
    chart->setTitle(QStringLiteral("Powtórki na najbliższe 30 dni (z lewej dziś)"));
    chart->addSeries(bars);
    auto *dayAxis = new QBarCategoryAxis();
    dayAxis->append(days);
    // Thirty day names side by side would be cut: the axis says where the days run.
    dayAxis->setLabelsVisible(false);
    auto *countAxis = new QValueAxis();
    countAxis->setRange(0, std::max(1, most));
    countAxis->setLabelFormat(QStringLiteral("%d"));
    countAxis->setTickCount(std::min(6, std::max(2, most + 1)));
    chart->addAxis(dayAxis, Qt::AlignBottom);
    chart->addAxis(countAxis, Qt::AlignLeft);
    bars->attachAxis(dayAxis);
    bars->attachAxis(countAxis);
    return chartView(chart, "wykPowtorki", QStringLiteral("Wykres: powtórki na najbliższe 30 dni"), this);
}

// Share remembered on each of the last 30 days (days without reviews left out).
QChartView *TFPostepy::rememberedChart()
{
    FRemembered = new QLineSeries();
    FRemembered->setName(QStringLiteral("Zapamiętane"));
    auto *points = new QScatterSeries();
    points->setMarkerSize(7);
    for (int i = 0; i < study::kStatsDays; ++i)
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
    pastAxis->setTickCount(7);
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
    return chartView(chart, "wykZapamietane", QStringLiteral("Wykres: zapamiętane w ostatnich 30 dniach"), this);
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
