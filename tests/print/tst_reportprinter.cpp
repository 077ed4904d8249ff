// The printer object over small synthetic reports: the preview hook, and the
// progress window that generating and printing run under, with its delay and
// its Cancel.

#include "print/ProgressWindow.h"
#include "print/ReportPrinter.h"
#include "report/ReportEngine.h"

#include <QApplication>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QtTest>

using namespace corvale::report;

namespace {

// A report titled "of Tests" whose details print their row numbers; `onRow`
// runs as each row is asked for.
struct RowReport {
    Report report;
    int rows = 0;
    int row = 0;
    std::function<void()> onRow;

    explicit RowReport(int rowCount)
        : rows(rowCount)
    {
        report.settings.title = QStringLiteral("of Tests");
        ReportLabel &cell = report.addBand(ReportBand::Kind::Detail, 100)
                                .addLabel(QRectF(10, 5, 100, 20), Qt::AlignLeft, false,
                                          QFont(QStringLiteral("Arial")), Qt::black);
        report.beforePrint = [this] { row = 0; };
        report.needData = [this, &cell](bool &more) {
            more = row < rows;
            if (!more)
                return;
            cell.setText(QStringLiteral("row %1").arg(++row));
            if (onRow)
                onRow();
        };
    }
};

QProgressDialog *shownProgress()
{
    return qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
}

} // namespace

class ReportPrinterTest final : public QObject {
    Q_OBJECT

private slots:
    void cancelInProgressWindowShowsNoPreview()
    {
        RowReport r(10);
        ReportPrinter printer;
        int previews = 0;
        printer.onPreview = [&previews](ReportPrinter &) { ++previews; };
        QString caption;
        QString text;
        r.onRow = [&] {
            QProgressDialog *progress = shownProgress();
            QVERIFY(progress && progress->isVisible());
            caption = progress->windowTitle();
            text = progress->labelText();
            if (r.row == 3)
                QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton);
        };
        QVERIFY(!printer.preview(r.report, ProgressWindows(nullptr, 0)));
        QCOMPARE(previews, 0);
        QCOMPARE(r.row, 3);
        QCOMPARE(caption, QStringLiteral("Preparing Page"));
        QCOMPARE(text, QStringLiteral("Preparing report of Tests"));
        QVERIFY(printer.pages().empty());
        QVERIFY(!shownProgress());
    }

    // Short work never flashes the window; from the delay on it is there.
    void progressShowsOnlyAfterItsDelay_data()
    {
        QTest::addColumn<int>("delay");
        QTest::addColumn<bool>("shown");
        QTest::newRow("work shorter than the delay") << 60000 << false;
        QTest::newRow("work as long as the delay") << 0 << true;
    }
    void progressShowsOnlyAfterItsDelay()
    {
        QFETCH(int, delay);
        QFETCH(bool, shown);
        RowReport r(3);
        ReportPrinter printer;
        bool seen = false;
        r.onRow = [&seen] { seen = seen || shownProgress(); };
        QVERIFY(printer.preview(r.report, ProgressWindows(nullptr, delay)));
        QCOMPARE(seen, shown);
        QVERIFY(!shownProgress());
    }

    void previewGetsPagesThenTheyAreDiscarded()
    {
        RowReport r(20);
        ReportPrinter printer;
        std::size_t seen = 0;
        QString title;
        printer.onPreview = [&](ReportPrinter &p) {
            seen = p.pages().size();
            title = p.title();
        };
        QVERIFY(printer.preview(r.report));
        QCOMPARE(seen, std::size_t(2));
        QCOMPARE(title, QStringLiteral("of Tests"));
        QVERIFY(printer.pages().empty());
    }

    // Printing shows its own text; Cancel there aborts the job, says so and
    // leaves the printer ready for the next job.
    void cancelWhilePrinting()
    {
        RowReport r(30);
        ReportPrinter printer;
        printer.setPages(*r.report.generate(QSizeF(800, 1000)), QStringLiteral("of Tests"));
        QTemporaryDir dir;
        printer.printer().setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));
        QString text;
        QTimer::singleShot(0, [&text] {
            QProgressDialog *progress = shownProgress();
            QVERIFY(progress);
            text = progress->labelText();
            progress->findChild<QPushButton *>()->click();
        });
        QVERIFY(!printer.print(ProgressWindows(nullptr, 0)));
        QCOMPARE(text, QStringLiteral("Printing report of Tests"));
        // The printer is idle again: the next job takes a new file.
        QVERIFY(printer.printer().printerState() != QPrinter::Active);
        const QString again = dir.filePath(QStringLiteral("again.pdf"));
        printer.printer().setOutputFileName(again);
        QVERIFY(printer.print(ProgressWindows(nullptr, 0)));
        QVERIFY(QFileInfo(again).size() > 0);
    }

    // Escape, or closing the window as a whole, cancels as the button does.
    void escapeAndRejectCancel_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Escape") << true;
        QTest::newRow("reject") << false;
    }
    void escapeAndRejectCancel()
    {
        QFETCH(bool, escape);
        ProgressWindow progress(QStringLiteral("Printing"), QStringLiteral("Page 1"), 0);
        QVERIFY(progress.carryOn());
        QVERIFY(progress.dialog().isVisible());
        if (escape)
            QTest::keyClick(&progress.dialog(), Qt::Key_Escape);
        else
            progress.dialog().reject();
        QVERIFY(!progress.carryOn());
        QVERIFY(progress.cancelled());
        QVERIFY(!progress.dialog().isVisible());
    }
};

QTEST_MAIN(ReportPrinterTest)
#include "tst_reportprinter.moc"
