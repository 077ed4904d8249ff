#pragma once

#include "Dialogs.h"

#include <QStringList>

namespace corvale::test {

// Stands in for the message boxes: keeps the texts instead of blocking.
class RecordingDialogs final : public Dialogs {
public:
    void information(QWidget *, const QString &text) override { informations.append(text); }
    void error(QWidget *, const QString &text) override { errors.append(text); }
    QStringList informations;
    QStringList errors;
};

} // namespace corvale::test
