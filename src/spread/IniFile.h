#pragma once
// A small INI document that reads what other writers produce and, when it is
// saved, gives back every byte it was not asked to change. QSettings does not
// fit: it sorts keys, splits values at commas into lists and escapes texts, so
// a value with a decimal comma or a hand-kept file would not survive a save.
//
// Lines are kept as raw bytes; only section and key names are decoded (UTF-8)
// to be compared, case-insensitively. A section or key that occurs twice is
// taken at its first occurrence, for reading and writing alike.

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace corvale {

class IniFile {
public:
    // Parses a document; a byte-order mark, CR LF or LF line ends, comments
    // (";" or "#"), blank lines and lines of no known form are all kept.
    static IniFile fromBytes(const QByteArray &data);

    // Reads a file; a missing file gives an empty document, one that exists
    // but cannot be read gives nothing and, if asked, the reason.
    static std::optional<IniFile> load(const QString &fileName, QString *reason = nullptr);

    // The value after the first "=" of the key's line, with the spaces round
    // it removed and otherwise unchanged; nothing when section or key is absent.
    std::optional<QString> value(const QString &section, const QString &key) const;

    // Replaces the value of an existing key in place (its name as spelt in the
    // file) or adds "key=value" after the section's last entry; adds the
    // section at the end when it is absent.
    void setValue(const QString &section, const QString &key, const QString &value);

    QByteArray toBytes() const;

    // Writes the document through a temporary file that replaces the old one
    // only when everything was written, so a crash or a full disk never leaves
    // half a file. On failure returns false and, if asked, a message naming
    // the file and the reason.
    bool save(const QString &fileName, QString *errorMessage = nullptr) const;

private:
    struct Line {
        enum class Kind { Other, Section, Entry };
        QByteArray text;   // without its line end
        QByteArray ending; // "\r\n", "\n", "\r" or empty for a last line without one
        Kind kind = Kind::Other;
        QString name;      // section or key name, trimmed
    };

    // Index of the section's header line, if present.
    std::optional<std::size_t> findSection(const QString &section) const;
    // One past the last line of the section whose header is at index header.
    std::size_t sectionEnd(std::size_t header) const;
    QByteArray newLineEnding() const;

    QByteArray m_bom;
    std::vector<Line> m_lines;
};

// "Unable to write to <file>: <reason>"
QString WriteErrorMessage(const QString &fileName, const QString &reason);

} // namespace corvale
