#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace corvale::test {

inline bool writeFile(const QString &name, const QByteArray &data)
{
    QFile f(name);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// A file that cannot be read reads as "<unreadable>", so that it never
// compares equal to an empty one.
inline QByteArray readFile(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace corvale::test
