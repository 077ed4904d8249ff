#pragma once
// The application object. Window entry points stop their own failures
// (failures/FailureRoute.h); notify() is the last net for anything that still leaves an
// event handler and hands it to the installed failure handler, normally the
// main window's AppOnException.

#include <QApplication>


namespace corvale {

class CorvaleApplication final : public QApplication {
    Q_OBJECT
    Q_DISABLE_COPY(CorvaleApplication)
public:
    CorvaleApplication(int &argc, char **argv);
    ~CorvaleApplication() override;

    bool notify(QObject *receiver, QEvent *event) override;

    static CorvaleApplication *instance();
};

} // namespace corvale
