// Linked into every program of a ThreadSanitizer build (scripts/sanitize.sh thread), never into
// another build.
//
// ThreadSanitizer sees the synchronisation of instrumented code and of the C library's threads.
// Qt's and OpenCV's libraries are not instrumented: QMutex waits on a futex of its own, and
// cv::parallel_for_ hands its body to TBB's workers and waits for them with TBB's own atomics.
// A value handed between threads under a QMutex, or to and from a parallel loop, would look
// unguarded and each such hand-over like a race. These definitions stand in for those libraries'
// exported functions in the program (calls from the project's code bind to them), call the
// libraries' own, and tell ThreadSanitizer what they did: a lock acquires the lock's address, an
// unlock releases it; a parallel loop's body acquires what the caller did before the loop, and
// the caller acquires what the body did once the loop returns. The inline fast paths of
// QBasicMutex are compare-and-swap operations on the lock's address, which ThreadSanitizer sees
// by itself.
#include <QMutex>
#include <QReadWriteLock>
#include <QWaitCondition>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <opencv2/core/utility.hpp>

extern "C" void __tsan_acquire(void *address);
extern "C" void __tsan_release(void *address);

namespace {

// The library's own definition of the function of that mangled name.
template<typename Function>
Function libraryFunction(const char *name, const char *version = nullptr)
{
    void *function = version ? dlvsym(RTLD_NEXT, name, version) : dlsym(RTLD_NEXT, name);
    if (!function) {
        std::fprintf(stderr, "tsansync: no library defines %s\n", name);
        std::abort();
    }
    return reinterpret_cast<Function>(function);
}

template<typename Function>
Function qtFunction(const char *name)
{
    return libraryFunction<Function>(name, "Qt_5");
}

void acquired(const void *address)
{
    __tsan_acquire(const_cast<void *>(address));
}

void releasing(const void *address)
{
    __tsan_release(const_cast<void *>(address));
}

} // namespace

void QBasicMutex::lockInternal() QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto qt = qtFunction<void (*)(QBasicMutex *)>("_ZN11QBasicMutex12lockInternalEv");
    qt(this);
    acquired(this);
}

bool QBasicMutex::lockInternal(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto qt =
            qtFunction<bool (*)(QBasicMutex *, int)>("_ZN11QBasicMutex12lockInternalEi");
    const bool locked = qt(this, timeout);
    if (locked)
        acquired(this);
    return locked;
}

void QBasicMutex::unlockInternal() noexcept
{
    static const auto qt =
            qtFunction<void (*)(QBasicMutex *)>("_ZN11QBasicMutex14unlockInternalEv");
    releasing(this);
    qt(this);
}

void QMutex::lock() QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto qt = qtFunction<void (*)(QMutex *)>("_ZN6QMutex4lockEv");
    qt(this);
    acquired(this);
}

bool QMutex::tryLock(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto qt = qtFunction<bool (*)(QMutex *, int)>("_ZN6QMutex7tryLockEi");
    const bool locked = qt(this, timeout);
    if (locked)
        acquired(this);
    return locked;
}

void QMutex::unlock() noexcept
{
    static const auto qt = qtFunction<void (*)(QMutex *)>("_ZN6QMutex6unlockEv");
    releasing(this);
    qt(this);
}

// A reader's unlock releases too, so that a writer's later lock comes after the reads.
void QReadWriteLock::lockForRead()
{
    static const auto qt =
            qtFunction<void (*)(QReadWriteLock *)>("_ZN14QReadWriteLock11lockForReadEv");
    qt(this);
    acquired(this);
}

void QReadWriteLock::lockForWrite()
{
    static const auto qt =
            qtFunction<void (*)(QReadWriteLock *)>("_ZN14QReadWriteLock12lockForWriteEv");
    qt(this);
    acquired(this);
}

bool QReadWriteLock::tryLockForRead()
{
    return tryLockForRead(0);
}

bool QReadWriteLock::tryLockForRead(int timeout)
{
    static const auto qt =
            qtFunction<bool (*)(QReadWriteLock *, int)>("_ZN14QReadWriteLock14tryLockForReadEi");
    const bool locked = qt(this, timeout);
    if (locked)
        acquired(this);
    return locked;
}

bool QReadWriteLock::tryLockForWrite()
{
    return tryLockForWrite(0);
}

bool QReadWriteLock::tryLockForWrite(int timeout)
{
    static const auto qt =
            qtFunction<bool (*)(QReadWriteLock *, int)>("_ZN14QReadWriteLock15tryLockForWriteEi");
    const bool locked = qt(this, timeout);
    if (locked)
        acquired(this);
    return locked;
}

void QReadWriteLock::unlock()
{
    static const auto qt = qtFunction<void (*)(QReadWriteLock *)>("_ZN14QReadWriteLock6unlockEv");
    releasing(this);
    qt(this);
}

// A wait unlocks the lock and locks it again inside Qt, where the calls above do not see it.
bool QWaitCondition::wait(QMutex *lockedMutex, QDeadlineTimer deadline)
{
    static const auto qt = qtFunction<bool (*)(QWaitCondition *, QMutex *, QDeadlineTimer)>(
            "_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
    releasing(lockedMutex);
    const bool woken = qt(this, lockedMutex, deadline);
    acquired(lockedMutex);
    return woken;
}

bool QWaitCondition::wait(QMutex *lockedMutex, unsigned long time)
{
    static const auto qt = qtFunction<bool (*)(QWaitCondition *, QMutex *, unsigned long)>(
            "_ZN14QWaitCondition4waitEP6QMutexm");
    releasing(lockedMutex);
    const bool woken = qt(this, lockedMutex, time);
    acquired(lockedMutex);
    return woken;
}

bool QWaitCondition::wait(QReadWriteLock *lockedReadWriteLock, QDeadlineTimer deadline)
{
    static const auto qt = qtFunction<bool (*)(QWaitCondition *, QReadWriteLock *, QDeadlineTimer)>(
            "_ZN14QWaitCondition4waitEP14QReadWriteLock14QDeadlineTimer");
    releasing(lockedReadWriteLock);
    const bool woken = qt(this, lockedReadWriteLock, deadline);
    acquired(lockedReadWriteLock);
    return woken;
}

bool QWaitCondition::wait(QReadWriteLock *lockedReadWriteLock, unsigned long time)
{
    static const auto qt = qtFunction<bool (*)(QWaitCondition *, QReadWriteLock *, unsigned long)>(
            "_ZN14QWaitCondition4waitEP14QReadWriteLockm");
    releasing(lockedReadWriteLock);
    const bool woken = qt(this, lockedReadWriteLock, time);
    acquired(lockedReadWriteLock);
    return woken;
}

namespace {

// What the body's runs did, kept apart from what the caller did before the loop, so that the
// runs on different workers do not seem ordered after one another.
const void *afterRuns(const cv::ParallelLoopBody *body)
{
    return reinterpret_cast<const char *>(body) + 1;
}

// Runs the caller's body on TBB's workers with the hand-over made visible.
class AnnotatedBody : public cv::ParallelLoopBody
{
public:
    explicit AnnotatedBody(const cv::ParallelLoopBody &body) : m_body(body) { }

    void operator()(const cv::Range &range) const override
    {
        acquired(this);
        m_body(range);
        releasing(afterRuns(this));
    }

private:
    const cv::ParallelLoopBody &m_body;
};

} // namespace

void cv::parallel_for_(const cv::Range &range, const cv::ParallelLoopBody &body, double nstripes)
{
    static const auto opencv =
            libraryFunction<void (*)(const cv::Range &, const cv::ParallelLoopBody &, double)>(
                    "_ZN2cv13parallel_for_ERKNS_5RangeERKNS_16ParallelLoopBodyEd");
    const AnnotatedBody annotated(body);
    releasing(&annotated);
    opencv(range, annotated, nstripes);
    acquired(afterRuns(&annotated));
}
