#!/usr/bin/python3
"""Five real spectra fitted by our Levenberg-Marquardt, by fityk (cfityk:
mpfit, which keeps the parameters within their domains, and its plain
Levenberg-Marquardt, which ignores them) and by scipy.optimize.least_squares
(trust region reflective) from the same start, with the same model (a linear
background and Gauss or Voigt peaks in the program's own parameters), the
same data, the same weights (the program's uncertainties) and the same
bounds: the limits the program sets from its estimates (a peak's position
within a window, widths and intensities within their limits, the
background's offset and slope too). Prints the weighted sums of squared
residuals.

bench_fit_real loads each spectrum through our readers, makes the start
from the program's own estimates, fits it, and writes the data, the start
with its limits, and its result (see bench/fit_real.cpp). Every column but
fityk's is the WSSR computed here, in double precision and without
cut-offs, of the parameters each fitter ended with (fityk's are its own
report, computed the same way); "ours (own)" is the chi-square of our fit
times the channels, on our own model, whose peaks end below the count
resolution; "walk/1000" is ours (exact WSSR) when the walks end at a
thousandth of that resolution, the model the peers fit. "ours-best %" compares ours with the better of the bounded
peers (fityk mpfit, scipy); "fityk LM" does not keep the bounds and stands
only for reference. "at limit" counts our values that ended on a limit.

    bench/fit_real_vs_peers.py [BUILD_DIR] [TESTDATA_DIR] [--open-limits]
        (Debian's python3, for python3-scipy; defaults: build,
        /work/shared/testdata; --open-limits: the wide limits of
        bench_fit_real --open-limits instead of the estimates')

Needs cfityk (Debian fityk) and python3-scipy; tools/install-deps installs
them when missing.
"""
import os
import re
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
args = [a for a in sys.argv[1:] if not a.startswith("--")]
open_limits = "--open-limits" in sys.argv[1:]
build = args[0] if len(args) > 0 else "build"
testdata = args[1] if len(args) > 1 else "/work/shared/testdata"
subprocess.run([os.path.join(here, "..", "tools", "install-deps"), "fityk", "python3-scipy"], check=True)

import numpy as np  # noqa: E402
from scipy.optimize import least_squares  # noqa: E402
from scipy.special import wofz  # noqa: E402

# name, file, spectrum index, kind, peak windows (energies on the peaks' scale)
CASES = [
    ("C 1s (PHI, csv)", "hidecode221b__LG4X/C1s_sample.csv", 0, "gauss",
     "283.4:285.2,285.6:287.0,288.0:289.6"),
    ("O 1s (Scienta, vms)", "csm-xps__minespex/vamas.vms", 0, "gauss", "531.0:532.0,532.2:533.6"),
    ("Au 4f doublet (Kratos, KE)", "wojdyr__xylib/mjr9_59c.vms", 6, "voigt",
     "1397.8:1399.8,1401.5:1403.5"),
    ("W 4f (Kratos, KE)", "hidecode221b__LG4X/0-150W.vms", 4, "voigt",
     "1446.6:1448.0,1450.1:1451.3,1452.4:1453.5"),
    ("PEG C 1s (Scienta, vms)", "cheminfo__vamas/polyethyleneglycol.vms", 1, "voigt",
     "285.8:287.0,284.6:285.4"),
]


S = np.sqrt(np.log(2))


def read_model(path):
    """[(kind, values, lows, highs, area)] from start.txt / ours.txt."""
    model = []
    for line in open(path):
        f = line.split()
        if not f:
            continue
        triples = [float(v) for v in f[1:1 + 3 * ((len(f) - 1) // 3)]]
        area = f[0] == "voigt" and f[-1] == "1"
        model.append((f[0], triples[0::3], triples[1::3], triples[2::3], area))
    return model


def evaluate(model, p, x):
    y = np.zeros_like(x)
    k = 0
    for kind, values, _, _, area in model:
        q = p[k:k + len(values)]
        k += len(values)
        if kind == "linear":
            y += q[0] + q[1] * x
        elif kind == "gauss":
            c, h, w = q
            y += h * np.exp(-np.log(2) * (2 * (x - c) / w) ** 2)
        else:
            c, i, wl, wg = q
            g, s = wg / (2 * S), S * wl / wg
            centre = wofz(1j * s).real
            h = i * centre / (g * np.sqrt(np.pi)) if area else i
            y += h * wofz((x - c) / g + 1j * s).real / centre
    return y


def flat(model, part=1):
    return np.array([v for m in model for v in m[part]])


def wssr(model, p, x, y, sigma):
    return float(np.sum(((y - evaluate(model, p, x)) / sigma) ** 2))


def fityk(directory, model, method):
    """fityk's own WSSR at the end of its fit (double precision, no cut-offs)."""
    script = os.path.join(directory, "peers.fit")
    with open(script, "w") as out:
        out.write("set max_wssr_evaluations = 100000\n")
        out.write("@0 < '%s':1:2:3:\n" % os.path.join(directory, "data.dat"))
        k = 0
        for kind, values, lows, highs, area in model:
            names = []
            for v, lo, hi in zip(values, lows, highs):
                if lo >= hi:
                    out.write("$p%d = %.12g\n" % (k, v))
                else:
                    out.write("$p%d = ~%.12g [%.12g:%.12g]\n" % (k, v, lo, hi))
                names.append("$p%d" % k)
                k += 1
            if kind == "linear":
                out.write("F += Linear(a0=%s, a1=%s)\n" % tuple(names))
            elif kind == "gauss":
                out.write("F += Gaussian(height=%s, center=%s, hwhm=%s/2)\n" % (names[1], names[0], names[2]))
            else:
                c, i, wl, wg = names
                out.write("F += %s(%s=%s, center=%s, gwidth=%s/%.15g, shape=%.15g*%s/%s)\n" % (
                    "VoigtA" if area else "Voigt", "area" if area else "height", i, c, wg, 2 * S, S, wl, wg))
        out.write("set fitting_method = %s\nfit\nfit\ninfo fit\n" % method)
    text = subprocess.run(["cfityk", "-n", "-I", "-q", script], capture_output=True, text=True).stdout
    found = re.findall(r"^WSSR=([-0-9.eE+]+)", text, re.M)
    return float(found[-1]) if found else float("nan")


def scipy_fit(model, x, y, sigma):
    p0, lower, upper = flat(model, 1), flat(model, 2), flat(model, 3)
    free = lower < upper
    p = p0.copy()

    def residuals(q):
        p[free] = q
        return (y - evaluate(model, p, x)) / sigma

    q0 = np.clip(p0[free], lower[free], upper[free])
    r = least_squares(residuals, q0, bounds=(lower[free], upper[free]),
                      method="trf", x_scale="jac", ftol=1e-15, xtol=1e-15, gtol=1e-15, max_nfev=20000)
    p[free] = r.x
    return p


def main():
    exe = os.path.join(build, "bench_fit_real")
    if not os.access(exe, os.X_OK):
        sys.exit("missing %s (build the bench_fit_real target)" % exe)
    print("%-28s %6s %12s %12s %12s %12s %11s %8s %12s %11s %12s" % (
        "spectrum", "params", "ours (own)", "ours", "fityk mpfit", "scipy", "ours-best %", "at limit",
        "walk/1000", "w/1000-b %", "fityk LM"))
    with tempfile.TemporaryDirectory() as work:
        for i, (name, path, index, kind, windows) in enumerate(CASES):
            d = os.path.join(work, str(i))
            os.makedirs(d)
            line = subprocess.run([exe, "--file", os.path.join(testdata, path), "--spectrum", str(index),
                                   "--shape", kind, "--windows", windows, "--dir", d]
                                  + (["--open-limits"] if open_limits else []),
                                  capture_output=True, text=True, check=True).stdout.split()
            own, at_limit = float(line[1]), int(line[6])
            x, y, sigma = np.loadtxt(os.path.join(d, "data.dat"), unpack=True)
            start = read_model(os.path.join(d, "start.txt"))
            ours = wssr(start, flat(read_model(os.path.join(d, "ours.txt"))), x, y, sigma)
            subprocess.run([exe, "--file", os.path.join(testdata, path), "--spectrum", str(index), "--shape", kind,
                            "--windows", windows, "--dir", d, "--walk-factor", "1e-3"]
                           + (["--open-limits"] if open_limits else []), capture_output=True, check=True)
            fine = wssr(start, flat(read_model(os.path.join(d, "ours.txt"))), x, y, sigma)
            peer_mpfit = fityk(d, start, "mpfit")
            peer_lm = fityk(d, start, "levenberg_marquardt")
            peer_scipy = wssr(start, scipy_fit(start, x, y, sigma), x, y, sigma)
            best = np.nanmin([peer_mpfit, peer_scipy])
            print("%-28s %6d %12.4f %12.4f %12.4f %12.4f %11.4f %8d %12.4f %11.4f %12.4f" % (
                name, int(np.sum(flat(start, 2) < flat(start, 3))), own, ours, peer_mpfit, peer_scipy,
                100.0 * (ours - best) / best, at_limit, fine, 100.0 * (fine - best) / best, peer_lm))


if __name__ == "__main__":
    main()
