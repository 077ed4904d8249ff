#pragma once
// Draws the schedule's chart data: three lines over the payments, a money axis
// in the regional form and a legend. It holds the data it was given and
// nothing else.

#include "spread/RegionalSettings.h"
#include "spread/ScheduleChart.h"

#include <QWidget>

namespace corvale {

class ScheduleChartView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY(ScheduleChartView)
public:
    explicit ScheduleChartView(const RegionalSettings &regional, QWidget *parent = nullptr);
    void setData(ScheduleChartData data);
    const ScheduleChartData &data() const { return m_data; }
    QSize sizeHint() const override { return {640, 320}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    RegionalSettings m_regional;
    ScheduleChartData m_data;
};

} // namespace corvale
