#include "records/cyclecounters.h"

#include "base/atomicfile.h"
#include "base/clock.h"
#include "base/messagecatalogue.h"
#include "records/operationrecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <algorithm>
#include <limits>

namespace {

enum class FileState { Absent, Damaged, Usable };

bool isWholeNumber(const QByteArray &word)
{
    const int digits = word.startsWith('-') || word.startsWith('+') ? 1 : 0;
    return word.size() > digits && std::all_of(word.begin() + digits, word.end(), [](char c) {
               return c >= '0' && c <= '9';
           });
}

// Reads a counter file into its words. Nothing there, or only white space, is absent (a file
// that was never written); a file that cannot be read or is not exactly the counters is damaged.
FileState readWords(const QString &path, QList<QByteArray> *words)
{
    if (!QFileInfo::exists(path))
        return FileState::Absent;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileState::Damaged;
    const QByteArray text = file.readAll().simplified();
    if (file.error() != QFileDevice::NoError)
        return FileState::Damaged;
    if (text.isEmpty())
        return FileState::Absent;
    *words = text.split(' ');
    if (words->size() != CycleCounters::kValueCount
        || !std::all_of(words->cbegin(), words->cend(), isWholeNumber))
        return FileState::Damaged;
    return FileState::Usable;
}

// Moves a damaged file out of the way of the next save, under a name no earlier damaged file
// has. When it cannot be moved it stays where it is, and so does the path returned.
QString keepAside(const QString &path)
{
    const QString stamp = Clock::now().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString kept = QStringLiteral("%1.damaged-%2").arg(path, stamp);
    for (int n = 2; QFileInfo(kept).exists() || QFileInfo(kept).isSymLink(); ++n)
        kept = QStringLiteral("%1.damaged-%2-%3").arg(path, stamp).arg(n);
    if (!QDir().rename(path, kept)) {
        qWarning("%s is damaged and could not be renamed to %s", qPrintable(path),
                 qPrintable(kept));
        return path;
    }
    AtomicFile::syncFolder(QFileInfo(path).absolutePath());
    return kept;
}

// A counter from the file, or 0 when the number is not from 0 to limit.
int counterValue(const QByteArray &word, qint64 limit, int position)
{
    bool ok = false;
    const qint64 value = word.toLongLong(&ok);
    if (ok && value >= 0 && value <= limit)
        return static_cast<int>(value);
    qWarning("%s: counter %d (%s) is not a count from 0 to %lld and starts at 0",
             qPrintable(CycleCounters::fileName()), position + 1, word.constData(), limit);
    return 0;
}

} // namespace

CycleCounters &CycleCounters::instance()
{
    static CycleCounters counters;
    return counters;
}

void CycleCounters::take(const QList<QByteArray> &words)
{
    for (int camera = 0; camera < kCameraPositions; ++camera) {
        cycles[camera] = counterValue(words.at(2 * camera), kCameraCountLimit, 2 * camera);
        ngCycles[camera] =
                counterValue(words.at(2 * camera + 1), kCameraCountLimit, 2 * camera + 1);
    }
    constexpr qint64 totalLimit = std::numeric_limits<int>::max();
    totalCycles = counterValue(words.at(kValueCount - 2), totalLimit, kValueCount - 2);
    totalNgCycles = counterValue(words.at(kValueCount - 1), totalLimit, kValueCount - 1);
}

CycleCounters::LoadOutcome CycleCounters::CountRead()
{
    *this = CycleCounters();
    QList<QByteArray> words;
    const FileState state = readWords(fileName(), &words);
    if (state == FileState::Usable) {
        take(words);
        return m_loadOutcome = LoadOutcome::Loaded;
    }
    if (state == FileState::Damaged)
        m_keptAside = keepAside(fileName());

    if (readWords(goodCopyName(), &words) == FileState::Usable) {
        take(words);
        qWarning("%s %s; the counters go on from %s", qPrintable(fileName()),
                 state == FileState::Damaged ? "is damaged" : "is missing",
                 qPrintable(goodCopyName()));
        // Written back now, so that the next start finds the file as it should be.
        CountWrite();
        return m_loadOutcome = LoadOutcome::RestoredFromCopy;
    }
    if (state == FileState::Absent)
        return m_loadOutcome = LoadOutcome::Missing;
    qWarning("%s is damaged and there is no good copy; the counters start at 0",
             qPrintable(fileName()));
    return m_loadOutcome = LoadOutcome::Damaged;
}

QString CycleCounters::loadNotice() const
{
    switch (m_loadOutcome) {
    case LoadOutcome::Loaded:
    case LoadOutcome::Missing:
        return {};
    case LoadOutcome::RestoredFromCopy:
        if (m_keptAside.isEmpty())
            return QObject::tr("计数文件缺失，已从最后一次保存的备份恢复计数。");
        return QObject::tr("计数文件损坏，已从最后一次保存的备份恢复计数。损坏的文件已保留为 %1。")
                .arg(m_keptAside);
    case LoadOutcome::Damaged:
        return QObject::tr("计数文件损坏且没有备份，计数从 0 开始。损坏的文件已保留为 %1。")
                .arg(m_keptAside);
    }
    return {};
}

QByteArray CycleCounters::fileText() const
{
    QByteArray text;
    const auto append = [&text](int value) {
        text += QByteArray::number(value) + ' ';
    };
    for (int camera = 0; camera < kCameraPositions; ++camera) {
        append(cycles[camera]);
        append(ngCycles[camera]);
    }
    append(totalCycles);
    append(totalNgCycles);
    return text;
}

bool CycleCounters::CountWrite() const
{
    // The file first, then its copy: each is replaced whole, so a power cut leaves the file
    // either as before or as new, and the copy as the last save or the one before.
    const QByteArray text = fileText();
    QString error;
    if (!AtomicFile::write(fileName(), text, &error)) {
        qWarning("Counters not saved: %s", qPrintable(error));
        return false;
    }
    if (!AtomicFile::write(goodCopyName(), text, &error))
        qWarning("Copy of the counters not saved: %s", qPrintable(error));
    return true;
}

bool CycleCounters::clearCounters(const QString &by)
{
    *this = CycleCounters();
    OperationRecord::instance().InsertRecord(text(Msg::CountCleared) + by);
    return CountWrite();
}
