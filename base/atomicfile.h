#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Files the system rewrites (counters, dates, group markers, images, templates) must never be
// left torn by a power cut: they are written beside the target under a hidden temporary name
// that no listing matches, synced to disk, then renamed over the target.
namespace AtomicFile {

bool write(const QString &path, const QByteArray &data, QString *error = nullptr);

// Reads a file the system rewrites. A missing, empty or unreadable file gives nothing, so that
// callers fall back to their defaults instead of saving zeros over good data.
std::optional<QByteArray> read(const QString &path);

// Makes a finished rename (or deletion) in a folder survive a power cut.
bool syncFolder(const QString &folderPath);

} // namespace AtomicFile
