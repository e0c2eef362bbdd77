// tessel_bench_load LEVEL: reads a level file into fresh memory as tesselc
// does and exits, 0 when it was read. The render rows' baseline: a fresh
// process that only reads the level, started and timed as the render is.
#include "level/LevelFile.h"

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    const LevelFile::ReadResult level = LevelFile::Read(argv[1]);
    return level ? 0 : 1;
}
