#pragma once
// The four spread builders and the one recalculation entry point. A builder
// reads the panel model, fills the grid column by column, writes the centre
// results into the panel right after cell (4, 6), restores the highlight and
// allows printing. A failure (ArithmeticError, ConversionError) stops it where
// it stands and propagates.

#include "spread/PanelModel.h"

#include <QString>

#include <exception>

namespace corvale {

void BuildPaymentSpread(PanelModel &panel);
void BuildLoanSpread(PanelModel &panel);
void BuildRateSpread(PanelModel &panel);
void BuildTermSpread(PanelModel &panel);

// fromFrequencyBox: the change came from the frequency box, whose text must
// then be one of the ten accepted texts or becomes "Monthly 12".
void RecalculateSpread(PanelModel &panel, bool fromFrequencyBox);

// The inputs the failure handler restores after an arithmetic failure, for the
// current rgCalculate item (the calculated field keeps its value).
void RestoreDefaultInputs(PanelModel &panel);
// What the user reads when a recalculation fails: the arithmetic text for an
// ArithmeticError, the unidentified text for anything else. Lines end "\n\r".
QString ArithmeticFailureText();
QString UnidentifiedFailureText();
QString RecalculationFailureText(const std::exception &failure);

// The reset command's inputs: loan 100000, rate 8.75, term 300, "Monthly 12".
void ResetInputs(PanelModel &panel);

} // namespace corvale
