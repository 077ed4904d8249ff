#include "help/HelpIndex.h"

#include <QRegularExpression>

#include <algorithm>

namespace corvale::help {

namespace {

// A word of the title counts as often as this many words of the text.
constexpr int TitleWeight = 5;
// A query word that is a whole word of the page counts this much more than
// one that only begins a longer word.
constexpr int ExactWeight = 3;

QString decoded(QString text)
{
    static const QRegularExpression numeric(QStringLiteral("&#(\\d+);"));
    QRegularExpressionMatch match;
    qsizetype from = 0;
    while ((match = numeric.match(text, from)).hasMatch()) {
        const uint code = match.captured(1).toUInt();
        const QString character =
            code > 0 && code <= 0x10FFFF ? QStringView(QChar::fromUcs4(char32_t(code))).toString() : QString();
        text.replace(match.capturedStart(), match.capturedLength(), character);
        from = match.capturedStart() + character.size();
    }
    text.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&times;"), QStringLiteral("\u00d7"));
    text.replace(QLatin1String("&minus;"), QStringLiteral("\u2212"));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

} // namespace

QStringList HelpWords(QStringView text)
{
    QStringList words;
    QString word;
    const auto flush = [&] {
        if (!word.isEmpty())
            words.append(std::exchange(word, QString()));
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isLetterOrNumber()) {
            word.append(c.toLower());
        } else if ((c == u'\'' || c == u'\u2019') && !word.isEmpty() && i + 1 < text.size()
                   && text.at(i + 1).isLetterOrNumber()) {
            continue;
        } else {
            flush();
        }
    }
    flush();
    return words;
}

QString HelpPageText(const QString &html, QString *title)
{
    static const QRegularExpression titleTag(QStringLiteral("<title>(.*?)</title>"),
                                             QRegularExpression::CaseInsensitiveOption
                                                 | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression head(QStringLiteral("<head>.*?</head>"),
                                         QRegularExpression::CaseInsensitiveOption
                                             | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    if (title)
        *title = decoded(titleTag.match(html).captured(1)).simplified();
    QString text = html;
    text.remove(head);
    text.replace(tag, QStringLiteral(" "));
    return decoded(text).simplified();
}

QString HelpIndex::build(const QList<std::pair<QString, QString>> &pages)
{
    std::map<QString, std::map<int, int>> counts;
    QString out;
    for (int page = 0; page < pages.size(); ++page) {
        QString title;
        const QString text = HelpPageText(pages.at(page).second, &title);
        out += QStringLiteral("P\t%1\t%2\n").arg(pages.at(page).first, title);
        for (const QString &word : HelpWords(text))
            ++counts[word][page];
        for (const QString &word : HelpWords(title))
            counts[word][page] += TitleWeight;
    }
    for (const auto &[word, perPage] : counts) {
        QStringList places;
        for (const auto &[page, count] : perPage)
            places.append(QStringLiteral("%1:%2").arg(page).arg(count));
        out += QStringLiteral("W\t%1\t%2\n").arg(word, places.join(u','));
    }
    return out;
}

HelpIndex HelpIndex::parse(QStringView data)
{
    HelpIndex index;
    for (QStringView line : data.split(u'\n')) {
        const QList<QStringView> fields = line.split(u'\t');
        if (fields.size() == 3 && fields.at(0) == u"P") {
            index.m_pages.append({fields.at(1).toString(), fields.at(2).toString()});
        } else if (fields.size() == 3 && fields.at(0) == u"W") {
            QList<std::pair<int, int>> places;
            for (QStringView place : fields.at(2).split(u',')) {
                const QList<QStringView> parts = place.split(u':');
                bool pageOk = false;
                bool countOk = false;
                const int page = parts.size() == 2 ? parts.at(0).toInt(&pageOk) : -1;
                const int count = parts.size() == 2 ? parts.at(1).toInt(&countOk) : 0;
                if (pageOk && countOk && page >= 0 && page < index.m_pages.size() && count > 0)
                    places.append({page, count});
            }
            if (!places.isEmpty())
                index.m_words[fields.at(1).toString()] = places;
        }
    }
    return index;
}

QList<HelpIndex::Hit> HelpIndex::search(const QString &query) const
{
    QStringList terms = HelpWords(query);
    terms.removeDuplicates();
    if (terms.isEmpty())
        return {};

    QList<int> scores(m_pages.size(), 0);
    QList<int> matchedTerms(m_pages.size(), 0);
    for (const QString &term : terms) {
        QList<int> termScores(m_pages.size(), 0);
        for (auto it = m_words.lower_bound(term); it != m_words.end() && it->first.startsWith(term); ++it) {
            const int weight = it->first.size() == term.size() ? ExactWeight : 1;
            for (const auto &[page, count] : it->second)
                termScores[page] += weight * count;
        }
        for (qsizetype page = 0; page < m_pages.size(); ++page) {
            if (termScores.at(page) > 0) {
                scores[page] += termScores.at(page);
                ++matchedTerms[page];
            }
        }
    }

    QList<Hit> hits;
    for (qsizetype page = 0; page < m_pages.size(); ++page) {
        if (matchedTerms.at(page) == terms.size())
            hits.append({m_pages.at(page).file, m_pages.at(page).title, scores.at(page)});
    }
    std::stable_sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) { return a.score > b.score; });
    return hits;
}

} // namespace corvale::help
