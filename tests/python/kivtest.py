"""What the Python tests share: the module from the build, the source and
build folders, and a scratch working directory per test (kiv.log and result
files go to the working directory)."""
import os
import shutil
import sys
import tempfile
import unittest

BUILD = os.environ.get("KIV_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build"))
SOURCE = os.environ.get("KIV_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(BUILD, "python"))

import kiv  # noqa: E402

DEMO = os.path.join(SOURCE, "demo")
SYNTH = [os.path.join(DEMO, "synthetic", f"synth-00{i}.txt") for i in range(1, 6)]
MANY = os.path.join(DEMO, "many.lrn")
DATA = os.path.join(SOURCE, "tests", "data")
KIV_BATCH = os.path.join(BUILD, "kiv-batch")


class InScratch(unittest.TestCase):
    """Each test runs in a fresh empty working directory."""

    def setUp(self):
        self.old = os.getcwd()
        self.dir = tempfile.mkdtemp(prefix="kiv-python-test-")
        os.chdir(self.dir)

    def tearDown(self):
        os.chdir(self.old)
        shutil.rmtree(self.dir, ignore_errors=True)


def channels_of(path):
    """Data lines of a two-column text file, counted without the program."""
    with open(path) as f:
        return sum(1 for line in f if line.strip() and not line.lstrip().startswith("#"))


def main():
    unittest.main(verbosity=2)
