#include "Tesselc.h"
#include "level/AtomicFile.h"

#include <iostream>

int main(int argc, char** argv) {
    AtomicFile::IgnoreFileSizeSignal();
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return Tesselc::Run(arguments, std::cout, std::cerr);
}
