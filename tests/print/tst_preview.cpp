// The preview window on the real widgets, fed a synthetic three-page report
// from the engine: showing, paging and its keys, the zoom buttons, the reset
// on close, printing (and a print that fails), saving as PDF, sizing.

#include "print/PageView.h"
#include "print/PictureButton.h"
#include "print/Preview.h"
#include "print/ReportEngine.h"
#include "print/ReportPrinter.h"
#include "ui/Failures.h"

#include "RecordingDialogs.h"
#include "TestFiles.h"

#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace corvale;

namespace {

report::PageStore pagesOf(int count)
{
    report::Report r;
    int row = 0;
    report::ReportBand &detail = r.addBand(report::ReportBand::Kind::Detail, 1000);
    report::ReportLabel &label = detail.addLabel(QRectF(50, 50, 200, 20), Qt::AlignLeft, true,
                                                 QFont(QStringLiteral("Arial")), Qt::black);
    r.needData = [&](bool &more) {
        more = row < count;
        label.setText(QStringLiteral("Sheet %1").arg(++row));
    };
    return *r.generate(QSizeF(816, 1056));
}

QString pdfText(const QString &file)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class PreviewTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Dialogs::install(&m_dialogs);
    }
    void cleanupTestCase() { Dialogs::install(nullptr); }

    void init()
    {
        m_dialogs = test::RecordingDialogs();
        m_printer = std::make_unique<report::ReportPrinter>();
        m_printer->setPages(pagesOf(3), QStringLiteral("of Tests"));
        m_preview = std::make_unique<TfrmPreview>();
        m_preview->attach(m_printer.get());
        m_preview->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_preview.get()));
    }

    void cleanup()
    {
        m_preview.reset();
        m_printer.reset();
    }

    void showingStartsAtPageOneAtActualSize()
    {
        const auto &c = m_preview->controls();
        QCOMPARE(m_preview->windowTitle(), QStringLiteral("Print Preview - Corvale, 1.7.03"));
        QCOMPARE(c.Label1->text(), QStringLiteral("Page 1 of 3"));
        QCOMPARE(c.QRPreview1->zoom(), 100);
        QVERIFY(!c.bbPrev->isEnabled());
        QVERIFY(c.bbNext->isEnabled());
        QVERIFY(!c.bbZoom100->isEnabled());
        QVERIFY(c.bbZoomIn->isEnabled());
        QVERIFY(c.bbZoomOut->isEnabled());
    }

    void keysAndButtonsPage_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("prev");
        QTest::addColumn<bool>("next");
        QTest::newRow("Next") << "next" << 2 << true << true;
        QTest::newRow("Next to the end") << "next next" << 3 << true << false;
        QTest::newRow("Prev back to the start") << "next prev" << 1 << false << true;
        QTest::newRow("End") << "End" << 3 << true << false;
        QTest::newRow("End then Home") << "End Home" << 1 << false << true;
        QTest::newRow("Ctrl+PgDn goes to the end") << "Ctrl+PgDown" << 3 << true << false;
        QTest::newRow("Ctrl+PgUp goes to the start") << "End Ctrl+PgUp" << 1 << false << true;
        QTest::newRow("Ctrl+Shift+PgDn is a plain PgDn") << "Ctrl+Shift+PgDown" << 2 << true << true;
        QTest::newRow("Shift+PgUp is a plain PgUp") << "End Shift+PgUp" << 2 << true << true;
        QTest::newRow("PgDn") << "PgDown" << 2 << true << true;
        QTest::newRow("PgUp on page 1 does nothing") << "PgUp Home" << 1 << false << true;
        QTest::newRow("PgDn on the last page does nothing") << "End PgDown End" << 3 << true << false;
    }

    // Keys go to the window before the focused button.
    void keysAndButtonsPage()
    {
        QFETCH(QString, steps);
        QFETCH(int, page);
        QFETCH(bool, prev);
        QFETCH(bool, next);
        const auto &c = m_preview->controls();
        c.bbZoomIn->setFocus();
        for (const QString &step : steps.split(u' ')) {
            if (step == u"next")
                QTest::mouseClick(c.bbNext, Qt::LeftButton);
            else if (step == u"prev")
                QTest::mouseClick(c.bbPrev, Qt::LeftButton);
            else
                QTest::keySequence(c.bbZoomIn, QKeySequence::fromString(step));
        }
        QCOMPARE(c.QRPreview1->pageNumber(), page);
        QCOMPARE(c.Label1->text(), QStringLiteral("Page %1 of 3").arg(page));
        QCOMPARE(c.bbPrev->isEnabled(), prev);
        QCOMPARE(c.bbNext->isEnabled(), next);
    }

    void onePageDisablesPaging()
    {
        m_printer->setPages(pagesOf(1), QStringLiteral("of Tests"));
        m_preview->close();
        m_preview->attach(m_printer.get());
        m_preview->show();
        const auto &c = m_preview->controls();
        QCOMPARE(c.Label1->text(), QStringLiteral("Page 1 of 1"));
        QVERIFY(!c.bbPrev->isEnabled());
        QVERIFY(!c.bbNext->isEnabled());
        for (const Qt::Key key : {Qt::Key_PageDown, Qt::Key_End, Qt::Key_PageUp, Qt::Key_Home})
            QTest::keyClick(m_preview.get(), key);
        QCOMPARE(c.Label1->text(), QStringLiteral("Page 1 of 1"));
    }

    void arrowKeysScrollAndPagingResetsScroll()
    {
        const auto &c = m_preview->controls();
        c.QRPreview1->setZoom(300);
        c.bbClose->setFocus();
        QTest::keyClick(c.bbClose, Qt::Key_Down);
        QTest::keyClick(c.bbClose, Qt::Key_Down);
        QTest::keyClick(c.bbClose, Qt::Key_Right);
        QCOMPARE(c.QRPreview1->verticalPosition(), 100);
        QCOMPARE(c.QRPreview1->horizontalPosition(), 50);
        QVERIFY(c.bbClose->hasFocus());
        QTest::keyClick(c.bbClose, Qt::Key_Up);
        QTest::keyClick(c.bbClose, Qt::Key_Left);
        QCOMPARE(c.QRPreview1->verticalPosition(), 50);
        QCOMPARE(c.QRPreview1->horizontalPosition(), 0);
        QTest::keyClick(m_preview.get(), Qt::Key_PageDown);
        QCOMPARE(c.QRPreview1->verticalPosition(), 0);
    }

    void zoomButtons()
    {
        const auto &c = m_preview->controls();
        const QSize view = c.QRPreview1->maximumViewportSize();
        QTest::mouseClick(c.bbZoomIn, Qt::LeftButton);
        QCOMPARE(c.QRPreview1->zoom(), static_cast<int>(std::lround(view.width() / 816.0 * 98)));
        QVERIFY(!c.bbZoomIn->isEnabled());
        QVERIFY(c.bbZoomOut->isEnabled() && c.bbZoom100->isEnabled());

        QTest::mouseClick(c.bbZoomOut, Qt::LeftButton);
        const double fit = std::min(view.width() / 816.0, view.height() / 1056.0);
        QCOMPARE(c.QRPreview1->zoom(), static_cast<int>(std::lround(fit * 95)));
        QVERIFY(!c.bbZoomOut->isEnabled());
        QVERIFY(c.bbZoomIn->isEnabled() && c.bbZoom100->isEnabled());

        QTest::mouseClick(c.bbZoom100, Qt::LeftButton);
        QCOMPARE(c.QRPreview1->zoom(), 100);
        QVERIFY(!c.bbZoom100->isEnabled());
        QVERIFY(c.bbZoomIn->isEnabled() && c.bbZoomOut->isEnabled());
    }

    void closingResetsForTheNextShow()
    {
        const auto &c = m_preview->controls();
        QTest::keyClick(m_preview.get(), Qt::Key_End);
        QTest::mouseClick(c.bbZoomIn, Qt::LeftButton);
        QTest::keyClick(m_preview.get(), Qt::Key_Down);
        QVERIFY(c.QRPreview1->verticalPosition() > 0);
        QTest::mouseClick(c.bbClose, Qt::LeftButton);
        QVERIFY(!m_preview->isVisible());
        QCOMPARE(c.QRPreview1->pageNumber(), 1);
        QVERIFY(!c.bbPrev->isEnabled());
        QCOMPARE(c.QRPreview1->verticalPosition(), 0);
        QCOMPARE(c.QRPreview1->horizontalPosition(), 0);

        m_preview->show();
        QCOMPARE(c.Label1->text(), QStringLiteral("Page 1 of 3"));
        QCOMPARE(c.QRPreview1->zoom(), 100);
        QVERIFY(!c.bbZoom100->isEnabled() && c.bbZoomIn->isEnabled());
        QVERIFY(c.bbNext->isEnabled());
    }

    void printPrintsOnceAndCloses()
    {
        const QString file = m_dir.filePath(QStringLiteral("printed.pdf"));
        m_printer->printer().setOutputFileName(file);
        QTest::mouseClick(m_preview->controls().bbPrint, Qt::LeftButton);
        QVERIFY(!m_preview->isVisible());
        QVERIFY(!QGuiApplication::overrideCursor());
        const QString text = pdfText(file);
        QCOMPARE(text.count(QStringLiteral("Sheet ")), 3);
        QCOMPARE(text.count(u'\f'), 3);
        // The job is named after the report title.
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {file});
        info.waitForFinished(60000);
        const QString metadata = QString::fromUtf8(info.readAllStandardOutput());
        QVERIFY(metadata.contains(QRegularExpression(QStringLiteral("Title:\\s+of Tests\\n"))));
    }

    // An unwritable output file stands in for a broken printer.
    void failedPrintKeepsWindowAndReachesHandler()
    {
        QStringList failures;
        const FailureHandlerToken token = InstallFailureHandler(
            [&failures](const std::exception &e) { failures.append(QString::fromUtf8(e.what())); });
        const QString file = m_dir.filePath(QStringLiteral("no-such-folder/out.pdf"));
        m_printer->printer().setOutputFileName(file);
        QTest::mouseClick(m_preview->controls().bbPrint, Qt::LeftButton);
        QCOMPARE(failures.size(), 1);
        QVERIFY(failures.first().contains(QDir::toNativeSeparators(file)));
        QVERIFY(m_preview->isVisible());
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(m_dialogs.messages.isEmpty());
    }

    void saveAsPdf_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("suffix given") << "given.pdf" << "given.pdf";
        QTest::newRow("suffix in capitals kept") << "LOUD.PDF" << "LOUD.PDF";
        QTest::newRow("suffix appended") << "plain" << "plain.pdf";
    }

    void saveAsPdf()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        m_dialogs.fileNames.append(m_dir.filePath(typed));
        QTest::mouseClick(m_preview->controls().bbSavePdf, Qt::LeftButton);
        QCOMPARE(m_dialogs.saveDialogs.size(), 1);
        QVERIFY(m_dialogs.messages.isEmpty());
        QCOMPARE(pdfText(m_dir.filePath(written)).count(QStringLiteral("Sheet ")), 3);
        QVERIFY(m_preview->isVisible());
    }

    // The dialog confirmed the name typed; the name with ".pdf" added is asked about.
    void appendedSuffixAsksBeforeReplacing()
    {
        const QString existing = m_dir.filePath(QStringLiteral("kept.pdf"));
        QVERIFY(test::writeFile(existing, "old"));
        m_dialogs.fileNames.append(m_dir.filePath(QStringLiteral("kept")));
        m_dialogs.answers.append(false);
        QTest::mouseClick(m_preview->controls().bbSavePdf, Qt::LeftButton);
        QCOMPARE(m_dialogs.questions.size(), 1);
        QVERIFY(m_dialogs.questions.first().contains(QDir::toNativeSeparators(existing)));
        QCOMPARE(test::readFile(existing), QByteArray("old"));
    }

    void unwritableFileNamedInMessage()
    {
        const QString blocker = m_dir.filePath(QStringLiteral("a-file"));
        QVERIFY(test::writeFile(blocker, "x"));
        const QString file = blocker + QStringLiteral("/chart.pdf");
        m_dialogs.fileNames.append(file);
        QTest::mouseClick(m_preview->controls().bbSavePdf, Qt::LeftButton);
        QCOMPARE(m_dialogs.errors.size(), 1);
        QVERIFY(m_dialogs.errors.first().contains(QDir::toNativeSeparators(file)));
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(m_preview->isVisible());
    }

    void fillsTheWorkAreaWithButtonsOnTheRight()
    {
        QVERIFY(QTest::qWaitForWindowActive(m_preview.get()));
        const QRect work = m_preview->screen()->availableGeometry();
        QCOMPARE(m_preview->frameGeometry(), work);
        const auto &c = m_preview->controls();
        const int w = m_preview->width();
        QCOMPARE(c.bbClose->x(), w - 76);
        QCOMPARE(c.bbPrint->x(), w - 144);
        QCOMPARE(c.bbSetup->x(), w - 212);
    }

private:
    QTemporaryDir m_dir;
    test::RecordingDialogs m_dialogs;
    std::unique_ptr<report::ReportPrinter> m_printer;
    std::unique_ptr<TfrmPreview> m_preview;
};

QTEST_MAIN(PreviewTest)
#include "tst_preview.moc"
