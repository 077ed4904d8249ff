#include "spread/IniFile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace corvale {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

IniFile IniFile::fromBytes(const QByteArray &data)
{
    IniFile ini;
    qsizetype pos = 0;
    if (data.startsWith(kUtf8Bom)) {
        ini.m_bom = kUtf8Bom;
        pos = kUtf8Bom.size();
    }
    const qsizetype size = data.size();
    while (pos < size) {
        qsizetype end = pos;
        while (end < size && data[end] != '\n' && data[end] != '\r')
            ++end;
        Line line;
        line.text = data.mid(pos, end - pos);
        if (end < size) {
            const qsizetype endingSize = (data[end] == '\r' && end + 1 < size && data[end + 1] == '\n') ? 2 : 1;
            line.ending = data.mid(end, endingSize);
            end += endingSize;
        }
        pos = end;

        const QByteArray trimmed = line.text.trimmed();
        if (trimmed.startsWith(';') || trimmed.startsWith('#')) {
            line.kind = Line::Kind::Other;
        } else if (trimmed.startsWith('[') && trimmed.contains(']')) {
            line.kind = Line::Kind::Section;
            const qsizetype close = trimmed.indexOf(']');
            line.name = QString::fromUtf8(trimmed.mid(1, close - 1)).trimmed();
        } else if (const qsizetype eq = line.text.indexOf('='); eq > 0) {
            const QString key = QString::fromUtf8(line.text.left(eq)).trimmed();
            if (!key.isEmpty()) {
                line.kind = Line::Kind::Entry;
                line.name = key;
            }
        }
        ini.m_lines.push_back(std::move(line));
    }
    return ini;
}

std::optional<IniFile> IniFile::load(const QString &fileName, QString *reason)
{
    QFile file(fileName);
    if (!file.exists())
        return IniFile();
    if (!file.open(QIODevice::ReadOnly)) {
        if (reason)
            *reason = file.errorString();
        return std::nullopt;
    }
    return fromBytes(file.readAll());
}

QString WriteErrorMessage(const QString &fileName, const QString &reason)
{
    return QStringLiteral("Unable to write to %1: %2").arg(QDir::toNativeSeparators(fileName), reason);
}

std::optional<std::size_t> IniFile::findSection(const QString &section) const
{
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const Line &line = m_lines[i];
        if (line.kind == Line::Kind::Section && line.name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return std::nullopt;
}

std::size_t IniFile::sectionEnd(std::size_t header) const
{
    std::size_t i = header + 1;
    while (i < m_lines.size() && m_lines[i].kind != Line::Kind::Section)
        ++i;
    return i;
}

std::optional<QString> IniFile::value(const QString &section, const QString &key) const
{
    const auto header = findSection(section);
    if (!header)
        return std::nullopt;
    const std::size_t end = sectionEnd(*header);
    for (std::size_t i = *header + 1; i < end; ++i) {
        const Line &line = m_lines[i];
        if (line.kind == Line::Kind::Entry && line.name.compare(key, Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(line.text.mid(line.text.indexOf('=') + 1)).trimmed();
    }
    return std::nullopt;
}

QByteArray IniFile::newLineEnding() const
{
    for (const Line &line : m_lines) {
        if (!line.ending.isEmpty())
            return line.ending;
    }
    return QByteArrayLiteral("\n");
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    const QByteArray ending = newLineEnding();
    auto header = findSection(section);
    if (!header) {
        if (!m_lines.empty()) {
            if (m_lines.back().ending.isEmpty())
                m_lines.back().ending = ending;
            if (!m_lines.back().text.trimmed().isEmpty())
                m_lines.push_back(Line{{}, ending, Line::Kind::Other, {}});
        }
        m_lines.push_back(Line{'[' + section.toUtf8() + ']', ending, Line::Kind::Section, section});
        header = m_lines.size() - 1;
    }

    const std::size_t end = sectionEnd(*header);
    std::size_t insertAt = *header + 1;
    for (std::size_t i = *header + 1; i < end; ++i) {
        Line &line = m_lines[i];
        if (line.kind != Line::Kind::Entry)
            continue;
        if (line.name.compare(key, Qt::CaseInsensitive) == 0) {
            // Keep the key as spelt and the spacing after "=".
            qsizetype valueStart = line.text.indexOf('=') + 1;
            while (valueStart < line.text.size() && isBlank(line.text[valueStart]))
                ++valueStart;
            line.text = line.text.left(valueStart) + value.toUtf8();
            return;
        }
        insertAt = i + 1;
    }

    Line &before = m_lines[insertAt - 1];
    if (before.ending.isEmpty())
        before.ending = ending;
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                   Line{key.toUtf8() + '=' + value.toUtf8(), ending, Line::Kind::Entry, key});
}

QByteArray IniFile::toBytes() const
{
    QByteArray out = m_bom;
    for (const Line &line : m_lines)
        out += line.text + line.ending;
    return out;
}

bool IniFile::save(const QString &fileName, QString *errorMessage) const
{
    QSaveFile file(fileName);
    const QByteArray bytes = toBytes();
    bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    QString reason = file.errorString();
    if (written) {
        written = file.commit();
        reason = file.errorString();
    } else {
        file.cancelWriting();
    }
    if (!written && errorMessage) {
        *errorMessage = WriteErrorMessage(fileName, reason);
    }
    return written;
}

} // namespace corvale
