#pragma once
// The last inputs, kept between runs in section "LastValues" of the program's
// INI file. Reading never fails: what is missing takes its default, and a
// stored number that does not convert takes its default too and leaves a
// message for the caller to show, so that start-up can carry on.

#include "spread/PanelTables.h"
#include "spread/RegionalSettings.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace corvale {

inline constexpr auto kSavedInputsFileName = "Corvale.ini";

struct SavedInputs {
    LoanInputs inputs;  // the four numbers; Frequency is left 0
    QString frequencyText; // as stored, unchanged
    QStringList errors;    // one conversion message per number that did not convert
};

// Reads "Loan", "Interest", "Term", "Payment" and "Frequency" from the file;
// a missing file or key gives its DefaultInputs value ("Monthly 12" for the
// frequency).
SavedInputs ReadSavedInputs(const QString &fileName, const RegionalSettings &rs);

// Writes the five keys in that order, the numbers in the general form with up
// to 15 significant digits, keeping everything else in the file. Returns false
// with a message naming the file and the reason when it cannot be written.
bool WriteSavedInputs(const QString &fileName, const LoanInputs &inputs, const QString &frequencyText,
                      const RegionalSettings &rs, QString *errorMessage = nullptr);

// Reads a number as the general form writes it: optional sign, digits with the
// regional decimal separator, optional exponent; spaces round it are allowed.
std::optional<double> ParseStoredNumber(const QString &text, const RegionalSettings &rs);

} // namespace corvale
