#include "app/Application.h"

#include "failures/FailureRoute.h"

#include <QFont>

namespace corvale {

CorvaleApplication::CorvaleApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    // The status bar asks for the classic dialog font by name.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
}

CorvaleApplication::~CorvaleApplication() = default;

CorvaleApplication *CorvaleApplication::instance()
{
    return qobject_cast<CorvaleApplication *>(QCoreApplication::instance());
}

bool CorvaleApplication::notify(QObject *receiver, QEvent *event)
{
    bool result = true;
    Guarded([&] { result = QApplication::notify(receiver, event); });
    return result;
}

} // namespace corvale
