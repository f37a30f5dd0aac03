"""The benchmark table's ratio: both sides in one unit, and a missing,
failed or unitless side is an error rather than a number."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "scripts"))
import bench_table  # noqa: E402


def row(cpu, unit, **extra):
    r = {"cpu_time": cpu, "time_unit": unit}
    r.update(extra)
    return r


class RatioTest(unittest.TestCase):
    def test_mixed_units_are_converted(self):
        # 68.9 ms per pass against 517 µs per frame: 133 times, not 0.13.
        cases = [
            (row(68.9, "ms"), row(517.0, "us"), 68.9e6 / 517e3),
            (row(68.9, "ms"), row(0.517, "ms"), 68.9 / 0.517),
            (row(24.5, "us"), row(765.0, "us"), 24.5 / 765.0),
            (row(2.0, "s"), row(500.0, "ns"), 2e9 / 500.0),
        ]
        for lib, own, expected in cases:
            value, sides = bench_table.ratio({"lib": lib, "own": own}, "lib", "own")
            self.assertAlmostEqual(value, expected, delta=expected * 1e-9)
            self.assertIn(lib["time_unit"], sides)
            self.assertIn(own["time_unit"], sides)
        _, sides = bench_table.ratio({"lib": row(68.9, "ms"), "own": row(517.0, "us")}, "lib", "own")
        self.assertEqual(sides, "68.9 ms / 517 us")

    def test_a_side_that_cannot_be_compared_is_an_error(self):
        cases = [
            {"own": row(1.0, "ms")},                                     # library side missing
            {"lib": row(1.0, "ms")},                                     # program side missing
            {"lib": row(1.0, "ms"), "own": {"cpu_time": 1.0}},           # no unit
            {"lib": row(1.0, "min"), "own": row(1.0, "ms")},             # unknown unit
            {"lib": row(1.0, "ms"), "own": row(1.0, "ms", error_occurred=True)},
        ]
        for rows in cases:
            with self.assertRaises(bench_table.BenchError, msg=repr(rows)):
                bench_table.ratio(rows, "lib", "own")

    def test_the_fastest_repetition_counts_across_units(self):
        import json
        import tempfile
        data = {"benchmarks": [
            {"name": "a", "run_name": "a", "run_type": "iteration", "cpu_time": 2.0, "time_unit": "ms"},
            {"name": "a", "run_name": "a", "run_type": "iteration", "cpu_time": 1500.0, "time_unit": "us"},
            {"name": "a_mean", "run_name": "a", "run_type": "aggregate", "cpu_time": 0.1, "time_unit": "us"},
        ]}
        with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as f:
            json.dump(data, f)
        try:
            rows = bench_table.load(f.name)
        finally:
            os.unlink(f.name)
        self.assertEqual(rows["a"]["cpu_time"], 1500.0)


if __name__ == "__main__":
    unittest.main()
