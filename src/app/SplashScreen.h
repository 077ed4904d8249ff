#pragma once

#include <QTimer>
#include <QWidget>

namespace corvale {

// Shown before the main window exists, above everything, until its timer
// ticks; it then closes and deletes itself.
class TSplashScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY(TSplashScreen)
public:
    static constexpr int ClientWidth = 347;
    static constexpr int ClientHeight = 193;
    static constexpr int DisplayTime = 5000; // ms

    explicit TSplashScreen(QWidget *parent = nullptr);

    // Starts the timer, then shows and paints the window at once.
    void start();

    QTimer Timer1;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void Timer1Timer();
    void paintSplash();
    void paintPicture(QPainter &painter, const QRect &area) const;
};

} // namespace corvale
