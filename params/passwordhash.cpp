/*
 * Makes and checks the stored form of passwords. protect() derives a 32-byte key with
 * PBKDF2-HMAC-SHA256 over 20000 iterations and a 16-byte random salt, then joins scheme,
 * iterations, salt and hash with '$'. matches() parses such a value, derives again with that
 * value's own salt and iteration count and compares in constant time, so values written with
 * another count still verify. A value that does not parse is treated as clear text.
 */
#include "params/passwordhash.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>
#include <QtEndian>

namespace PasswordHash {

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kIterations = 20000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
constexpr auto kBase64 = QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals;

struct StoredForm
{
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

// Accepts exactly four '$'-separated parts: the scheme, a positive whole iteration count, a
// non-empty salt and a hash of exactly 32 bytes.
bool parse(const QString &stored, StoredForm *form)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts.at(0) != kScheme)
        return false;
    bool ok = false;
    form->iterations = parts.at(1).toInt(&ok);
    form->salt = QByteArray::fromBase64(parts.at(2).toLatin1(), kBase64);
    form->hash = QByteArray::fromBase64(parts.at(3).toLatin1(), kBase64);
    return ok && form->iterations > 0 && !form->salt.isEmpty() && form->hash.size() == kHashBytes;
}

// Compares without stopping at the first difference, so the time taken tells nothing.
bool equalInConstantTime(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    char difference = 0;
    for (int i = 0; i < a.size(); ++i)
        difference |= a.at(i) ^ b.at(i);
    return difference == 0;
}

} // namespace

QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations,
                        int length)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    QByteArray derived;
    // Each output block is one HMAC chain whose index is appended big-endian from 1; SHA-256 gives
    // 32 bytes per block, so the 32-byte hash needs one block, and left() trims any longer result.
    for (quint32 block = 1; derived.size() < length; ++block) {
        char blockIndex[4];
        qToBigEndian(block, blockIndex);
        mac.reset();
        mac.addData(salt);
        mac.addData(blockIndex, sizeof blockIndex);
        QByteArray u = mac.result();
        QByteArray t = u;
        // XORs U2 to Uc into T = U1, each U being the HMAC of the previous one; with one iteration
        // T is U1.
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (int k = 0; k < t.size(); ++k)
                t[k] = static_cast<char>(t.at(k) ^ u.at(k));
        }
        derived += t;
    }
    return derived.left(length);
}

QString protect(const QString &password)
{
    // Sixteen bytes are filled as four quint32 values from the system generator, so a password
    // protected twice gets different stored forms.
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()),
                                          kSaltBytes / sizeof(quint32));
    const QByteArray hash = pbkdf2Sha256(password.toUtf8(), salt, kIterations, kHashBytes);
    return QStringLiteral("%1$%2$%3$%4")
            .arg(kScheme)
            .arg(kIterations)
            .arg(QString::fromLatin1(salt.toBase64(kBase64)),
                 QString::fromLatin1(hash.toBase64(kBase64)));
}

bool isProtected(const QString &stored)
{
    StoredForm form;
    return parse(stored, &form);
}

bool matches(const QString &stored, const QString &entered)
{
    StoredForm form;
    if (!parse(stored, &form)) {
        // A damaged stored form must not turn into a clear text that its own text unlocks.
        return !stored.startsWith(kScheme + QLatin1Char('$')) && stored == entered;
    }
    const QByteArray hash =
            pbkdf2Sha256(entered.toUtf8(), form.salt, form.iterations, form.hash.size());
    return equalInConstantTime(hash, form.hash);
}

} // namespace PasswordHash
