#pragma once
// Whether a downloaded update comes from the maker: an Ed25519 signature of
// the whole file, published on the version page as 128 hex digits, checked
// against the maker's public key (64 hex digits) built into the program.

#include <QByteArray>
#include <QString>

namespace corvale {

enum class SignatureCheck {
    Verified,
    NoKey,          // this copy of the program has no key to check with
    BadKey,         // the built-in key is not 64 hex digits
    NoSignature,    // the page named no signature
    BadSignature,   // the page's signature is not 128 hex digits
    Mismatch,       // the file is not the one the key's owner signed
};

SignatureCheck CheckSignature(const QByteArray &data, const QString &signatureHex, const QString &publicKeyHex);

// A sentence for the user saying why a file did not verify.
QString SignatureCheckText(SignatureCheck check);

} // namespace corvale
