#include "WorkerThreads.h"

#include <exception>
#include <thread>
#include <vector>

void RunOnThreads(std::size_t count, const std::function<void()>& work) {
    std::vector<std::thread> threads;
    try {
        threads.reserve(count);
        for (std::size_t t = 1; t < count; ++t)
            threads.emplace_back(work);
    } catch (const std::exception&) {
        // No room for another thread: fewer threads, the same result.
    }
    work();
    for (std::thread& thread : threads)
        thread.join();
}
