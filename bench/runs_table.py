#!/usr/bin/env python3
"""Puts several runs of the suite side by side, one column of medians a run.

Each input is what `scripts/bench --json` printed for one whole run. A goal
is met when every run's median meets it; the smallest and the largest round
of all the runs stand beside the medians, and "wide" marks a row whose
spread in some run exceeded a third of that run's median.

    bench/runs_table.py run1.json run2.json run3.json
"""
import argparse
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ratio_table import ROWS, format_ratio  # noqa: E402

BASELINES = {name: baseline_name for name, _bench, _base, baseline_name, _goal in ROWS}


def load(path):
    with open(path, encoding="utf-8") as handle:
        return {row["name"]: row for row in json.load(handle)}


def met(goal, medians):
    if any(median is None for median in medians):
        return "pending"
    if goal is None:
        return "report"
    return "yes" if all(median <= goal for median in medians) else "no"


def table_lines(runs):
    header = ["benchmark", "baseline"] + [f"run {i + 1}" for i in range(len(runs))] + \
        ["min", "max", "goal", "met", "spread"]
    lines = [header]
    for name, *_rest in ROWS:
        found = [run.get(name) for run in runs]
        medians = [row["ratio"] if row else None for row in found]
        lows = [row["min"] for row in found if row and row["min"] is not None]
        highs = [row["max"] for row in found if row and row["max"] is not None]
        goal = next((row["goal"] for row in found if row), None)
        lines.append([name, BASELINES[name]] + [format_ratio(m) for m in medians] + [
            format_ratio(min(lows)) if lows else "",
            format_ratio(max(highs)) if highs else "",
            "report" if goal is None else f"<= {goal:g}",
            met(goal, medians),
            "wide" if any(row and row["spread"] for row in found) else "",
        ])
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("runs", nargs="+", help="JSON printed by scripts/bench --json")
    args = parser.parse_args()
    lines = table_lines([load(path) for path in args.runs])
    widths = [max(len(line[i]) for line in lines) for i in range(len(lines[0]))]
    for index, line in enumerate(lines):
        print("| " + " | ".join(cell.ljust(widths[i]) for i, cell in enumerate(line)) + " |")
        if index == 0:
            print("|" + "|".join("-" * (w + 2) for w in widths) + "|")


if __name__ == "__main__":
    main()
