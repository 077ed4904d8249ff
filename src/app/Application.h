#pragma once
// The application object and the one place where failures end. Every event
// passes through notify(); an exception that leaves an event handler (a
// builder's ArithmeticError, a field's ConversionError, anything else) is
// caught there and handed to the installed failure handler, normally the main
// window's AppOnException.

#include <QApplication>

#include <exception>
#include <functional>

namespace corvale {

class CorvaleApplication final : public QApplication {
    Q_OBJECT
    Q_DISABLE_COPY(CorvaleApplication)
public:
    using FailureHandler = std::function<void(const std::exception &)>;

    CorvaleApplication(int &argc, char **argv);
    ~CorvaleApplication() override;

    // Replaces the handler; an empty one restores the default, which writes the
    // failure to the standard error stream.
    void setFailureHandler(FailureHandler handler);

    bool notify(QObject *receiver, QEvent *event) override;

    static CorvaleApplication *instance();

private:
    void handFailure(const std::exception &failure);

    FailureHandler m_handler;
};

} // namespace corvale
