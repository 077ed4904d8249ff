#include "app/SplashScreen.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QtTest>

using corvale::TSplashScreen;

class TestSplash : public QObject {
    Q_OBJECT
private slots:
    void window();
    void picture();
    void closesItselfAfterItsTimer();
    void doesNotKeepTheProgramRunning();
};

void TestSplash::window()
{
    TSplashScreen splash;
    QCOMPARE(splash.size(), QSize(347, 193));
    QCOMPARE(splash.windowTitle(), QString("Corvale"));
    QVERIFY(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(splash.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(splash.testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(splash.Timer1.interval(), 5000);
    QVERIFY(!splash.Timer1.isActive());
    QCOMPARE(splash.frameGeometry().center(), QGuiApplication::primaryScreen()->geometry().center());
}

void TestSplash::picture()
{
    TSplashScreen splash;
    const QImage image = splash.grab().toImage();
    const auto at = [&image](int x, int y) { return image.pixel(x, y); };
    const QRgb face = splash.palette().color(QPalette::Button).rgb();
    const QRgb white = qRgb(255, 255, 255);

    // Bevel line, then the 3-pixel border, then the white panel.
    QCOMPARE(at(10, 0), splash.palette().color(QPalette::Dark).rgb());
    QCOMPARE(at(10, 192), splash.palette().color(QPalette::Light).rgb());
    for (int x = 1; x <= 3; ++x)
        QCOMPARE(at(x, 50), face);
    QCOMPARE(at(4, 4), white);
    QCOMPARE(at(342, 188), white);

    // Something is drawn on the panel.
    int drawn = 0;
    for (int y = 4; y < 189; ++y)
        for (int x = 4; x < 343; ++x)
            drawn += at(x, y) != white;
    QVERIFY(drawn > 2000);
}

void TestSplash::closesItselfAfterItsTimer()
{
    QPointer<TSplashScreen> splash = new TSplashScreen;
    splash->Timer1.setInterval(300);
    QElapsedTimer clock;
    clock.start();
    splash->start();
    QVERIFY(splash->isVisible());
    QVERIFY(splash->Timer1.isActive());

    QTRY_VERIFY_WITH_TIMEOUT(splash.isNull(), 5000);
    QVERIFY(clock.elapsed() >= 300);
}

void TestSplash::doesNotKeepTheProgramRunning()
{
    QPointer<TSplashScreen> splash = new TSplashScreen;
    splash->Timer1.setInterval(60000);
    splash->start();
    QWidget mainWindow;
    mainWindow.show();

    // Closing the main window while the splash shows ends the event loop.
    bool stillRunning = false;
    QTimer::singleShot(0, &mainWindow, &QWidget::close);
    QTimer::singleShot(10000, qApp, [&stillRunning] {
        stillRunning = true;
        QCoreApplication::quit();
    });
    QApplication::exec();
    QVERIFY(!stillRunning);
    delete splash;
}

QTEST_MAIN(TestSplash)
#include "tst_splash.moc"
