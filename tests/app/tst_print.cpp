// The print command of the main window: the chart of the panel in the
// preview window, modally, and what a failing print leads to.

#include "app/EntryWidgets.h"
#include "app/Main.h"
#include "app/Startup.h"
#include "print/PageView.h"
#include "print/PictureButton.h"
#include "print/Preview.h"
#include "print/Qrchart.h"
#include "spread/Builders.h"
#include "RecordingDialogs.h"

#include <QAction>
#include <QLabel>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

using namespace corvale;

class TestPrintCommand final : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_dialogs = test::RecordingDialogs();
        Dialogs::install(&m_dialogs);
        m_window = std::make_unique<TfrmMain>(RegionalSettings::englishUnitedStates());
        m_forms = CreatePrintForms(*m_window);
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    void cleanup()
    {
        m_forms = PrintForms();
        m_window.reset();
        Dialogs::install(nullptr);
    }

    void printShowsTheChartModally()
    {
        const QStringList texts = printAndThen([this] { m_forms.frmPreview->controls().bbClose->click(); });
        QCOMPARE(m_seenLabel, QStringLiteral("Page 1 of 1"));
        QVERIFY(m_seenModal);
        QVERIFY(texts.contains(QStringLiteral("Chart of Payments")));
        QVERIFY(texts.contains(m_window->panel().grid().cell(4, 6)));
        QVERIFY(!m_forms.frmPreview->isVisible());
        QVERIFY(m_forms.QRPaymentChart->QRPrinter.pages().empty());
    }

    // The print button takes no focus; the field typed into counts as left.
    void fieldBeingTypedIntoIsTakenAsLeft()
    {
        NumberEdit *loan = m_window->controls().edtLoan;
        QTest::mouseClick(loan, Qt::LeftButton);
        QTRY_VERIFY(loan->hasFocus());
        QTest::keyClick(loan, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(loan, QStringLiteral("200000"));
        const QStringList texts = printAndThen([this] { m_forms.frmPreview->controls().bbClose->click(); });
        QVERIFY(texts.contains(QStringLiteral("$200,000.00")));
        const QString centre = m_window->panel().grid().cell(4, 6);
        QCOMPARE(centre.trimmed(), QStringLiteral("$1,551.26"));
        QVERIFY(texts.contains(centre));
    }

    // The preview stays open and the application's handler reports it.
    void failedPrintReachesTheApplicationHandler()
    {
        QTemporaryDir dir;
        m_forms.QRPaymentChart->QRPrinter.printer().setOutputFileName(dir.filePath(QStringLiteral("none/x.pdf")));
        bool openAfterFailure = false;
        printAndThen([&] {
            TfrmPreview &preview = *m_forms.frmPreview;
            preview.controls().bbPrint->click();
            openAfterFailure = preview.isVisible();
            preview.controls().bbClose->click();
        });
        QVERIFY(openAfterFailure);
        // The standard message, then the reason naming the file.
        QCOMPARE(m_dialogs.informations.size(), 1);
        const QStringList lines = m_dialogs.informations.first().split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), UnidentifiedFailureText());
        QVERIFY2(lines.last().contains(QLatin1String("x.pdf")), qPrintable(lines.last()));
        QVERIFY(!QGuiApplication::overrideCursor());
    }

private:
    // Triggers the print action; `inPreview` runs while the preview is shown.
    QStringList printAndThen(const std::function<void()> &inPreview)
    {
        QStringList texts;
        QTimer::singleShot(0, this, [&] {
            TfrmPreview &preview = *m_forms.frmPreview;
            m_seenModal = preview.isVisible() && QApplication::activeModalWidget() == &preview;
            m_seenLabel = preview.controls().Label1->text();
            const auto &pages = m_forms.QRPaymentChart->QRPrinter.pages();
            if (!pages.empty())
                texts = pages.front().texts();
            inPreview();
        });
        m_window->action(TfrmMain::Command::Print)->trigger();
        return texts;
    }

    test::RecordingDialogs m_dialogs;
    std::unique_ptr<TfrmMain> m_window;
    PrintForms m_forms;
    QString m_seenLabel;
    bool m_seenModal = false;
};

QTEST_MAIN(TestPrintCommand)
#include "tst_print.moc"
