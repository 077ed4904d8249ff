#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>

namespace corvale::test {

// Collects what a process writes (both channels) into seen until it holds
// text; false when the process ends or a minute passes first.
inline bool waitForOutput(QProcess &process, QByteArray &seen, const QByteArray &text)
{
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        seen += process.readAllStandardOutput();
        seen += process.readAllStandardError();
        if (seen.contains(text))
            return true;
        if (process.state() == QProcess::NotRunning)
            return false;
        process.waitForReadyRead(100);
    }
    return false;
}

} // namespace corvale::test
