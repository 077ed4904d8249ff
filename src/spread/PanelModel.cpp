#include "spread/PanelModel.h"

#include "spread/NumberText.h"

#include <array>

namespace corvale {

namespace {

// Periods per year as the term label counts them; "Constant" counts 24.
constexpr std::array<int, 10> kLabelDivisors{24, 365, 360, 52, 26, 24, 12, 4, 2, 1};

} // namespace

PanelModel::PanelModel(const RegionalSettings &regional, QObject *parent)
    : QObject(parent),
      edtLoan(regional),
      edtPayment(regional),
      edtTotalPaid(regional),
      edtInterestPaid(regional),
      edtTerm(0, regional),
      edtInterest(3, regional),
      m_regional(regional)
{
    // The start values of a first run, before any saved inputs are read.
    edtLoan.setValue(100000);
    edtInterest.setValue(8.75);
    edtTerm.setValue(300);
    edtPayment.setValue(786.7);
}

void PanelModel::setFrequencyText(const QString &text)
{
    if (text == m_frequencyText)
        return;
    m_frequencyText = text;
    emit frequencyTextChanged(m_frequencyText);
}

void PanelModel::UpdateLblTerm()
{
    const QString text = TermLabelText(edtTerm.value(), loanInputs.Frequency, m_regional);
    if (text.isEmpty() || text == m_termLabel)
        return;
    m_termLabel = text;
    emit termLabelChanged(m_termLabel);
}

void PanelModel::AllowPrinting()
{
    if (m_printingAllowed)
        return;
    m_printingAllowed = true;
    emit printingAllowedChanged(true);
}

void PanelModel::DisallowPrinting()
{
    if (!m_printingAllowed)
        return;
    m_printingAllowed = false;
    emit printingAllowedChanged(false);
}

QString TermLabelText(double term, int frequencyCode, const RegionalSettings &rs)
{
    if (frequencyCode < 0 || frequencyCode >= static_cast<int>(kLabelDivisors.size()))
        return {};
    const double years = term / kLabelDivisors[static_cast<std::size_t>(frequencyCode)];
    QString figure = FixedText(years, 2, 5, rs);
    // The label has room for 10 characters; an exponent is never cut, as that
    // would show a different number.
    if (figure.size() > 10 && !figure.contains(u'E'))
        figure.truncate(10);
    const QString one = QStringLiteral("1") + rs.decimalSeparator + QStringLiteral("00");
    return figure + (figure == one ? QStringLiteral(" year.") : QStringLiteral(" years."));
}

} // namespace corvale
