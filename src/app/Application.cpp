#include "Application.h"

#include <QFont>

#include <cstdio>
#include <stdexcept>
#include <utility>

namespace corvale {

CorvaleApplication::CorvaleApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    // The status bar asks for the classic dialog font by name.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
}

CorvaleApplication::~CorvaleApplication() = default;

void CorvaleApplication::setFailureHandler(FailureHandler handler)
{
    m_handler = std::move(handler);
}

CorvaleApplication *CorvaleApplication::instance()
{
    return qobject_cast<CorvaleApplication *>(QCoreApplication::instance());
}

bool CorvaleApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &failure) {
        handFailure(failure);
    } catch (...) {
        handFailure(std::runtime_error("unknown failure"));
    }
    return true;
}

void CorvaleApplication::handFailure(const std::exception &failure)
{
    if (!m_handler) {
        std::fprintf(stderr, "Corvale: %s\n", failure.what());
        return;
    }
    // The handler itself may fail (a message box that cannot be shown); that
    // must not escape into the event loop either.
    try {
        m_handler(failure);
    } catch (const std::exception &again) {
        std::fprintf(stderr, "Corvale: %s while handling %s\n", again.what(), failure.what());
    } catch (...) {
        std::fprintf(stderr, "Corvale: unknown failure while handling %s\n", failure.what());
    }
}

} // namespace corvale
