"""Sessions and arrays leave nothing behind: 10,000 sessions created and
dropped keep the process's memory flat, and no object outlives its last
reference."""
import gc
import os
import sys
import weakref

from kivtest import InScratch, SYNTH, kiv, main


def rss_kib():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE") // 1024


class Memory(InScratch):
    def test_ten_thousand_sessions(self):
        def cycle(count):
            for _ in range(count):
                s = kiv.Session()
                s.load(SYNTH[0])
                d = s.spectrum()
                del s, d
        cycle(1000)  # the allocator's pools and kiv.log's first pages settle
        gc.collect()
        before = rss_kib()
        cycle(10000)
        gc.collect()
        after = rss_kib()
        print(f"resident memory: {before} KiB after 1,000 sessions, {after} KiB after 10,000 more "
              f"({after - before:+d} KiB)", file=sys.stderr)
        # A session with a spectrum holds some 100 KiB: a leak of one would
        # show as a gigabyte.
        self.assertLess(after - before, 4096)

    def test_no_references_left(self):
        s = kiv.Session()
        s.load(SYNTH[0])
        d = s.spectrum()
        self.assertEqual(sys.getrefcount(d["counts"]), 2)  # the dict's, and the call's
        alive = weakref.ref(s)
        del s
        self.assertIsNone(alive())  # gone at once: no cycle keeps it
        self.assertEqual(len(d["counts"]), len(d["energy"]))


if __name__ == "__main__":
    main()
