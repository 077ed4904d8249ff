#include "print/ChartData.h"

#include "spread/PanelModel.h"

namespace corvale {

ChartData ChartSnapshot(const PanelModel &panel)
{
    ChartData data;
    data.mode = panel.rgCalculate;
    data.loan = panel.edtLoan.value();
    data.interest = panel.edtInterest.value();
    data.term = panel.edtTerm.value();
    data.payment = panel.edtPayment.value();
    data.totalPaid = panel.edtTotalPaid.value();
    data.interestPaid = panel.edtInterestPaid.value();
    data.frequencyText = panel.frequencyText();
    data.loanIncrementText = panel.LoanIncrementText;
    data.rateIncrementText = panel.RateIncrementText;
    data.paymentIncrementText = panel.PaymentIncrementText;
    data.rowCount = panel.grid.rowCount();
    for (int row = 0; row < SpreadGrid::RowCount; ++row) {
        for (int column = 0; column < SpreadGrid::ColumnCount; ++column)
            data.cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = panel.grid.cell(column, row);
    }
    data.regional = panel.regionalSettings();
    return data;
}

} // namespace corvale
