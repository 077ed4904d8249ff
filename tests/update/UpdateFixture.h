#pragma once
// What the reader and wizard tests share: a key pair made here, whose public
// half the reader under test is given, and version pages signed with it.

#include "HttpFixture.h"

#include <QByteArray>
#include <QString>

#include <sodium.h>

namespace corvale::test {

class SigningKey {
public:
    SigningKey()
    {
        if (sodium_init() < 0)
            qFatal("libsodium does not start");
        crypto_sign_keypair(m_public, m_secret);
    }

    QString publicHex() const { return hex(m_public, sizeof m_public); }

    QByteArray sign(const QByteArray &data) const
    {
        unsigned char signature[crypto_sign_BYTES];
        crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char *>(data.constData()),
                             static_cast<unsigned long long>(data.size()), m_secret);
        return hex(signature, sizeof signature).toLatin1();
    }

private:
    static QString hex(const unsigned char *bytes, std::size_t size)
    {
        return QString::fromLatin1(
            QByteArray(reinterpret_cast<const char *>(bytes), static_cast<qsizetype>(size)).toHex());
    }

    unsigned char m_public[crypto_sign_PUBLICKEYBYTES];
    unsigned char m_secret[crypto_sign_SECRETKEYBYTES];
};

// The update a server offers, and a page naming it with its signature.
inline QByteArray UpdateFile()
{
    QByteArray file = "#!/bin/sh\necho Corvale 1.7.04\n";
    file += QByteArray(20000, 'u');
    return file;
}

inline QByteArray SignedPage(const HttpFixture &server, const SigningKey &key, const QByteArray &version = "1.7.04",
                             const QList<std::pair<QByteArray, QByteArray>> &more = {})
{
    QList<std::pair<QByteArray, QByteArray>> lines{
        {"name", "Corvale"},
        {"version", version},
        {"date", "December 21, 2001"},
        {"url", server.url("/dl/Corvale.exe").toLatin1()},
        {"signature", key.sign(UpdateFile())},
    };
    lines += more;
    return VersionPage(lines);
}

} // namespace corvale::test
