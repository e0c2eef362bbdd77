#include "bench/FirstFrame.h"
#include "bench/LoadPeakMemory.h"
#include "bench/ValidatePeakMemory.h"

#include <benchmark/benchmark.h>

#include <string_view>

#ifdef TESSEL_BENCH_GUI
#include <QApplication>
#endif

int main(int argc, char** argv) {
    // The child modes, started by the benchmarks themselves.
    if (argc == 3 && std::string_view(argv[1]) == LoadPeakMemory::kProbeOption)
        return LoadPeakMemory::RunProbe(argv[2]);
    if (argc == 3 && std::string_view(argv[1]) == ValidatePeakMemory::kProbeOption)
        return ValidatePeakMemory::RunProbe(argv[2]);
#ifdef TESSEL_BENCH_GUI
    if (argc == 3 && std::string_view(argv[1]) == FirstFrame::kOption)
        return FirstFrame::RunChild(argv[2]);

    // Painting is measured on the offscreen platform unless the caller picks
    // another one.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#endif

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
