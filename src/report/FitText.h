#pragma once
// How a figure fits a cell too narrow for it: drawn smaller, down to a
// readable minimum, and only beyond that elided with "…". The grid and the
// printed chart both go through FitText, so a figure is never cut off
// silently; whoever elides shows the full text elsewhere (tool tip,
// accessible text).

#include <QFont>
#include <QString>

namespace corvale {

struct FittedText {
    QString text; // what to draw: the text itself, or its elided form
    QFont font;   // the font to draw it in
    bool elided = false;
};

// The smallest pixel size a figure is drawn in.
inline constexpr int MinimumReadablePixels = 8;

// Fits text into width (in the font's pixels). A font given in pixels
// shrinks a pixel at a time, one given in points half a point at a time,
// never below minimumPixels; padding spaces go first.
FittedText FitText(const QString &text, const QFont &font, qreal width,
                   int minimumPixels = MinimumReadablePixels);

} // namespace corvale
