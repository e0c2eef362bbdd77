#pragma once

// Qt's image code splits large conversions over the global thread pool and
// waits for the parts. A pool thread that cannot be started (no address
// space left once a large level is in memory) leaves that wait hanging for
// ever, with the window black. So the editor starts a few pool threads at
// once, while there is room, and keeps them for its whole run: later parts
// wait for one of them instead of for a thread that may never start.
namespace PoolThreads {

// The most threads kept; conversions of a window's size need no more.
inline constexpr int kMaxThreads = 4;

// Starts and keeps the global pool's threads without waiting for them to
// run; returns how many tasks the pool took, one thread each.
int StartAndKeep();

} // namespace PoolThreads
