#pragma once

#include <QByteArray>
#include <QString>

// Passwords are kept only as salted PBKDF2-HMAC-SHA256 hashes, in a text form short enough for
// the 99-character password row: "pbkdf2-sha256$<iterations>$<salt>$<hash>" (base64 parts).
namespace PasswordHash {

// PBKDF2 with HMAC-SHA256 as the pseudo-random function; length is the derived key's size.
QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations,
                        int length);

// The stored form of a password, with a fresh random salt.
QString protect(const QString &password);

// True for a value in the stored form; anything else is a clear text from an old database.
bool isProtected(const QString &stored);

// Whether an entered password matches a stored value. A clear-text value (old databases) is
// compared as it is until the next save replaces it by its stored form.
bool matches(const QString &stored, const QString &entered);

} // namespace PasswordHash
