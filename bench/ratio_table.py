#!/usr/bin/env python3
"""Turns Google Benchmark JSON output into the table of goal ratios.

Each row divides the median of one benchmark by the median of its baseline
from the same run. A row whose benchmarks are missing from the output is
"pending": the piece it measures has not been built in yet.
"""
import argparse
import json
import statistics
import sys

# (row name, benchmark, baseline benchmark, baseline name, goal or None).
# A benchmark given as "name#counter" is read from that counter, not timed;
# such a row has no baseline benchmark. Medians are taken over every file
# given, so repetitions run in separate processes count together.
MEMSET = "memset of the same bytes"
ROWS = [
    ("Flood fill, 4096 x 4096 open region", "FloodFill/Open/side:4096",
     "Baseline/MemsetLayer/side:4096", MEMSET, 8),
    ("Flood fill, 4096 x 4096 serpentine maze", "FloodFill/Maze4096",
     "Baseline/MemsetLayer/side:4096", MEMSET, 30),
    ("Flood fill, the maze with corridors across the columns", "FloodFill/MazeAcross4096",
     "Baseline/MemsetLayer/side:4096", MEMSET, 25),
    ("Flood fill, 4096 x 4096 ragged region (30% walls)", "FloodFill/Ragged4096",
     "Baseline/MemsetLayer/side:4096", MEMSET, 60),
    ("Flood fill, 16384 x 16384 open region", "FloodFill/Open/side:16384",
     "Baseline/MemsetLayer/side:16384", MEMSET, 4),
    ("Load of a 4096 x 4096 level into fresh memory", "LevelFile/LoadFresh/side:4096",
     "Baseline/ReadFileAligned/side:4096", "aligned 512 KiB reads into a touched buffer", 3),
    ("Load of a 16384 x 16384 level into fresh memory", "LevelFile/LoadFresh/side:16384",
     "Baseline/ReadFileAligned/side:16384", "aligned 512 KiB reads into a touched buffer", 3),
    ("Reading the 16384 x 16384 file into a fresh buffer (reference)",
     "Reference/ReadFileFresh/side:16384",
     "Baseline/ReadFileAligned/side:16384", "aligned 512 KiB reads into a touched buffer", None),
    ("Save of a 4096 x 4096 level", "LevelFile/Save4096",
     "Baseline/WriteFile4096", "writing the same bytes: temporary file, fsync, rename", 1.5),
    ("Repaint 1920 x 1080, zoom 1, grid on", "View/Repaint1920x1080/zoom:1",
     "Baseline/FillRect1920x1080", "one fillRect of the same image", 6),
    ("Repaint 1920 x 1080, zoom 2, grid on", "View/Repaint1920x1080/zoom:2",
     "Baseline/FillRect1920x1080", "one fillRect of the same image", 3),
    ("Repaint 1920 x 1080, zoom 3, grid on", "View/Repaint1920x1080/zoom:3",
     "Baseline/FillRect1920x1080", "one fillRect of the same image", 3),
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
    ("tesselc validate of 1,000 small levels, -j 1", "Tesselc/Validate1000OneJob",
     "Baseline/ReadLevels1000", "reading the same files", None),
    ("Validate 4096 x 4096, every cell invalid, into valid.log", "Check/ValidateInvalid4096",
     "Baseline/WriteReport4096", "writing the same report bytes through the atomic file", 1.5),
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
     "LevelFile/LoadFresh/side:4096", "loading the level into fresh memory", 3),
    ("tesselc render --size 1024 of a 16384 x 16384 level", "Tesselc/RenderSize1024/side:16384",
     "LevelFile/LoadFresh/side:16384", "loading the level into fresh memory", None),
    ("tesselc render --size 1024 of 4096 x 4096 against Tiled", "Tesselc/RenderSize1024/side:4096",
     "Peer/TmxRasterizerSize1024", "tmxrasterizer --size 1024 of the same map", 0.1),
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


def collect(paths):
    """Per run name, the list of repetition values: times in seconds and counters."""
    times, counters = {}, {}
    for path in paths:
        with open(path, encoding="utf-8") as handle:
            data = json.load(handle)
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
            seconds = entry["real_time"] * UNIT_SECONDS[entry.get("time_unit", "ns")]
            times.setdefault(name, []).append(seconds)
            for key, value in entry.items():
                if key in ("ratio", "mib") or key.endswith("_bytes"):
                    counters.setdefault(name + "#" + key, []).append(value)
    return times, counters


def median(values):
    return statistics.median(values) if values else None


def rows(times, counters):
    result = []
    for name, bench, baseline, baseline_name, goal in ROWS:
        if "#" in bench:
            ratio = median(counters.get(bench, []))
        else:
            ours, base = median(times.get(bench, [])), median(times.get(baseline, []))
            ratio = ours / base if ours is not None and base else None
        skipped = next((SKIPPED[b] for b in (bench, baseline) if b in SKIPPED), None)
        result.append({"name": name, "baseline": baseline_name, "ratio": ratio, "goal": goal,
                       "skipped": skipped if ratio is None else None})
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
    header = ["benchmark", "baseline", "ratio", "goal", "met"]
    lines = [header]
    for row in table:
        lines.append([
            row["name"],
            row["baseline"],
            format_ratio(row["ratio"]),
            "report" if row["goal"] is None else f"<= {row['goal']:g}",
            verdict(row),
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
        json.dump([{key: row[key] for key in ("name", "ratio", "goal")} for row in table],
                  sys.stdout, indent=2)
        print()
    else:
        print_table(table, args.footnote)


if __name__ == "__main__":
    main()
