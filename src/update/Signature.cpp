#include "update/Signature.h"

#include <sodium.h>

#include <optional>

namespace corvale {

namespace {

std::optional<QByteArray> fromHex(const QString &text, qsizetype bytes)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() != bytes * 2)
        return std::nullopt;
    for (const QChar c : trimmed) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return std::nullopt;
    }
    return QByteArray::fromHex(trimmed.toLatin1());
}

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

SignatureCheck CheckSignature(const QByteArray &data, const QString &signatureHex, const QString &publicKeyHex)
{
    if (publicKeyHex.trimmed().isEmpty())
        return SignatureCheck::NoKey;
    const std::optional<QByteArray> key = fromHex(publicKeyHex, crypto_sign_PUBLICKEYBYTES);
    if (!key)
        return SignatureCheck::BadKey;
    if (signatureHex.trimmed().isEmpty())
        return SignatureCheck::NoSignature;
    const std::optional<QByteArray> signature = fromHex(signatureHex, crypto_sign_BYTES);
    if (!signature)
        return SignatureCheck::BadSignature;
    if (!sodiumReady())
        return SignatureCheck::Mismatch;
    const int result = crypto_sign_verify_detached(
        reinterpret_cast<const unsigned char *>(signature->constData()),
        reinterpret_cast<const unsigned char *>(data.constData()), static_cast<unsigned long long>(data.size()),
        reinterpret_cast<const unsigned char *>(key->constData()));
    return result == 0 ? SignatureCheck::Verified : SignatureCheck::Mismatch;
}

QString SignatureCheckText(SignatureCheck check)
{
    switch (check) {
    case SignatureCheck::Verified:
        return QStringLiteral("The update is signed by its maker.");
    case SignatureCheck::NoKey:
        return QStringLiteral("This copy of Corvale has no key to check updates with.");
    case SignatureCheck::BadKey:
        return QStringLiteral("This copy of Corvale has a damaged key to check updates with.");
    case SignatureCheck::NoSignature:
        return QStringLiteral("The version information carries no signature for the update.");
    case SignatureCheck::BadSignature:
        return QStringLiteral("The signature in the version information is not readable.");
    case SignatureCheck::Mismatch:
        break;
    }
    return QStringLiteral("The file does not match the maker's signature.");
}

} // namespace corvale
