#pragma once
// The main window's input panel as a model: the number fields, the frequency
// text and code, the radio-group choices, the increment texts, LoanInputs, the
// calculation mode, the term label, print enabling and the grid. Data flows one
// way: the window writes what the user did into this model, a builder reads it
// and writes results back into its fields and grid, the window shows them.

#include "spread/EntryFields.h"
#include "spread/RegionalSettings.h"
#include "spread/SpreadGrid.h"

#include <QObject>
#include <QString>

namespace corvale {

struct LoanInputs {
    double Loan = 0;
    double Interest = 0;
    double Term = 0;
    double Payment = 0;
    qint32 Frequency = 0;
};

enum CalculationModes : int { PaymentMode = 0, LoanMode = 1, RateMode = 2, TermMode = 3 };

class PanelModel final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY(PanelModel)
public:
    explicit PanelModel(const RegionalSettings &regional, QObject *parent = nullptr);

    const RegionalSettings &regionalSettings() const { return m_regional; }

    // Fields, named after the controls that show them.
    MoneyField edtLoan;
    MoneyField edtPayment;
    MoneyField edtTotalPaid;
    MoneyField edtInterestPaid;
    NumericField edtTerm;     // 0 decimals
    NumericField edtInterest; // 3 decimals
    SpreadGrid grid;

    // Selected item of each radio group; -1 when none is selected.
    int rgCalculate = 0;
    int rgLoan = 3;
    int rgInterest = 3;
    int rgPayments = 3;

    int CalculationMode = 0;
    LoanInputs loanInputs;
    QString LoanIncrementText = QStringLiteral(" ");
    QString RateIncrementText = QStringLiteral(" ");
    QString PaymentIncrementText = QStringLiteral(" ");

    QString frequencyText() const { return m_frequencyText; }
    void setFrequencyText(const QString &text);

    QString termLabel() const { return m_termLabel; }
    // Rewrites the term label from edtTerm and the frequency code of loanInputs.
    void UpdateLblTerm();

    bool printingAllowed() const { return m_printingAllowed; }
    void AllowPrinting();
    void DisallowPrinting();

signals:
    void frequencyTextChanged(const QString &text);
    void termLabelChanged(const QString &text);
    void printingAllowedChanged(bool allowed);

private:
    RegionalSettings m_regional;
    QString m_frequencyText = QStringLiteral("Monthly 12");
    QString m_termLabel = QStringLiteral("360 months");
    bool m_printingAllowed = false;
};

// The term label text: years in the fixed form (2 decimals, 5 significant
// digits, at most 10 characters) and " year." or " years.". Codes outside 0..9
// have no text; UpdateLblTerm then leaves the label as it is.
QString TermLabelText(double term, int frequencyCode, const RegionalSettings &rs);

} // namespace corvale
