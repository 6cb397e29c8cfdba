#pragma once

#include <QString>

// Passwords are kept as Argon2id hashes in libsodium's "$argon2id$..." form, with OWASP's
// recommended cost (19 MiB, two passes, one lane) and a random salt per hash, so a copied
// database does not give the passwords away. Hashes of the older form
// "pbkdf2-sha256$<iterations>$<salt>$<key>" still verify, for the login that replaces them.
class TPasswordHasher
{
public:
    static QString Hash(const QString &password);
    static bool Verify(const QString &password, const QString &stored);
    // The stored hash is of the older form or of another cost: replace it at this login.
    static bool NeedsRehash(const QString &stored);
    // The work of one verification against a fixed hash, for an unknown operator: the
    // answer takes as long as for a wrong password.
    static void VerifyDummy(const QString &password);
    // A new random password of 12 characters without look-alikes (0/O, 1/l/I), so one read
    // off the screen types right.
    static QString Generate();

private:
    static bool VerifyPbkdf2(const QString &password, const QString &stored);
    static QByteArray DerivePbkdf2(const QByteArray &password, const QByteArray &salt, int iterations);
};
