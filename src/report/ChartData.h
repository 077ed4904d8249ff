#pragma once
// What the payment chart prints, taken from the panel model and its grid in
// one go, so the same chart serves the window and the command line.

#include "spread/PanelTables.h"
#include "spread/RegionalSettings.h"
#include "spread/SpreadGrid.h"

#include <QString>

#include <array>

namespace corvale {

class PanelModel;

struct ChartData {
    CalculationMode mode = CalculationMode::Payment;
    double loan = 0;
    double interest = 0;
    double term = 0;
    double payment = 0;
    double totalPaid = 0;
    double interestPaid = 0;
    QString frequencyText;
    QString loanIncrementText;
    QString rateIncrementText;
    QString paymentIncrementText;
    int rowCount = SpreadGrid::RowCount;
    std::array<std::array<QString, SpreadGrid::ColumnCount>, SpreadGrid::RowCount> cells;
    RegionalSettings regional;
};

// Reads the field values (ConversionError when a field's text is not a
// number), the frequency text, the increment texts and every grid cell.
ChartData ChartSnapshot(const PanelModel &panel);

} // namespace corvale
