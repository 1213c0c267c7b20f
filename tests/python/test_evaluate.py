"""kiv.evaluate: kiv-batch --jobs from Python, rows instead of files."""
import csv
import os
import subprocess
import warnings

from kivtest import DATA, InScratch, KIV_BATCH, MANY, SYNTH, kiv, main


class Evaluate(InScratch):
    def test_one_row_per_peak_per_spectrum_and_no_files(self):
        rows = kiv.evaluate(MANY, SYNTH[:3], jobs=2)
        self.assertEqual(len(rows), 9)
        for k, path in enumerate(SYNTH[:3]):
            mine = rows[3 * k:3 * k + 3]
            self.assertEqual({r["file"] for r in mine}, {os.path.realpath(path)})
            self.assertEqual(len({r["label"] for r in mine}), 3)
            for r in mine:
                self.assertIsInstance(r["area"], float)
                self.assertIsInstance(r["dataset"], int)
        self.assertEqual(os.listdir("."), [])

    def test_rows_equal_kiv_batch_summary(self):
        subprocess.run([KIV_BATCH, "--jobs", "2", MANY] + SYNTH[:2], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open("summary.csv") as f:
            table = list(csv.DictReader(f))
        rows = kiv.evaluate(MANY, SYNTH[:2], jobs=1, summary="again.csv", keep="jobs")
        self.assertEqual(len(rows), len(table))
        for r, t in zip(rows, table):
            self.assertEqual(r["label"], t["label"])
            self.assertEqual(r["area"], float(t["area"]))
            self.assertEqual(r["chi_square"], float(t["chi_square"]))
        # Asked for: the table and the folders.
        with open("again.csv") as f:
            self.assertEqual(list(csv.DictReader(f)), table)
        self.assertTrue(os.path.isdir("jobs"))

    def test_model_as_lines_and_regions(self):
        lines = [l for l in open(MANY).read().splitlines() if not l.startswith(("Spectrum|Save", "Spectrum|Export"))]
        rows = kiv.evaluate(lines, [SYNTH[0]])
        self.assertEqual(len(rows), 3)
        vms = os.path.join(DATA, "vamas", "0-150W.vms")
        model = ["Component|Change|New|1", "Component|Change|Peak|Gauss|0x0|0x0", "Spectrum|Evaluate|Fit"]
        rows = kiv.evaluate(model, [vms], regions=["o 1S", "C 1s"])
        self.assertEqual([r["region"] for r in rows], ["O 1s", "C 1s"])

    def test_a_failed_spectrum_warns_and_the_others_count(self):
        with open("broken.txt", "w") as f:
            f.write("not a spectrum\n")
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            rows = kiv.evaluate(MANY, [SYNTH[0], "broken.txt"])
        self.assertEqual(len(rows), 3)
        self.assertEqual(len(caught), 1)
        self.assertIs(caught[0].category, RuntimeWarning)
        self.assertIn("broken.txt", str(caught[0].message))
        self.assertIn("Could not open spectrum file", str(caught[0].message))

    def test_wrong_calls(self):
        for kwargs in ({"jobs": 0}, {"timeout": -1}):
            with self.subTest(**kwargs), self.assertRaises(ValueError):
                kiv.evaluate(MANY, SYNTH[:1], **kwargs)
        with self.assertRaises(ValueError):
            kiv.evaluate("no-such.lrn", SYNTH[:1])
        self.assertEqual(kiv.evaluate(MANY, []), [])


if __name__ == "__main__":
    main()
