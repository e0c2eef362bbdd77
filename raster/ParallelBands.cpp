#include "raster/ParallelBands.h"

#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <memory>

namespace ParallelBands {

namespace {

// What the threads of one run share. Every helper holds it, so that one
// that starts after the last band was taken still finds it.
struct Progress {
    explicit Progress(int bands) : count(bands) {}

    const int count;
    std::atomic<int> next{0};
    std::atomic<int> finished{0};
    QSemaphore allFinished;
};

// Takes bands until none is left; the thread that finishes the last one
// lets the caller go on.
void TakeBands(Progress& progress, const std::function<void(int)>& work) {
    for (int band = progress.next++; band < progress.count; band = progress.next++) {
        work(band);
        if (++progress.finished == progress.count)
            progress.allFinished.release();
    }
}

} // namespace

void Run(int count, int helpers, const std::function<void(int)>& work) {
    if (count <= 0)
        return;
    const auto progress = std::make_shared<Progress>(count);
    QThreadPool* pool = QThreadPool::globalInstance();
    // A helper that finds no band left returns without touching work.
    for (int i = 0; i < std::min(helpers, count - 1); ++i)
        if (!pool->tryStart([progress, &work] { TakeBands(*progress, work); }))
            break;
    TakeBands(*progress, work);
    progress->allFinished.acquire();
}

} // namespace ParallelBands
