#pragma once

#include <functional>

// Work cut into bands that share nothing they write, done by the calling
// thread and by idle threads of the global thread pool side by side, each
// band by whichever thread takes it first. Only threads the pool can
// start at once are asked, and the caller takes bands too, so the work
// never waits for a thread that is not there; the pool keeps its threads
// between runs.
namespace ParallelBands {

// Calls work(band) once for every band from 0 to count - 1, on this
// thread and on at most helpers pool threads, and returns when all those
// calls have returned. work must not throw.
void Run(int count, int helpers, const std::function<void(int)>& work);

} // namespace ParallelBands
