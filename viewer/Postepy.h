#pragma once
// "Postępy": where the open lesson's records stand for the learner, the reviews due on
// each of the next 30 days and the share remembered on each of the last 30 days.
#include "Stats.h"

#include <QDialog>

class QChartView;
class QDialogButtonBox;
class QLabel;
class QLayout;
class QBarSet;
class QLineSeries;

class TFPostepy : public QDialog {
    Q_OBJECT
public:
    TFPostepy(const QString &lessonTitle, const study::Stats &stats, int today, QWidget *parent);

    const study::Stats &Stats() const { return FStats; }
    QBarSet *DueBars() const { return FDueBars; }
    QLineSeries *RememberedLine() const { return FRemembered; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    // The steps of the window, top to bottom.
    QLayout *countsRow();
    QChartView *dueChart(int today);
    QChartView *rememberedChart();
    QDialogButtonBox *closeButtons();

    study::Stats FStats;
    QBarSet *FDueBars = nullptr;
    QLineSeries *FRemembered = nullptr;
};
