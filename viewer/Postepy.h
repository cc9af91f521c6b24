#pragma once
// "Postępy": where the open lesson's records stand for the learner, the reviews due on
// each of the next 30 days and the share remembered on each of the last 30 days.
#include "Stats.h"

#include <QDialog>

class QLabel;
class QChartView;
class QBarSet;
class QLineSeries;

class TFPostepy : public QDialog {
    Q_OBJECT
public:
    TFPostepy(const QString &lessonTitle, const study::Stats &stats, int today, QWidget *parent);

    const study::Stats &Stats() const { return FStats; }
    QBarSet *DueBars() const { return FDueBars; }
    QLineSeries *RememberedLine() const { return FRemembered; }

private:
    study::Stats FStats;
    QBarSet *FDueBars = nullptr;
    QLineSeries *FRemembered = nullptr;
};
