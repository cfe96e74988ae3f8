#include "records/cyclecounters.h"

#include "base/atomicfile.h"
#include "base/messagecatalogue.h"
#include "records/operationrecord.h"

#include <QList>
#include <limits>

namespace {

// A counter from the file, or 0 when the text is not a number from 0 to limit.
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

void CycleCounters::CountRead()
{
    *this = CycleCounters();
    const std::optional<QByteArray> stored = AtomicFile::read(fileName());
    if (!stored)
        return;
    const QList<QByteArray> words = stored->simplified().split(' ');
    if (words.size() < kValueCount)
        qWarning("%s holds %d of %d counters; the rest start at 0", qPrintable(fileName()),
                 int(words.size()), kValueCount);
    const auto word = [&words](int position) {
        return position < words.size() ? words.at(position) : QByteArray("0");
    };
    for (int camera = 0; camera < kCameraPositions; ++camera) {
        cycles[camera] = counterValue(word(2 * camera), kCameraCountLimit, 2 * camera);
        ngCycles[camera] = counterValue(word(2 * camera + 1), kCameraCountLimit, 2 * camera + 1);
    }
    constexpr qint64 totalLimit = std::numeric_limits<int>::max();
    totalCycles = counterValue(word(kValueCount - 2), totalLimit, kValueCount - 2);
    totalNgCycles = counterValue(word(kValueCount - 1), totalLimit, kValueCount - 1);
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
    QString error;
    if (AtomicFile::write(fileName(), fileText(), &error))
        return true;
    qWarning("Counters not saved: %s", qPrintable(error));
    return false;
}

bool CycleCounters::clearCounters()
{
    *this = CycleCounters();
    OperationRecord::instance().InsertRecord(text(Msg::CountCleared));
    return CountWrite();
}
