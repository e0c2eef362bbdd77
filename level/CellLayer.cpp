#include "level/CellLayer.h"

#include <algorithm>
#include <cstring>

CellLayer::CellLayer(int width, int height)
    : cells(std::make_unique<std::uint8_t[]>(std::size_t(width) * std::size_t(height))),
      columns(width), rows(height) {}

CellLayer CellLayer::ForOverwrite(int width, int height) {
    CellLayer layer;
    layer.cells =
        std::make_unique_for_overwrite<std::uint8_t[]>(std::size_t(width) * std::size_t(height));
    layer.columns = width;
    layer.rows = height;
    return layer;
}

CellLayer::CellLayer(const CellLayer& other) : columns(other.columns), rows(other.rows) {
    if (other.cells) {
        cells = std::make_unique_for_overwrite<std::uint8_t[]>(cellCount());
        std::copy_n(other.cells.get(), cellCount(), cells.get());
    }
}

CellLayer& CellLayer::operator=(const CellLayer& other) {
    if (this != &other) {
        CellLayer copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void CellLayer::Release() {
    cells.reset();
    columns = 0;
    rows = 0;
}

bool CellLayer::operator==(const CellLayer& other) const {
    if (isAllocated() != other.isAllocated() || columns != other.columns || rows != other.rows)
        return false;
    return !isAllocated() || std::memcmp(cells.get(), other.cells.get(), cellCount()) == 0;
}
