#!/usr/bin/env python3
"""Turns Google Benchmark JSON output into the table of goal ratios.

Every round of the suite runs each benchmark in a process of its own. A
row's ratio in a round is its benchmark's time over its baseline's time
from the same round; the table shows the median of the rounds' ratios,
which the goal is judged on, with the smallest and the largest beside it.
A row whose spread (largest minus smallest) exceeds a third of its median
is flagged. A row whose benchmarks are missing from the output is
"pending": the piece it measures has not been built in yet.
"""
import argparse
import json
import re
import statistics
import sys

# (row name, benchmark, baseline benchmark, baseline name, goal or None).
# A benchmark given as "name#counter" is read from that counter, not timed;
# such a row has no baseline benchmark unless its baseline is a counter too. A benchmark ending in "*" stands for
# every benchmark whose name starts with what precedes it (the seeds of one
# row), their times in a round taken together by their median.
MEMSET = "memset of the same bytes"
FRESH_READ = "512 KiB reads into two fresh blocks allocated and faulted in as the layers are"
ROWS = [
    ("Flood fill, 4096 x 4096 open region", "FloodFill/Open/side:4096",
     "Baseline/MemsetLayer/side:4096", MEMSET, 8),
    ("Flood fill, 4096 x 4096 serpentine maze", "FloodFill/Maze4096",
     "Baseline/MemsetLayer/side:4096", MEMSET, 30),
    ("Flood fill, the maze with corridors across the columns", "FloodFill/MazeAcross4096",
     "Baseline/MemsetLayer/side:4096", MEMSET, 20),
    ("Flood fill, 4096 x 4096 ragged region (30% walls)", "FloodFill/Ragged4096",
     "Baseline/MemsetLayer/side:4096", MEMSET, 60),
] + [
    # The fill in the largest region of 4096 x 4096 cells with walls at
    # random, three seeds a density.
    (f"Fill, {percent}% walls", f"FloodFill/Walls/percent:{percent}/*",
     "Baseline/MemsetLayer/side:4096", MEMSET, 60)
    for percent in range(10, 51, 2)
] + [
    ("Flood fill, 16384 x 16384 open region", "FloodFill/Open/side:16384",
     "Baseline/MemsetLayer/side:16384", MEMSET, 4),
    ("Load of a 4096 x 4096 level into fresh memory", "LevelFile/LoadFresh/side:4096",
     "Baseline/ReadFileFreshLayers/side:4096", FRESH_READ, 3),
    ("Load of a 16384 x 16384 level into fresh memory", "LevelFile/LoadFresh/side:16384",
     "Baseline/ReadFileFreshLayers/side:16384", FRESH_READ, 3),
    ("Reading the 16384 x 16384 file into a fresh buffer (reference)",
     "Reference/ReadFileFresh/side:16384",
     "Baseline/ReadFileAligned/side:16384", "aligned 512 KiB reads into a touched buffer", None),
    ("Save of a 4096 x 4096 level", "LevelFile/Save4096",
     "Baseline/WriteFile4096", "writing the same bytes: temporary file, fsync, rename", 1.5),
    ("Recovery snapshot of a 4096 x 4096 level (user-interface thread)",
     "Recovery/Snapshot4096", "Baseline/MemcpyLevel4096", "a memcpy of its cells", 1),
    ("The first recovery snapshot, into fresh memory", "Recovery/FirstSnapshot4096",
     "Baseline/MemcpyLevel4096", "a memcpy of its cells", None),
    ("Repaint 1920 x 1080, zoom 1, grid on", "View/Repaint1920x1080/zoom:1",
     "Baseline/FillRect1920x1080", "one fillRect of the same image", 6),
    ("Repaint 1920 x 1080, zoom 2, grid on", "View/Repaint1920x1080/zoom:2",
     "Baseline/FillRect1920x1080", "one fillRect of the same image", 2.5),
    ("Repaint 1920 x 1080, zoom 3, grid on", "View/Repaint1920x1080/zoom:3",
     "Baseline/FillRect1920x1080", "one fillRect of the same image", 2.5),
    ("Repaint 1920 x 1080, zoom 4, grid on", "View/Repaint1920x1080/zoom:4",
     "Baseline/FillRect1920x1080", "one fillRect of the same image", 3),
    ("Repaint 1920 x 1080, zoom 1, a rectangle's preview and the dashed frame",
     "View/RepaintWithPreview1920x1080/floating:0",
     "View/Repaint1920x1080/zoom:1", "the same repaint without them", 1.5),
    ("Repaint 1920 x 1080, zoom 1, a pasted block floating over every cell",
     "View/RepaintWithPreview1920x1080/floating:1",
     "View/Repaint1920x1080/zoom:1", "the same repaint without it", 1.5),
    ("Repaint 1920 x 1080, zoom 1, flushed to the window (Xvfb)", "Flush/Repaint1920x1080",
     "Flush/FillRect1920x1080", "one fillRect of the same window, flushed", None),
    ("Repaint of a 4096 x 4096 level", "View/RepaintVisible/level:4096",
     "View/RepaintVisible/level:32", "the same view of a 32 x 32 level", 1.1),
    ("One painted cell plus repaint, 4096 x 4096", "View/PaintCell/level:4096",
     "View/PaintCell/level:32", "the same on a 32 x 32 level", 1.1),
    ("Validate and export, 32 x 32, 15 scripts of 50 lines", "Check/ValidateExport32",
     "Baseline/ReadLevelFile32", "reading its level file", None),
    ("tesselc validate of 1,000 small levels", "Tesselc/Validate1000",
     "Baseline/ReadLevels1000", "reading the same files", 1.5),
    ("tesselc export -d of 1,000 small levels", "Tesselc/ExportFolder/levels:1000",
     "Baseline/WriteSourcesAtomically/levels:1000",
     "writing the same sources atomically (write, fsync, rename), as many threads", 1.5),
    ("tesselc export -d of 10,000 small levels", "Tesselc/ExportFolder/levels:10000",
     "Baseline/WriteSourcesAtomically/levels:10000",
     "writing the same sources atomically (write, fsync, rename), as many threads", 1.5),
    ("Processor time of export -d, 10,000 levels over 1,000", "Tesselc/ExportFolder/levels:10000#cpu",
     "Tesselc/ExportFolder/levels:1000#cpu", "the same for 1,000 levels", 12),
    ("tesselc info of a 4096 x 4096 level", "Tesselc/Info4096", "Baseline/LoadForInfo4096",
     "loading the same level", 3),
    ("tesselc validate of 1,000 small levels, -j 1", "Tesselc/Validate1000OneJob",
     "Baseline/ReadLevels1000", "reading the same files", None),
    ("Validate 4096 x 4096, every cell invalid, into valid.log", "Check/ValidateInvalid4096",
     "Baseline/WriteReport4096", "writing the same report bytes through the atomic file", 1.5),
    ("tesselc validate of that level, its error lines into a file",
     "Tesselc/InvalidReport4096/into:file", "Baseline/DdReport4096/into:file",
     "dd of the same bytes into a file", 1.5),
    ("tesselc validate of that level, its error lines into a pipe",
     "Tesselc/InvalidReport4096/into:pipe", "Baseline/DdReport4096/into:pipe",
     "dd of the same bytes into a pipe", 1.5),
    ("Peak memory of that validation above the loaded level", "Memory/ValidatePeak4096#mib",
     None, "MiB (the figure itself)", 16),
    ("Peak memory after loading 4096 x 4096", "Memory/LoadPeak4096#ratio",
     None, "its 2 x 4096 x 4096 cell bytes", 1.5),
    ("A uniform 4096 x 4096 rectangle step made and undone", "Edit/RectangleFillAndUndo4096",
     "Baseline/MemsetLayer/side:4096", MEMSET, 4),
    ("A 4096 x 4096 block of both layers pasted and undone", "Edit/PasteAndUndo4096",
     "Baseline/MemcpyLayers4096", "memcpy of the same cells", 4),
    ("The paste's step against the old and new cells it changed",
     "Memory/PasteStep4096#ratio", None, "old + new cells of both layers", 1.01),
    ("The paste's step in MiB (the history's bound is 64)", "Memory/PasteStep4096#mib",
     None, "MiB (the figure itself)", 64),
    ("A uniform 4096 x 4096 rectangle's step against the old cells",
     "Memory/RectangleStep4096#ratio", None, "the old cells alone", 1.01),
    ("Undo history after 40 whole-layer fills of 4096 x 4096", "Memory/HistoryFills4096#mib",
     None, "MiB (the figure itself)", 64),
    ("tesselc render --size 1024 of a 4096 x 4096 level", "Tesselc/RenderSize1024/side:4096",
     "Baseline/LoadProcess/side:4096", "a fresh process reading the level", 3),
    ("tesselc render --size 1024 of a 16384 x 16384 level", "Tesselc/RenderSize1024/side:16384",
     "Baseline/LoadProcess/side:16384", "a fresh process reading the level", None),
    ("tesselc render --size 1024 of 4096 x 4096 against Tiled", "Tesselc/RenderSize1024/side:4096",
     "Peer/TmxRasterizerSize1024", "tmxrasterizer --size 1024 of the same map (one run)", 0.1),
    ("Overview palette: one cell edited on 4096 x 4096, redrawn", "Overview/EditRedraw/cells:1",
     "Overview/WholeDrawing4096", "drawing the whole overview anew", 0.01),
    ("Overview palette: 1024 x 1024 cells edited (1/16 of the level)",
     "Overview/EditRedraw/cells:1024",
     "Overview/WholeDrawing4096", "drawing the whole overview anew", 0.25),
    ("Editor start to first painted frame (Xvfb)", "Startup/Editor",
     "Startup/BareMainWindow", "a bare QMainWindow to first frame", 1.5),
]

# Benchmarks that skipped themselves, with their reason (a peer program
# that is not installed, say).
SKIPPED = {}

UNIT_SECONDS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
# Files named PREFIX-ROUND-INDEX.json hold one benchmark of one round.
ROUND_FILE = re.compile(r"-(\d+)-\d+\.json$")


def collect(paths):
    """Per run name, per round, the list of values: times in seconds and counters."""
    times, counters = {}, {}
    for path in paths:
        with open(path, encoding="utf-8") as handle:
            data = json.load(handle)
        named_round = ROUND_FILE.search(path)
        for entry in data.get("benchmarks", []):
            if entry.get("error_occurred"):
                SKIPPED.setdefault(entry["run_name"].split("/real_time")[0].split("/manual_time")[0],
                                   entry.get("error_message", ""))
                continue
            if entry.get("run_type") != "iteration":
                continue
            name = entry["run_name"]
            for suffix in ("/real_time", "/manual_time"):
                if name.endswith(suffix):
                    name = name[: -len(suffix)]
            name = name.split("/iterations:")[0]
            # Repetitions inside one file (the start-up group) are its rounds.
            if named_round:
                round_key = int(named_round.group(1))
            else:
                round_key = 1 + int(entry.get("repetition_index", 0))
            seconds = entry["real_time"] * UNIT_SECONDS[entry.get("time_unit", "ns")]
            times.setdefault(name, {}).setdefault(round_key, []).append(seconds)
            for key, value in entry.items():
                if key in ("ratio", "mib", "cpu") or key.endswith("_bytes"):
                    counters.setdefault(name + "#" + key, {}).setdefault(round_key, []).append(value)
    return times, counters


def by_round(values, bench):
    """Per round, the median of the values of bench (or of its pattern)."""
    if bench.endswith("*"):
        pooled = {}
        for name, rounds in values.items():
            if name.startswith(bench[:-1]):
                for round_key, found in rounds.items():
                    pooled.setdefault(round_key, []).extend(found)
        rounds = pooled
    else:
        rounds = values.get(bench, {})
    return {key: statistics.median(found) for key, found in rounds.items() if found}


def rows(times, counters):
    result = []
    for name, bench, baseline, baseline_name, goal in ROWS:
        if "#" in bench and baseline and "#" in baseline:
            ours, base = by_round(counters, bench), by_round(counters, baseline)
            ratios = [ours[key] / base[key] for key in ours if base.get(key)]
        elif "#" in bench:
            ratios = list(by_round(counters, bench).values())
        else:
            ours, base = by_round(times, bench), by_round(times, baseline)
            ratios = [ours[key] / base[key] for key in ours if base.get(key)]
        row = {"name": name, "baseline": baseline_name, "goal": goal, "rounds": len(ratios),
               "ratio": None, "min": None, "max": None, "spread": False, "skipped": None}
        if ratios:
            row["ratio"] = statistics.median(ratios)
            row["min"], row["max"] = min(ratios), max(ratios)
            row["spread"] = row["max"] - row["min"] > row["ratio"] / 3
        else:
            row["skipped"] = next((SKIPPED[b] for b in (bench, baseline) if b in SKIPPED), None)
        result.append(row)
    return result


def verdict(row):
    if row["ratio"] is None:
        return f"skipped: {row['skipped']}" if row.get("skipped") else "pending"
    if row["goal"] is None:
        return "report"
    return "yes" if row["ratio"] <= row["goal"] else "no"


def format_ratio(ratio):
    # Three decimals near the goals, so that a printed value never looks met
    # when it is not.
    if ratio is None:
        return "pending"
    return f"{ratio:.3f}" if ratio < 10 else f"{ratio:.1f}"


def print_table(table, footnote):
    header = ["benchmark", "baseline", "median", "min", "max", "goal", "met", "spread"]
    lines = [header]
    for row in table:
        lines.append([
            row["name"],
            row["baseline"],
            format_ratio(row["ratio"]),
            format_ratio(row["min"]) if row["min"] is not None else "",
            format_ratio(row["max"]) if row["max"] is not None else "",
            "report" if row["goal"] is None else f"<= {row['goal']:g}",
            verdict(row),
            "wide" if row["spread"] else "",
        ])
    widths = [max(len(line[i]) for line in lines) for i in range(len(header))]
    for index, line in enumerate(lines):
        print("| " + " | ".join(cell.ljust(widths[i]) for i, cell in enumerate(line)) + " |")
        if index == 0:
            print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    if footnote:
        print()
        print(footnote)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("outputs", nargs="+", help="JSON files written by tessel_bench")
    parser.add_argument("--json", action="store_true", help="print the rows as JSON")
    parser.add_argument("--footnote", default="", help="a line printed under the table")
    args = parser.parse_args()

    table = rows(*collect(args.outputs))
    if args.json:
        keys = ("name", "ratio", "min", "max", "goal", "rounds", "spread", "skipped")
        json.dump([{key: row[key] for key in keys} for row in table], sys.stdout, indent=2)
        print()
    else:
        print_table(table, args.footnote)


if __name__ == "__main__":
    main()
