"""kiv.Session: lines, refusals, windows, arrays and results against what
kiv-batch writes for the same batch."""
import csv
import os
import subprocess

import numpy as np

from kivtest import InScratch, KIV_BATCH, MANY, SYNTH, channels_of, kiv, main


def fitted_session(spectrum=SYNTH[0]):
    s = kiv.Session()
    s.load(spectrum)
    s.run_file(MANY)
    return s


class Results(InScratch):
    def test_peak_areas_equal_kiv_batch_summary(self):
        subprocess.run([KIV_BATCH, "--summary", "batch.csv", MANY, SYNTH[0]], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open("batch.csv") as f:
            table = list(csv.DictReader(f))
        os.mkdir("py")
        os.chdir("py")
        peaks = fitted_session().peaks()
        self.assertEqual(len(peaks), 3)
        self.assertEqual([p["label"] for p in peaks], [r["label"] for r in table])
        # The same evaluation in another process: the same numbers, bit for bit.
        for p, r in zip(peaks, table):
            self.assertEqual(p["area"], float(r["area"]))
            self.assertEqual(p["area_uncertainty"], float(r["area_uncertainty"]))
            self.assertEqual(p["position"], float(r["position"]))

    def test_arrays_have_the_channel_count_and_add_up(self):
        s = fitted_session()
        d = s.spectrum()
        n = channels_of(SYNTH[0])
        for name in ("energy", "counts", "uncertainty", "fitted", "residual"):
            self.assertEqual(d[name].shape, (n,), name)
            self.assertEqual(d[name].dtype, np.float64, name)
        self.assertEqual(d["metadata"]["channels"], n)
        self.assertEqual(d["scale"], "kinetic")
        # The file's first and last energies and counts, read without the program.
        rows = np.loadtxt(SYNTH[0])
        np.testing.assert_allclose(d["energy"], rows[:, 0], rtol=1e-7)
        np.testing.assert_allclose(d["counts"], rows[:, 1], rtol=1e-7)
        # Background and three peaks make the envelope; the residual is what is left.
        self.assertEqual(len(d["components"]), 4)
        total = sum(d["components"].values())
        np.testing.assert_allclose(total, d["fitted"], rtol=1e-5, atol=1e-3 * d["counts"].max())
        np.testing.assert_allclose(d["residual"], d["counts"] - d["fitted"], atol=1e-9)
        # A fit of the truth the spectrum was made from leaves noise only.
        self.assertLess(np.abs(d["residual"]).max(), 6 * d["uncertainty"].max())

    def test_arrays_are_owned_copies(self):
        s = fitted_session()
        d = s.spectrum()
        d["counts"][:] = 0
        self.assertGreater(s.spectrum()["counts"].max(), 0)
        counts = d["fitted"]
        del s, d
        self.assertTrue(counts.flags.owndata)
        self.assertGreater(counts.max(), 0)

    def test_parameters_and_fit(self):
        s = fitted_session()
        params = s.parameters()
        shirley = [p for p in params if p["window"] == 1]
        self.assertTrue(shirley[2]["fixed"])
        self.assertEqual(shirley[2]["uncertainty"], 0.0)
        free = [p for p in params if not p["fixed"] and p["link"] is None]
        fit = s.fit()
        cov = fit["covariance"]
        self.assertEqual(cov.shape, (len(fit["variables"]), len(fit["variables"])))
        self.assertGreater(len(fit["variables"]), 0)
        self.assertLessEqual(len(fit["variables"]), len(free))
        np.testing.assert_allclose(cov, cov.T, rtol=1e-12, atol=0)
        self.assertTrue((np.diag(cov) > 0).all())
        self.assertGreater(fit["chi_square"], 0)

    def test_quantification_of_unassigned_peaks(self):
        q = fitted_session().quantification()
        self.assertEqual(q["elements"], [])
        self.assertIsNotNone(q["problem"])


class Lines(InScratch):
    def test_refused_and_unknown_lines_raise_with_the_message(self):
        cases = [
            # (line, text the program's message holds)
            ("File|Spectrum|Select...|7", "No open spectrum window '7'"),
            ("No|Such|Command", "Unknown command 'No|Such|Command'"),
        ]
        s = kiv.Session()
        for line, message in cases:
            with self.subTest(line=line):
                with self.assertRaises(kiv.BatchError) as caught:
                    s.run(line)
                self.assertIn(message, str(caught.exception))
        # The session goes on after a refusal, and a good line raises nothing.
        s.load(SYNTH[0])
        s.run("Component|Change|New|1")

    def test_a_spectrum_file_that_cannot_be_read(self):
        with open("empty.txt", "w"):
            pass
        s = kiv.Session()
        with self.assertRaises(kiv.BatchError) as caught:
            s.load("empty.txt")
        self.assertIn("empty.txt", str(caught.exception))
        with self.assertRaises(kiv.BatchError):
            s.spectrum()

    def test_lines_are_recorded(self):
        s = kiv.Session()
        s.load(SYNTH[0])
        s.run("Component|Change|New|1")
        with open("kiv.log") as f:
            log = f.read()
        self.assertIn("Component|Change|New|1", log)
        self.assertIn("Component|Change|New|1", s.log)

    def test_select_by_number_and_title(self):
        s = kiv.Session()
        s.load(SYNTH[0])
        s.load(SYNTH[1])
        self.assertEqual(len(s.windows()), 2)
        first = s.windows()[0]
        self.assertIn("synth-002", s.spectrum()["title"])
        s.select(1)
        self.assertEqual(s.spectrum()["title"], first)
        s.select(s.windows()[1])
        self.assertIn("synth-002", s.spectrum()["title"])
        with self.assertRaises(kiv.BatchError):
            s.select(3)
        # A model built after a select goes to the selected window only.
        s.select(1)
        s.run("Component|Change|New|1")
        s.run("Component|Change|Background|Shirley|0x7|0x0")
        self.assertEqual(len(s.spectrum()["components"]), 1)
        s.select(2)
        self.assertEqual(s.spectrum()["components"], {})

    def test_sessions_are_independent(self):
        a, b = kiv.Session(), kiv.Session()
        a.load(SYNTH[0])
        b.load(SYNTH[1])
        a.run("Component|Change|New|1")
        self.assertEqual(len(a.windows()), 1)
        self.assertIn("synth-001", a.spectrum()["title"])
        self.assertIn("synth-002", b.spectrum()["title"])


if __name__ == "__main__":
    main()
