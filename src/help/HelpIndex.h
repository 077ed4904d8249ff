#pragma once
// The help pages' word index. A build-time tool reads the HTML pages, counts
// each word of every page and writes the index as text that the program
// carries; at run time the index is read once, when help is first searched.
// A query matches a page when each of its words begins a word of the page;
// pages are ranked by how often (and how exactly) the query's words occur.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <map>
#include <utility>

namespace corvale::help {

struct HelpPage {
    QString file;
    QString title;
};

// Lower-case words of a text: runs of letters and digits; an apostrophe
// inside a word is dropped ("don't" is "dont").
QStringList HelpWords(QStringView text);

// The readable text of one of our pages: tags and the head removed, the
// common character references decoded. The page title goes to *title.
QString HelpPageText(const QString &html, QString *title = nullptr);

class HelpIndex {
public:
    struct Hit {
        QString file;
        QString title;
        int score = 0;
    };

    // Builds the index text from (file name, HTML) pairs, in contents order.
    static QString build(const QList<std::pair<QString, QString>> &pages);
    // Reads an index text; lines it does not know are skipped.
    static HelpIndex parse(QStringView data);

    const QList<HelpPage> &pages() const { return m_pages; }
    // Best matches first; ties in contents order. Empty for a query without words.
    QList<Hit> search(const QString &query) const;

private:
    QList<HelpPage> m_pages;
    // word -> (page number, weight)
    std::map<QString, QList<std::pair<int, int>>> m_words;
};

} // namespace corvale::help
