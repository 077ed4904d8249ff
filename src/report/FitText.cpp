#include "report/FitText.h"

#include <QFontMetricsF>

#include <algorithm>

namespace corvale {

namespace {

qreal advance(const QString &text, const QFont &font)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

} // namespace

FittedText FitText(const QString &text, const QFont &font, qreal width, int minimumPixels)
{
    FittedText fitted{text, font, false};
    if (advance(text, font) <= width)
        return fitted;
    fitted.text = text.trimmed();
    if (advance(fitted.text, font) <= width)
        return fitted;
    if (font.pixelSize() > 0) {
        for (int size = font.pixelSize() - 1; size >= minimumPixels; --size) {
            fitted.font.setPixelSize(size);
            if (advance(fitted.text, fitted.font) <= width)
                return fitted;
        }
        fitted.font.setPixelSize(std::min(font.pixelSize(), minimumPixels));
    } else {
        const qreal points = font.pointSizeF();
        const qreal minimumPoints = minimumPixels * 72.0 / 96.0;
        for (qreal size = points - 0.5; size >= minimumPoints; size -= 0.5) {
            fitted.font.setPointSizeF(size);
            if (advance(fitted.text, fitted.font) <= width)
                return fitted;
        }
        fitted.font.setPointSizeF(std::min(points, minimumPoints));
    }
    fitted.text = QFontMetricsF(fitted.font).elidedText(fitted.text, Qt::ElideRight, width);
    fitted.elided = true;
    return fitted;
}

} // namespace corvale
