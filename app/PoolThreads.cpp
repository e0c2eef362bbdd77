#include "app/PoolThreads.h"

#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <memory>

namespace PoolThreads {

namespace {
// A thread that has not started by then never will.
constexpr int kStartTimeoutMs = 5000;
} // namespace

int StartAndKeep() {
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    const int count = std::clamp(pool->maxThreadCount(), 1, kMaxThreads);
    pool->setMaxThreadCount(count);
    // Each task waits until all have started, so that each gets a thread of
    // its own; the threads then wait in the pool without ever expiring.
    // (waitForDone would end them.) Shared, since a task that starts late
    // may outlive this call.
    struct Gate {
        QSemaphore started;
        QSemaphore release;
    };
    const auto gate = std::make_shared<Gate>();
    int asked = 0;
    for (int i = 0; i < count; ++i) {
        if (!pool->tryStart([gate] {
                gate->started.release();
                gate->release.acquire();
            }))
            break;
        ++asked;
    }
    int running = 0;
    while (running < asked && gate->started.tryAcquire(1, kStartTimeoutMs))
        ++running;
    gate->release.release(asked);
    return running;
}

} // namespace PoolThreads
