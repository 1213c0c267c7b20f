#!/usr/bin/env python3
"""Writes casaxps_report_table.txt: a CasaXPS-style report table ("rows of
tables") of three regions of ../vamas/assigned.vms, derived because no real
report table under a usable licence was found.

Energies and counts are those of the VAMAS blocks as xylib's xyconv reads
them (blocks 2, 5 and 6: C 1s, Mo 3d, W 4f of the first sample). The
component rows (name, position, FWHM, area, line shape) are the CASA comp
lines of each block's comment. The component, background and envelope
columns are stand-ins computed here (Gaussians of the component's area,
FWHM and position; a straight background between the end counts): this
program does not read them, so only their layout matters.

Usage: derive_report_table.py  (needs xyconv, package libxy-bin)
"""
import math
import os
import re
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "..", "vamas", "assigned.vms")
BLOCKS = [2, 5, 6]


def xyconv_blocks(path):
    with tempfile.TemporaryDirectory() as d:
        out = os.path.join(d, "out.xy")
        subprocess.run(["xyconv", "-t", "vamas", path, out], check=True)
        text = open(out).read()
    blocks = []
    for chunk in text.split("### block #")[1:]:
        lines = chunk.splitlines()
        name = lines[0].split(" ", 1)[1]
        meta = {}
        rows = []
        for l in lines[1:]:
            if l.startswith("# ") and ": " in l:
                k, v = l[2:].split(": ", 1)
                meta[k] = v
            elif l and not l.startswith("#"):
                rows.append([float(x) for x in l.split()])
        blocks.append((name, meta, rows))
    return blocks


def casa_comps(raw, name, sample, start):
    """The CASA comp lines of the block that starts after position start."""
    at = raw.index("\r\n" + name + "\r\n" + sample + "\r\n", start)
    end = raw.find("\r\n" + sample + "\r\n", at + len(name) + len(sample) + 4)
    comps = re.findall(r"CASA comp \(\*(.*?)\*\) \(\*(.*?)\*\) Area (\S+) .*? MFWHM (\S+) .*? Position (\S+)",
                       raw[at:end if end > 0 else len(raw)])
    return comps, at + 1


def e(v):
    """Windows printf style: three exponent digits."""
    m, x = ("%e" % v).split("e")
    return "%se%s%03d" % (m, x[0], abs(int(x)))


def main():
    raw = open(SOURCE, "rb").read().decode("latin1")
    blocks = xyconv_blocks(SOURCE)
    out = []
    start = 0
    for k in BLOCKS:
        name, meta, rows = blocks[k]
        sample = meta["sample identifier"]
        comps, start = casa_comps(raw, name, sample, start)
        hv = float(meta["source energy"])
        time = float(meta["signal collection time"])
        names = [c[0] for c in comps]
        out.append("Cycle %d:%s:%s" % (k, sample, name))
        out.append("\tCharacteristic Energy eV\t%s\tAcquisition Time s\t%s" % (e(hv), e(time)))
        out.append("\t".join(["Name", ""] + names))
        out.append("\t".join(["Position", ""] + ["%.2f" % (hv - float(c[4])) for c in comps]))
        out.append("\t".join(["FWHM", ""] + ["%.4f" % float(c[3]) for c in comps]))
        out.append("\t".join(["Area", ""] + ["%.2f" % float(c[2]) for c in comps]))
        out.append("\t".join(["Lineshape", ""] + [c[1] for c in comps]))
        labels = ["K.E.", "Counts"] + names + ["Background", "Envelope", "", "B.E.", "CPS"] + names + ["Background", "Envelope"]
        out.append("\t".join(labels))
        first, last = rows[0][1], rows[-1][1]
        for i, r in enumerate(rows):
            ke, counts = r[0], r[1]
            bg = first + (last - first) * i / max(1, len(rows) - 1)
            peaks = []
            for c in comps:
                area, fwhm, pos = float(c[2]), float(c[3]), float(c[4])
                s = fwhm / (2 * math.sqrt(2 * math.log(2)))
                peaks.append(bg + area * time / (s * math.sqrt(2 * math.pi)) * math.exp(-0.5 * ((ke - pos) / s) ** 2))
            env = bg + sum(p - bg for p in peaks)
            cols = [ke, counts] + peaks + [bg, env]
            cps = [counts / time] + [p / time for p in peaks] + [bg / time, env / time]
            out.append("\t".join([e(v) for v in cols] + ["", e(hv - ke)] + [e(v) for v in cps]))
    with open(os.path.join(HERE, "casaxps_report_table.txt"), "w", newline="") as f:
        f.write("\r\n".join(out) + "\r\n")


if __name__ == "__main__":
    main()
