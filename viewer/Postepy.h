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

    const study::Stats &Stats() const { return m_stats; }
    QBarSet *DueBars() const { return m_dueBars; }
    QLineSeries *RememberedLine() const { return m_remembered; }

private:
    study::Stats m_stats;
    QBarSet *m_dueBars = nullptr;
    QLineSeries *m_remembered = nullptr;
};
