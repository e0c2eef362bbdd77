#include "bench/BenchLevels.h"
#include "document/BlockStep.h"
#include "level/CellBlock.h"
#include "tools/BlockEdits.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kSide = BenchLevels::kLargeSide;
constexpr double kMiB = 1024.0 * 1024.0;

// A block of both layers whose cells differ from the level's, so that
// nothing about them is uniform.
CellBlock PatternedBlock(int side) {
    CellBlock block(side, side);
    for (std::size_t i = 0; i < block.CellCount(); ++i) {
        block.Tiles()[i] = std::uint8_t(i * 7 % 61);
        block.Elements()[i] = std::uint8_t(i * 5 % 43 + 1);
    }
    return block;
}

// The baseline of the paste: a memcpy of both layers' 4096 x 4096 cells.
void MemcpyLayers(benchmark::State& state) {
    const std::size_t bytes = std::size_t(kSide) * kSide;
    std::vector<std::uint8_t> from(2 * bytes, 3);
    std::vector<std::uint8_t> to(2 * bytes, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), 2 * bytes);
        benchmark::ClobberMemory();
        ++from[0];
    }
}
BENCHMARK(MemcpyLayers)
    ->Name("Baseline/MemcpyLayers4096")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A 4096 x 4096 block of both layers pasted over a whole level and taken
// back, as the paste and its undo make and revert the step: the block's
// cells traded with the level's and traded back. The block is made outside
// the timing, as the clipboard's reading makes it.
void PasteAndUndo(benchmark::State& state) {
    LevelData level = BenchLevels::FullLevel(kSide, kSide);
    const CellBlock source = PatternedBlock(kSide);
    for (auto _ : state) {
        state.PauseTiming();
        CellBlock block = source;
        state.ResumeTiming();
        std::unique_ptr<EditStep> step = BlockEdits::Place(level, std::move(block), 0, 0);
        step->Apply(level);
        step->Revert(level);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(PasteAndUndo)
    ->Name("Edit/PasteAndUndo4096")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Not timings: what a step holds against what it may. The paste's step
// against the old and new cells of both layers ("ratio" at most 1), and
// in MiB beside the history's 64 MiB bound; a uniform rectangle's step
// against the old cells alone.
void StepMemory(benchmark::State& state) {
    LevelData level = BenchLevels::FullLevel(kSide, kSide);
    const double cells = double(kSide) * kSide;
    for (auto _ : state) {
        std::unique_ptr<EditStep> paste = BlockEdits::Place(level, PatternedBlock(kSide), 0, 0);
        paste->Apply(level);
        const double pasteBytes = double(paste->ByteSize());
        paste->Revert(level);
        BlockStep rectangle({0, 0, kSide, kSide}, BlockStep::LayerContent::Uniform(9),
                            std::nullopt);
        rectangle.Apply(level);
        const double rectangleBytes = double(rectangle.ByteSize());
        rectangle.Revert(level);
        state.counters["paste_step_bytes"] = pasteBytes;
        state.counters["paste_old_new_bytes"] = 4 * cells;
        state.counters["rectangle_step_bytes"] = rectangleBytes;
        state.counters["rectangle_old_bytes"] = cells;
    }
}
BENCHMARK(StepMemory)->Name("Memory/Steps4096")->Iterations(1)->Unit(benchmark::kMillisecond);

void PasteStepRatio(benchmark::State& state) {
    LevelData level = BenchLevels::FullLevel(kSide, kSide);
    for (auto _ : state) {
        std::unique_ptr<EditStep> paste = BlockEdits::Place(level, PatternedBlock(kSide), 0, 0);
        paste->Apply(level);
        state.counters["ratio"] = double(paste->ByteSize()) / (4.0 * kSide * kSide);
        state.counters["mib"] = double(paste->ByteSize()) / kMiB;
        paste->Revert(level);
    }
}
BENCHMARK(PasteStepRatio)->Name("Memory/PasteStep4096")->Iterations(1);

void RectangleStepRatio(benchmark::State& state) {
    LevelData level = BenchLevels::FullLevel(kSide, kSide);
    for (auto _ : state) {
        BlockStep rectangle({0, 0, kSide, kSide}, BlockStep::LayerContent::Uniform(9),
                            std::nullopt);
        rectangle.Apply(level);
        state.counters["ratio"] = double(rectangle.ByteSize()) / (double(kSide) * kSide);
        state.counters["mib"] = double(rectangle.ByteSize()) / kMiB;
        rectangle.Revert(level);
    }
}
BENCHMARK(RectangleStepRatio)->Name("Memory/RectangleStep4096")->Iterations(1);

} // namespace
