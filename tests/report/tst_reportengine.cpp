// The report engine on small synthetic reports: the order of its events, how
// bands flow onto pages and the date-time text.

#include "report/ReportEngine.h"

#include <QtTest>

using namespace corvale::report;

namespace {

// A report whose handlers note what they are called for; each detail prints
// its row number.
struct LoggingReport {
    Report report;
    QStringList log;
    int rows = 0;
    int row = 0;
    ReportLabel *cell = nullptr;

    explicit LoggingReport(int rowCount, double detailHeight = 100)
        : rows(rowCount)
    {
        const QFont font(QStringLiteral("Arial"));
        report.settings.title = QStringLiteral("of Tests");
        report.settings.topMargin = 10;
        report.settings.bottomMargin = 10;
        const auto logged = [this](const QString &name) {
            return [this, name](ReportBand &, bool &) { log.append(name); };
        };
        ReportBand &title = report.addBand(ReportBand::Kind::Title, 50);
        title.beforePrint = logged(QStringLiteral("title"));
        title.addLabel(QRectF(10, 10, 100, 20), Qt::AlignLeft, true, font, Qt::black, QStringLiteral("TITLE"));
        ReportBand &header = report.addBand(ReportBand::Kind::PageHeader, 30);
        header.beforePrint = logged(QStringLiteral("header"));
        header.addLabel(QRectF(10, 5, 100, 20), Qt::AlignLeft, true, font, Qt::black, QStringLiteral("HEADER"));
        ReportBand &detail = report.addBand(ReportBand::Kind::Detail, detailHeight);
        cell = &detail.addLabel(QRectF(10, 5, 100, 20), Qt::AlignLeft, false, font, Qt::black);
        ReportBand &footer = report.addBand(ReportBand::Kind::PageFooter, 40);
        footer.beforePrint = logged(QStringLiteral("footer"));
        footer.addLabel(QRectF(10, 5, 100, 20), Qt::AlignLeft, true, font, Qt::black, QStringLiteral("FOOTER"));
        report.beforePrint = [this] {
            log.append(QStringLiteral("report"));
            row = 0;
        };
        report.needData = [this](bool &more) {
            log.append(QStringLiteral("need"));
            more = row < rows;
            if (more)
                cell->setText(QStringLiteral("row %1").arg(++row));
        };
    }
};

int count(const QStringList &texts, const QString &text)
{
    return static_cast<int>(texts.count(text));
}

} // namespace

class ReportEngineTest final : public QObject {
    Q_OBJECT

private slots:
    // The summary follows the last detail band, on a page of its own only
    // when it does not fit; page numbers are filled in once all pages are laid.
    void summaryAndPageNumbers_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pageCount");
        QTest::newRow("summary fits under the details") << 7 << 1;
        QTest::newRow("summary starts a new page") << 8 << 2;
        QTest::newRow("no details") << 0 << 1;
    }
    void summaryAndPageNumbers()
    {
        QFETCH(int, rows);
        QFETCH(int, pageCount);
        LoggingReport r(rows);
        const QFont font(QStringLiteral("Arial"));
        ReportBand &summary = r.report.addBand(ReportBand::Kind::Summary, 100);
        summary.addLabel(QRectF(10, 5, 100, 20), Qt::AlignLeft, false, font, Qt::black, QStringLiteral("SUMMARY"));
        summary.addPolyline({QPointF(0, 0), QPointF(10, 20), QPointF(30, 5)}, Qt::red);
        r.report.band(ReportBand::Kind::PageFooter)
            ->addLabel(QRectF(200, 5, 100, 20), Qt::AlignRight, false, font, Qt::black, QStringLiteral("{page}/{pages}"));
        const auto pages = r.report.generate(QSizeF(800, 1000));
        QVERIFY(pages);
        QCOMPARE(static_cast<int>(pages->size()), pageCount);
        for (int k = 0; k < pageCount; ++k) {
            const QStringList texts = pages->at(static_cast<std::size_t>(k)).texts();
            QVERIFY(texts.contains(QStringLiteral("%1/%2").arg(k + 1).arg(pageCount)));
            QCOMPARE(texts.contains("SUMMARY"), k == pageCount - 1);
            QVERIFY(texts.contains("HEADER"));
        }
        const StoredPage &last = pages->back();
        const auto lines = std::count_if(last.items.begin(), last.items.end(), [](const PageItem &item) {
            return std::holds_alternative<LineItem>(item) && std::get<LineItem>(item).colour == QColor(Qt::red);
        });
        QCOMPARE(lines, 2);
    }

    void eventOrderOnOnePage()
    {
        LoggingReport r(3);
        const auto pages = r.report.generate(QSizeF(800, 1000));
        QVERIFY(pages);
        QCOMPARE(pages->size(), std::size_t(1));
        QCOMPARE(r.log.join(u' '), QStringLiteral("report title header need need need need footer"));
        QCOMPARE(pages->front().texts(), (QStringList{QStringLiteral("TITLE"), QStringLiteral("HEADER"),
                                                        QStringLiteral("row 1"), QStringLiteral("row 2"),
                                                        QStringLiteral("row 3"), QStringLiteral("FOOTER")}));
    }

    // Page height 1000, margins 10, footer 40: the first page holds title,
    // header and 8 rows of 100, later pages header and 9 rows.
    void bandsFlowOntoPages()
    {
        LoggingReport r(20);
        const auto pages = r.report.generate(QSizeF(800, 1000));
        QVERIFY(pages);
        QCOMPARE(pages->size(), std::size_t(3));
        const std::array<int, 3> rowsOnPage{8, 9, 3};
        for (std::size_t p = 0; p < pages->size(); ++p) {
            const QStringList texts = (*pages)[p].texts();
            QCOMPARE(count(texts, QStringLiteral("TITLE")), p == 0 ? 1 : 0);
            QCOMPARE(count(texts, QStringLiteral("HEADER")), 1);
            QCOMPARE(count(texts, QStringLiteral("FOOTER")), 1);
            QCOMPARE(static_cast<int>(texts.filter(QStringLiteral("row ")).size()), rowsOnPage[p]);
        }
        QCOMPARE(r.log.count(QStringLiteral("header")), 3);
        QCOMPARE(r.log.count(QStringLiteral("need")), 21);
        // The footer sits at the bottom of every page, rows never run into it.
        for (const StoredPage &page : *pages) {
            const auto &last = std::get<TextItem>(page.items.back());
            QCOMPARE(last.text, QStringLiteral("FOOTER"));
            QCOMPARE(last.rect.top(), 1000.0 - 10 - 40 + 5);
        }
    }

    void bandTallerThanPageStillPrints()
    {
        LoggingReport r(2, 5000);
        const auto pages = r.report.generate(QSizeF(800, 1000));
        QVERIFY(pages);
        QCOMPARE(pages->size(), std::size_t(2));
    }

    // Page height 1000, margins 10, footer 40: the footer's top is at 950 and
    // the first detail starts at 90, under the title and the header.
    void bandEndingAtTheFooterStaysOnThePage_data()
    {
        QTest::addColumn<double>("detailHeight");
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("summaryHeight");
        QTest::addColumn<int>("pageCount");
        QTest::newRow("detail ending at the footer's top") << 86.0 << 10 << 0.0 << 1;
        QTest::newRow("detail a tenth of a unit into the footer") << 86.1 << 10 << 0.0 << 2;
        QTest::newRow("summary ending at the footer's top") << 100.0 << 7 << 160.0 << 1;
        QTest::newRow("summary one unit into the footer") << 100.0 << 7 << 161.0 << 2;
    }
    void bandEndingAtTheFooterStaysOnThePage()
    {
        QFETCH(double, detailHeight);
        QFETCH(int, rows);
        QFETCH(double, summaryHeight);
        QFETCH(int, pageCount);
        LoggingReport r(rows, detailHeight);
        if (summaryHeight > 0)
            r.report.addBand(ReportBand::Kind::Summary, summaryHeight);
        const auto pages = r.report.generate(QSizeF(800, 1000));
        QVERIFY(pages);
        QCOMPARE(static_cast<int>(pages->size()), pageCount);
        QCOMPARE(static_cast<int>(pages->front().texts().filter(QStringLiteral("row ")).size()),
                 pageCount == 2 && summaryHeight == 0 ? rows - 1 : rows);
    }

    void monitorStopsGeneration()
    {
        struct StopAt final : GenerationMonitor {
            int calls = 0;
            bool carryOn() override { return ++calls < 3; }
        } monitor;
        LoggingReport r(10);
        QVERIFY(!r.report.generate(QSizeF(800, 1000), &monitor));
        QCOMPARE(r.log.count(QStringLiteral("need")), 2);
    }

    void dateTimeText_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("expected");
        const QDate day(2026, 3, 4);
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("afternoon, US") << QDateTime(day, QTime(15, 7, 9)) << us << QStringLiteral("3/4/26 3:07:09 PM");
        QTest::newRow("midnight leaves the time out") << QDateTime(day, QTime(0, 0)) << us << QStringLiteral("3/4/26");
        QTest::newRow("one second past midnight")
            << QDateTime(day, QTime(0, 0, 1)) << us << QStringLiteral("3/4/26 12:00:01 AM");
        QTest::newRow("C locale reads as US") << QDateTime(day, QTime(15, 7, 9)) << QLocale::c()
                                              << QStringLiteral("3/4/26 3:07:09 PM");
        QTest::newRow("German") << QDateTime(day, QTime(15, 7, 9)) << QLocale(QLocale::German, QLocale::Germany)
                                << QStringLiteral("04.03.26 15:07:09");
    }

    void dateTimeText()
    {
        QFETCH(QDateTime, moment);
        QFETCH(QLocale, locale);
        QFETCH(QString, expected);
        QCOMPARE(SystemDateTimeText(moment, locale), expected);
    }
};

QTEST_MAIN(ReportEngineTest)
#include "tst_reportengine.moc"
