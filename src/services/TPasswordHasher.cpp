/*
 * Turns a password into a libsodium Argon2id string for storage and checks a login against
 * whichever form is stored. Verify picks the check by the stored prefix: PBKDF2 text is derived
 * again here and compared, Argon2id text goes to libsodium, and other text does not match.
 * NeedsRehash then tells a login whether to store a fresh Hash. The one shared state is the
 * library's start-up, which must come before its password and random calls.
 */
#include "TPasswordHasher.h"

#include "EServiceError.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QStringList>

#include <sodium.h>

namespace {

// OWASP's recommended Argon2id cost: m = 19 MiB, t = 2, p = 1 (libsodium uses one lane).
constexpr unsigned long long kOpsLimit = 2;
constexpr size_t kMemLimit = 19456u * 1024u;
const QLatin1String kPbkdf2Scheme("pbkdf2-sha256");

// A hash of random bytes nobody kept, at the current cost.
const char kDummyHash[] = "$argon2id$v=19$m=19456,t=2,p=1$ZhUo5ZGIADGlkXivGiGc0w$lgG83zVfotxSODrqffZ9e+fQLVYgriJ+/tilCIb/XZE";

void RequireSodium()
{
    // The static runs sodium_init once, even with several threads. It gives 0, or 1 when the
    // library was already set up, so only a negative value fails, and that failure is kept for
    // later calls.
    static const int ready = sodium_init();
    if (ready < 0)
        throw EServiceError(QStringLiteral("密码库无法初始化"));
}

bool VerifyArgon2(const QByteArray &password, const QByteArray &stored)
{
    RequireSodium();
    return crypto_pwhash_str_verify(stored.constData(), password.constData(), static_cast<unsigned long long>(password.size())) == 0;
}

// Compares without stopping at the first difference.
bool SameBytes(const QByteArray &a, const QByteArray &b)
{
    // The sizes are compared first because sodium_memcmp reads the same number of bytes from both.
    return a.size() == b.size() && sodium_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

} // namespace

QString TPasswordHasher::Hash(const QString &password)
{
    RequireSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()), kOpsLimit, kMemLimit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw EServiceError(QStringLiteral("内存不足，无法计算密码摘要"));
    return QString::fromLatin1(out);
}

bool TPasswordHasher::Verify(const QString &password, const QString &stored)
{
    if (stored.startsWith(kPbkdf2Scheme + QLatin1Char('$')))
        return VerifyPbkdf2(password, stored);
    if (!stored.startsWith(QLatin1String("$argon2id$")))
        return false;
    return VerifyArgon2(password.toUtf8(), stored.toLatin1());
}

bool TPasswordHasher::NeedsRehash(const QString &stored)
{
    if (!stored.startsWith(QLatin1String("$argon2id$")))
        return true;
    RequireSodium();
    // libsodium gives 1 for another cost and -1 for a string it cannot read; both ask for a new
    // hash.
    return crypto_pwhash_str_needs_rehash(stored.toLatin1().constData(), kOpsLimit, kMemLimit) != 0;
}

void TPasswordHasher::VerifyDummy(const QString &password)
{
    VerifyArgon2(password.toUtf8(), QByteArray(kDummyHash));
}

bool TPasswordHasher::VerifyPbkdf2(const QString &password, const QString &stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4)
        return false;
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    // The loop count comes from the stored text, so it is bounded before use; 0 would give the
    // same key as 1.
    if (!ok || iterations < 1 || iterations > 10000000)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts.at(2).toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts.at(3).toLatin1());
    return SameBytes(DerivePbkdf2(password.toUtf8(), salt, iterations), expected);
}

QByteArray TPasswordHasher::DerivePbkdf2(const QByteArray &password, const QByteArray &salt, int iterations)
{
    // PBKDF2 with one output block: SHA-256 gives the 32 bytes kept.
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    mac.addData(salt);
    mac.addData(QByteArray::fromHex("00000001"));
    QByteArray u = mac.result();
    QByteArray key = u;
    // The first block is already in u, so 3 iterations make two more rounds here, each hashing the
    // last u and folding it into key by XOR.
    for (int i = 1; i < iterations; ++i) {
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (qsizetype j = 0; j < key.size(); ++j)
            key[j] = char(key.at(j) ^ u.at(j));
    }
    return key;
}

QString TPasswordHasher::Generate()
{
    RequireSodium();
    static const QByteArray alphabet("abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    constexpr int kLength = 12;
    QString password;
    // randombytes_uniform picks each of the 56 characters with equal chance, which the remainder
    // of a random number would not.
    for (int i = 0; i < kLength; ++i)
        password.append(QLatin1Char(alphabet.at(int(randombytes_uniform(uint32_t(alphabet.size()))))));
    return password;
}
