#include "app/PoolThreads.h"

#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <memory>

namespace PoolThreads {

int StartAndKeep() {
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    const int count = std::clamp(pool->maxThreadCount(), 1, kMaxThreads);
    pool->setMaxThreadCount(count);
    // Each task holds its thread until all are handed out: a pool with no
    // idle thread makes a new one for every task it is given, so each task
    // gets a thread of its own, made (its stack reserved) before tryStart
    // returns. The caller need not wait for them to run; once released they
    // wait in the pool without ever expiring. (waitForDone would end them.)
    // Shared, since a task that starts late may outlive this call.
    const auto release = std::make_shared<QSemaphore>();
    int started = 0;
    for (int i = 0; i < count; ++i) {
        if (!pool->tryStart([release] { release->acquire(); }))
            break;
        ++started;
    }
    release->release(started);
    return started;
}

} // namespace PoolThreads
