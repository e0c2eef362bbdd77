/*
 * Copies, compares and frees cell layers, keeping an unallocated layer distinct from an allocated
 * one that holds no cells.
 */
#include "level/CellLayer.h"

#include <algorithm>
#include <cstring>

CellLayer::CellLayer(int width, int height)
    : cells(std::size_t(width) * std::size_t(height)), columns(width), rows(height) {}

CellLayer::CellLayer(const CellLayer& other) : columns(other.columns), rows(other.rows) {
    if (other.isAllocated()) {
        cells = PageBlock(cellCount());
        std::copy_n(other.data(), cellCount(), cells.data());
    }
}

CellLayer& CellLayer::operator=(const CellLayer& other) {
    if (this != &other) {
        // The copy is complete before this layer changes, so a failed allocation leaves the old
        // cells in place.
        CellLayer copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void CellLayer::Release() {
    cells.Release();
    columns = 0;
    rows = 0;
}

bool CellLayer::operator==(const CellLayer& other) const {
    if (isAllocated() != other.isAllocated() || columns != other.columns || rows != other.rows)
        return false;
    // The sizes match by now, so one count covers both blocks.
    return !isAllocated() || std::memcmp(data(), other.data(), cellCount()) == 0;
}
