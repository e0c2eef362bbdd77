#!/usr/bin/env python3
"""The side-by-side table of several runs: a goal counts as met only when
every run's median meets it, and a missing row is pending, never met."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

BENCH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench")
sys.path.insert(0, BENCH)
from ratio_table import ROWS  # noqa: E402

OPEN, MAZE, REFERENCE = ROWS[0][0], ROWS[1][0], next(r[0] for r in ROWS if r[4] is None)


def row(name, ratio, low, high, goal, spread=False):
    return {"name": name, "ratio": ratio, "min": low, "max": high, "goal": goal,
            "rounds": 5, "spread": spread, "skipped": None}


class RunsTable(unittest.TestCase):
    def table(self, *runs):
        with tempfile.TemporaryDirectory() as folder:
            paths = []
            for index, run in enumerate(runs):
                path = os.path.join(folder, f"run{index}.json")
                with open(path, "w", encoding="utf-8") as handle:
                    json.dump(run, handle)
                paths.append(path)
            output = subprocess.run([sys.executable, os.path.join(BENCH, "runs_table.py"), *paths],
                                    check=True, capture_output=True, text=True).stdout
        return {cells[0]: cells for cells in
                ([c.strip() for c in line.strip("|").split("|")] for line in output.splitlines()[2:])}

    def test_every_run_must_meet_the_goal(self):
        first = [row(OPEN, 2.0, 1.5, 2.5, 8), row(MAZE, 29.0, 20.0, 31.0, 30)]
        second = [row(OPEN, 3.0, 2.5, 9.0, 8, spread=True), row(MAZE, 31.0, 25.0, 33.0, 30)]
        table = self.table(first, second)
        self.assertEqual(table[OPEN][2:], ["2.000", "3.000", "1.500", "9.000", "<= 8", "yes", "wide"])
        self.assertEqual(table[MAZE][2:], ["29.0", "31.0", "20.0", "33.0", "<= 30", "no", ""])

    def test_missing_and_report_rows(self):
        first = [row(OPEN, 2.0, 1.5, 2.5, 8), row(REFERENCE, 20.0, 15.0, 25.0, None)]
        second = [row(REFERENCE, 21.0, 16.0, 22.0, None)]
        table = self.table(first, second)
        self.assertEqual(table[OPEN][2:4] + table[OPEN][-2:-1], ["2.000", "pending", "pending"])
        self.assertEqual(table[REFERENCE][-2], "report")
        self.assertEqual(table[MAZE][-2], "pending")


if __name__ == "__main__":
    unittest.main()
