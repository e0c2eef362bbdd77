#pragma once

#include <cstdint>

// Told of a level's cells as a read fills them in, so that work on them
// can start before the read ends. Called on the reading thread.
class CellReadObserver {
public:
    virtual ~CellReadObserver() = default;

    // Both layers are made, width x height cells column by column (cell
    // (x, y) at x * height + y), none filled in yet. The cells stay where
    // they are until Abandoned, and after a read that succeeds as long as
    // the level it gives.
    virtual void Started(const std::uint8_t* background, const std::uint8_t* foreground, int width,
                         int height) = 0;
    // The first count cells of both layers hold the file's values.
    virtual void Filled(std::uint64_t count) = 0;
    // The read failed after Started and the layers are about to be freed:
    // returns once the observer reads them no more.
    virtual void Abandoned() = 0;
};
