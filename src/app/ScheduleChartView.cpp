#include "app/ScheduleChartView.h"

#include "spread/NumberText.h"

#include <QPainter>
#include <QPainterPath>

#include <array>

namespace corvale {

namespace {

const std::array<QColor, 3> SeriesColours{QColor(0x1f, 0x3a, 0x68), QColor(0xc0, 0x39, 0x2b), QColor(0x2e, 0x9e, 0x3e)};

} // namespace

ScheduleChartView::ScheduleChartView(const RegionalSettings &regional, QWidget *parent)
    : QWidget(parent), m_regional(regional)
{
    setAccessibleName(QStringLiteral("Balance and interest chart"));
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
}

void ScheduleChartView::setData(ScheduleChartData data)
{
    m_data = std::move(data);
    update();
}

void ScheduleChartView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_data.series.empty() || m_data.lastPeriod == 0)
        return;
    const QFontMetrics metrics = fontMetrics();
    const std::vector<Cents> ticks = MoneyAxisTicks(m_data.top);
    const auto tickText = [this](Cents value) {
        return CurrencyText(static_cast<double>(value) / 100.0, 0, 15, m_regional);
    };
    int labelWidth = 0;
    for (const Cents tick : ticks)
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(tickText(tick)));
    const int line = metrics.height();
    const QRectF plot(labelWidth + 12, line, width() - labelWidth - 24, height() - 4 * line);
    if (plot.width() < 20 || plot.height() < 20)
        return;
    const double top = static_cast<double>(ticks.back());
    const auto at = [&](int period, Cents value) {
        return QPointF(plot.left() + plot.width() * period / m_data.lastPeriod,
                       plot.bottom() - plot.height() * static_cast<double>(value) / top);
    };

    painter.setPen(QColor(0xd0, 0xd4, 0xda));
    for (const Cents tick : ticks) {
        const double y = at(0, tick).y();
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
    painter.setPen(palette().color(QPalette::Text));
    for (const Cents tick : ticks) {
        const double y = at(0, tick).y();
        painter.drawText(QRectF(0, y - line / 2.0, labelWidth + 6, line), Qt::AlignRight | Qt::AlignVCenter, tickText(tick));
    }
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawText(QRectF(plot.left(), plot.bottom() + 2, plot.width(), line), Qt::AlignLeft | Qt::AlignTop,
                     QStringLiteral("0"));
    painter.drawText(QRectF(plot.left(), plot.bottom() + 2, plot.width(), line), Qt::AlignRight | Qt::AlignTop,
                     QString::number(m_data.lastPeriod));
    painter.drawText(QRectF(plot.left(), plot.bottom() + 2, plot.width(), line), Qt::AlignHCenter | Qt::AlignTop,
                     QStringLiteral("Payment"));

    double legendX = plot.left();
    const double legendY = plot.bottom() + 1.6 * line;
    for (std::size_t s = 0; s < m_data.series.size(); ++s) {
        const ChartSeries &series = m_data.series[s];
        QPainterPath path;
        for (std::size_t k = 0; k < series.points.size(); ++k) {
            const QPointF point = at(series.points[k].period, series.points[k].value);
            if (k == 0)
                path.moveTo(point);
            else
                path.lineTo(point);
        }
        const QColor colour = SeriesColours[s % SeriesColours.size()];
        painter.setPen(QPen(colour, 2));
        painter.drawPath(path);
        painter.drawLine(QPointF(legendX, legendY + line / 2.0), QPointF(legendX + 20, legendY + line / 2.0));
        painter.setPen(palette().color(QPalette::Text));
        const QRectF text(legendX + 26, legendY, metrics.horizontalAdvance(series.name) + 4, line);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, series.name);
        legendX = text.right() + 20;
    }
}

} // namespace corvale
