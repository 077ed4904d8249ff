#include "help/HelpIndex.h"

#include <QtTest>

using namespace corvale::help;

namespace {

QString page(const QString &title, const QString &body)
{
    return QStringLiteral("<html><head><title>%1</title><style>p { color: red }</style></head><body>%2</body></html>")
        .arg(title, body);
}

// Three small pages whose words and counts the searches below depend on.
HelpIndex fixture()
{
    return HelpIndex::parse(HelpIndex::build({
        {QStringLiteral("rates.html"),
         page(QStringLiteral("Interest rates"),
              QStringLiteral("<p>A rate is compounded twice a year. Compounding, compounded, compound.</p>"))},
        {QStringLiteral("grid.html"),
         page(QStringLiteral("The table"), QStringLiteral("<p>The table shows payments for each rate.</p>"))},
        {QStringLiteral("print.html"),
         page(QStringLiteral("Printing"), QStringLiteral("<p>Print the table &amp; save a PDF.</p>"))},
        {QStringLiteral("faq.html"),
         page(QStringLiteral("Table questions"), QStringLiteral("<p>Table, table, table.</p>"))},
    }));
}

QStringList files(const QList<HelpIndex::Hit> &hits)
{
    QStringList out;
    for (const HelpIndex::Hit &hit : hits)
        out.append(hit.file);
    return out;
}

} // namespace

class TestHelpIndex : public QObject {
    Q_OBJECT
private slots:
    void words_data();
    void words();
    void pageTextDropsTheHeadAndTags();
    void search_data();
    void search();
    void titleWordsOutweighTextWords();
    void wholeWordOutweighsWordsItBegins();
    void damagedIndexLinesAreSkipped();
};

void TestHelpIndex::words_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("case and punctuation") << QStringLiteral("Semi-annual, COMPOUNDED!")
                                          << QStringList{QStringLiteral("semi"), QStringLiteral("annual"),
                                                         QStringLiteral("compounded")};
    QTest::newRow("apostrophe inside a word") << QStringLiteral("don't 'quoted'")
                                              << QStringList{QStringLiteral("dont"), QStringLiteral("quoted")};
    QTest::newRow("digits are words") << QStringLiteral("8.750% of $100,000")
                                      << QStringList{QStringLiteral("8"), QStringLiteral("750"), QStringLiteral("of"),
                                                     QStringLiteral("100"), QStringLiteral("000")};
    QTest::newRow("no words") << QStringLiteral(" -- ") << QStringList{};
}

void TestHelpIndex::words()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(HelpWords(text), expected);
}

void TestHelpIndex::pageTextDropsTheHeadAndTags()
{
    QString title;
    const QString text = HelpPageText(
        page(QStringLiteral("Fish &amp; chips"), QStringLiteral("<h1>Big</h1><p>a&nbsp;b &lt;c&gt; &#8722;5</p>")),
        &title);
    QCOMPARE(title, QStringLiteral("Fish & chips"));
    QCOMPARE(text, QStringLiteral("Big a b <c> \u22125"));
}

void TestHelpIndex::search_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("whole word") << QStringLiteral("pdf") << QStringList{QStringLiteral("print.html")};
    QTest::newRow("word beginning") << QStringLiteral("compo") << QStringList{QStringLiteral("rates.html")};
    QTest::newRow("capitals do not matter") << QStringLiteral("PAYMENTS") << QStringList{QStringLiteral("grid.html")};
    QTest::newRow("every word must occur") << QStringLiteral("table rate") << QStringList{QStringLiteral("grid.html")};
    // "table" is in the title and text of faq.html more often than in
    // grid.html's, and only in the text of print.html.
    QTest::newRow("best first") << QStringLiteral("table")
                                << QStringList{QStringLiteral("faq.html"), QStringLiteral("grid.html"),
                                               QStringLiteral("print.html")};
    QTest::newRow("a word of the head is not text") << QStringLiteral("color") << QStringList{};
    QTest::newRow("tags are not text") << QStringLiteral("body") << QStringList{};
    QTest::newRow("no such word") << QStringLiteral("mortgage") << QStringList{};
    QTest::newRow("no word at all") << QStringLiteral("  ?! ") << QStringList{};
}

void TestHelpIndex::search()
{
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    QCOMPARE(files(fixture().search(query)), expected);
}

void TestHelpIndex::titleWordsOutweighTextWords()
{
    // "rate" once in the title of rates.html beats it once in grid.html's text,
    // and a whole word beats a word it only begins ("rates" vs "rate").
    const QList<HelpIndex::Hit> hits = fixture().search(QStringLiteral("rate"));
    QCOMPARE(files(hits), (QStringList{QStringLiteral("rates.html"), QStringLiteral("grid.html")}));
    QVERIFY(hits.at(0).score > hits.at(1).score);
    QCOMPARE(hits.at(0).title, QStringLiteral("Interest rates"));
}

void TestHelpIndex::wholeWordOutweighsWordsItBegins()
{
    const HelpIndex index = HelpIndex::parse(HelpIndex::build({
        {QStringLiteral("a.html"), page(QStringLiteral("A"), QStringLiteral("rates rated"))},
        {QStringLiteral("b.html"), page(QStringLiteral("B"), QStringLiteral("rate"))},
    }));
    QCOMPARE(files(index.search(QStringLiteral("rate"))), (QStringList{QStringLiteral("b.html"), QStringLiteral("a.html")}));
}

void TestHelpIndex::damagedIndexLinesAreSkipped()
{
    const HelpIndex index = HelpIndex::parse(u"P\ta.html\tA\nW\tgood\t0:2\nW\tbad\t7:1,x:1,0:0\ngarbage\nW\tmixed\t9:1,0:1\n");
    QCOMPARE(index.pages().size(), 1);
    QCOMPARE(files(index.search(QStringLiteral("good"))), QStringList{QStringLiteral("a.html")});
    QVERIFY(index.search(QStringLiteral("bad")).isEmpty());
    QCOMPARE(files(index.search(QStringLiteral("mixed"))), QStringList{QStringLiteral("a.html")});
}

QTEST_APPLESS_MAIN(TestHelpIndex)
#include "tst_helpindex.moc"
