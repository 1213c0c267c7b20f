"""kiv.read: every region of a file as arrays and metadata."""
import os

import numpy as np

from kivtest import DATA, InScratch, SYNTH, channels_of, kiv, main


class Read(InScratch):
    def test_columns(self):
        regions = kiv.read(SYNTH[0])
        self.assertEqual(len(regions), 1)
        r = regions[0]
        rows = np.loadtxt(SYNTH[0])
        self.assertEqual(r["counts"].shape, (channels_of(SYNTH[0]),))
        np.testing.assert_allclose(r["energy"], rows[:, 0], rtol=1e-7)
        np.testing.assert_allclose(r["counts"], rows[:, 1], rtol=1e-7)
        self.assertEqual(r["scale"], "kinetic")
        self.assertNotIn("fitted", r)

    def test_every_region_of_a_vamas_file(self):
        regions = kiv.read(os.path.join(DATA, "vamas", "0-150W.vms"))
        self.assertEqual([r["metadata"]["region"] for r in regions], ["wide", "Ni 2p", "O 1s", "C 1s", "W 4f"])
        for r in regions:
            m = r["metadata"]
            self.assertEqual(r["counts"].shape, (m["points"],))
            self.assertEqual(r["energy"].shape, (m["points"],))
            # Energies are stored in single precision: the mean step, not each one.
            mean_step = abs(r["energy"][-1] - r["energy"][0]) / (m["points"] - 1)
            self.assertAlmostEqual(mean_step, abs(m["step"]), delta=1e-5 * abs(r["energy"][0]))

    def test_unreadable_files(self):
        with open("garbage.txt", "wb") as f:
            f.write(b"\x00\x01garbage\xff" * 10)
        for path in ("missing.vms", "garbage.txt"):
            with self.subTest(path=path), self.assertRaises(kiv.ReadError) as caught:
                kiv.read(path)
            self.assertIsInstance(caught.exception, OSError)
            self.assertTrue(str(caught.exception))


if __name__ == "__main__":
    main()
