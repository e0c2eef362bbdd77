#pragma once

#include <cstddef>
#include <functional>

// Runs work on up to count threads at once, this one among them, and returns
// once every one has finished. Where no more threads can be started it goes
// on with those it has: work shares itself out, so fewer threads give the
// same result.
void RunOnThreads(std::size_t count, const std::function<void()>& work);
