#pragma once

#include <QString>

// Passwords are kept as "pbkdf2-sha256$<iterations>$<salt>$<key>" (base64): a random salt
// per user and a slow derivation, so a copied database does not give the passwords away.
class TPasswordHasher
{
public:
    static QString Hash(const QString &password);
    static bool Verify(const QString &password, const QString &stored);

private:
    static QByteArray Derive(const QByteArray &password, const QByteArray &salt, int iterations);
};
