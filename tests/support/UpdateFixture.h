#pragma once
// What the reader and wizard tests share: a minisign key pair made here with
// the minisign program, whose public line the reader under test is given,
// and releases signed with it as the maker signs them, served with their
// version page and their .minisig.

#include "HttpFixture.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace corvale::test {

class SigningKey {
public:
    SigningKey()
    {
        run({"-G", "-W", "-p", path("key.pub"), "-s", path("key.sec")});
        QFile pub(path("key.pub"));
        if (!pub.open(QIODevice::ReadOnly))
            qFatal("minisign made no public key");
        pub.readLine();
        m_public = QString::fromLatin1(pub.readLine().trimmed());
    }

    // The RW... line of the .pub file.
    const QString &publicLine() const { return m_public; }
    const QString secretKeyPath() const { return path("key.sec"); }

    // The .minisig of `data` with that trusted comment; `legacy` signs the
    // bytes themselves instead of their prehash.
    QByteArray sign(const QByteArray &data, const QByteArray &comment, bool legacy = false) const
    {
        QFile file(path("release"));
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
            qFatal("can not write the file to sign");
        file.close();
        return signFile(file.fileName(), comment, legacy);
    }

    QByteArray signFile(const QString &fileName, const QByteArray &comment, bool legacy = false) const
    {
        const QString out = path("release.minisig");
        QStringList arguments{"-S", "-s", path("key.sec"), "-m", fileName, "-x", out, "-t",
                              QString::fromUtf8(comment)};
        if (legacy)
            arguments << "-l";
        run(arguments);
        QFile signature(out);
        if (!signature.open(QIODevice::ReadOnly))
            qFatal("minisign made no signature");
        return signature.readAll();
    }

private:
    QString path(const char *name) const { return m_dir.filePath(QLatin1String(name)); }

    static void run(const QStringList &arguments)
    {
        QProcess minisign;
        minisign.start(QStringLiteral("minisign"), arguments);
        if (!minisign.waitForFinished(60000) || minisign.exitStatus() != QProcess::NormalExit
            || minisign.exitCode() != 0)
            qFatal("minisign failed: %s", minisign.readAllStandardError().constData());
    }

    QTemporaryDir m_dir;
    QString m_public;
};

inline QByteArray TrustedComment(const QByteArray &version, const QByteArray &file, qint64 size)
{
    return "version=" + version + " file=" + file + " size=" + QByteArray::number(size);
}

// The update a server offers.
inline QByteArray UpdateFile(qsizetype size = 20000)
{
    QByteArray file = "!<arch>\ndebian-binary   Corvale 1.7.04\n";
    file += QByteArray(size, 'u');
    return file;
}

// A release as the maker publishes it, and what a hostile server may change.
struct Release {
    QByteArray version = "1.7.04";         // on the page
    QByteArray name = "corvale_1.7.04_amd64.deb";
    QByteArray data = UpdateFile();
    QByteArray signedVersion;              // empty: the page's
    QByteArray signedName;                 // empty: the name
    qint64 signedSize = -1;                // -1: the data's
    QByteArray comment;                    // empty: made from the three above
    bool legacy = false;
    QList<std::pair<QByteArray, QByteArray>> more; // further page lines

    QByteArray path() const { return "/dl/" + name; }
    QByteArray trustedComment() const
    {
        if (!comment.isEmpty())
            return comment;
        return TrustedComment(signedVersion.isEmpty() ? version : signedVersion,
                              signedName.isEmpty() ? name : signedName, signedSize < 0 ? data.size() : signedSize);
    }
};

inline QByteArray ReleasePage(const HttpFixture &server, const Release &release)
{
    QList<std::pair<QByteArray, QByteArray>> lines{
        {"name", "Corvale"},
        {"version", release.version},
        {"date", "December 21, 2001"},
        {"url", server.url(release.path()).toLatin1()},
    };
    lines += release.more;
    return VersionPage(lines);
}

// Serves the page at /Corvale/Corvale.htm, the file and its .minisig.
inline void ServeRelease(HttpFixture &server, const SigningKey &key, const Release &release = {})
{
    server.page("/Corvale/Corvale.htm", ReleasePage(server, release));
    server.page(release.path(), release.data);
    server.page(release.path() + ".minisig", key.sign(release.data, release.trustedComment(), release.legacy));
}

} // namespace corvale::test
