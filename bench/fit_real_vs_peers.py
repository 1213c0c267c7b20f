#!/usr/bin/python3
"""Five real spectra fitted by our Levenberg-Marquardt, by fityk (cfityk,
Levenberg-Marquardt) and by scipy.optimize.least_squares (trust region
reflective) from the same start, with the same model (a linear background
and Gauss or Voigt peaks), the same data and the same weights (the
program's uncertainties); prints the weighted sums of squared residuals.

bench_fit_real loads each spectrum through our readers, makes the start
from the program's own estimates, fits it, and writes the data, the start
and its result in the peers' terms (see bench/fit_real.cpp). Every column
of the table but fityk's is the WSSR computed here, in double precision and
without cut-offs, of the parameters each fitter ended with (fityk's is its
own report, computed the same way); "ours (own)" is the
chi-square of our fit times the channels, on our own model, whose Voigt
tails end below the count resolution and whose Gaussians end where
1.665 d / W reaches 3.4. scipy gets our limits of the peak centres (the spectrum's range) and
positive heights and widths as bounds (fityk 1.3's
Levenberg-Marquardt takes none); "at limit" counts our values that ended on
a limit (mostly a Lorentz width at its floor: the peak wants to be a
Gaussian).

    bench/fit_real_vs_peers.py [BUILD_DIR] [TESTDATA_DIR]     (Debian's python3, for python3-scipy)
        (defaults: build, /work/shared/testdata)

Needs cfityk (Debian fityk) and python3-scipy; tools/install-deps installs
them when missing.
"""
import os
import re
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
build = sys.argv[1] if len(sys.argv) > 1 else "build"
testdata = sys.argv[2] if len(sys.argv) > 2 else "/work/shared/testdata"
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


def read_model(path):
    """[(kind, [values...], (lo, hi) or None)] from start.txt / ours.txt."""
    model = []
    for line in open(path):
        f = line.split()
        if not f:
            continue
        if f[0] == "linear":
            model.append(("linear", [float(f[1]), float(f[2])], None))
        elif f[0] == "gauss":
            model.append(("gauss", [float(v) for v in f[1:4]], (float(f[4]), float(f[5]))))
        else:
            model.append(("voigt", [float(v) for v in f[1:5]], (float(f[5]), float(f[6]))))
    return model


def evaluate(model, p, x):
    y = np.zeros_like(x)
    k = 0
    for kind, values, _ in model:
        q = p[k:k + len(values)]
        k += len(values)
        if kind == "linear":
            y += q[0] + q[1] * x
        elif kind == "gauss":
            h, c, w = q
            y += h * np.exp(-np.log(2) * ((x - c) / w) ** 2)
        else:
            h, c, g, s = q
            y += h * wofz((x - c) / g + 1j * s).real / wofz(1j * s).real
    return y


def flat(model):
    return np.array([v for _, values, _ in model for v in values])


def wssr(model, p, x, y, sigma):
    return float(np.sum(((y - evaluate(model, p, x)) / sigma) ** 2))


def fityk(directory, model):
    """fityk's own WSSR at the end of its fit (double precision, no cut-offs)."""
    names = {"linear": "Linear(a0=~{}, a1=~{})", "gauss": "Gaussian(height=~{}, center=~{}, hwhm=~{})",
             "voigt": "Voigt(height=~{}, center=~{}, gwidth=~{}, shape=~{})"}
    script = os.path.join(directory, "peers.fit")
    with open(script, "w") as out:
        out.write("set max_wssr_evaluations = 100000\n")
        out.write("@0 < '%s':1:2:3:\n" % os.path.join(directory, "data.dat"))
        for kind, values, _ in model:
            out.write("F += " + names[kind].format(*["%.12g" % v for v in values]) + "\n")
        out.write("set fitting_method = levenberg_marquardt\nfit\nfit\ninfo fit\n")
    text = subprocess.run(["cfityk", "-n", "-I", "-q", script], capture_output=True, text=True).stdout
    found = re.findall(r"^WSSR=([-0-9.eE+]+)", text, re.M)
    return float(found[-1]) if found else float("nan")


def scipy_fit(model, x, y, sigma):
    p0 = flat(model)
    lower, upper = [], []
    for kind, values, limits in model:
        if kind == "linear":
            lower += [-np.inf, -np.inf]
            upper += [np.inf, np.inf]
            continue
        lower += [0.0, limits[0]] + [1e-9] * (len(values) - 2)
        upper += [np.inf, limits[1]] + [np.inf] * (len(values) - 2)
    p0 = np.clip(p0, lower, upper)
    r = least_squares(lambda p: (y - evaluate(model, p, x)) / sigma, p0, bounds=(lower, upper),
                      method="trf", x_scale="jac", ftol=1e-15, xtol=1e-15, gtol=1e-15, max_nfev=20000)
    return r.x


def main():
    exe = os.path.join(build, "bench_fit_real")
    if not os.access(exe, os.X_OK):
        sys.exit("missing %s (build the bench_fit_real target)" % exe)
    print("%-28s %6s %14s %14s %14s %14s %11s %8s" % ("spectrum", "params", "ours (own)", "ours", "fityk",
                                                      "scipy", "ours-best %", "at limit"))
    with tempfile.TemporaryDirectory() as work:
        for i, (name, path, index, kind, windows) in enumerate(CASES):
            d = os.path.join(work, str(i))
            os.makedirs(d)
            line = subprocess.run([exe, "--file", os.path.join(testdata, path), "--spectrum", str(index),
                                   "--shape", kind, "--windows", windows, "--dir", d],
                                  capture_output=True, text=True, check=True).stdout.split()
            own, at_limit = float(line[1]), int(line[6])
            x, y, sigma = np.loadtxt(os.path.join(d, "data.dat"), unpack=True)
            start = read_model(os.path.join(d, "start.txt"))
            ours = wssr(start, flat(read_model(os.path.join(d, "ours.txt"))), x, y, sigma)
            peer_fityk = fityk(d, start)
            peer_scipy = wssr(start, scipy_fit(start, x, y, sigma), x, y, sigma)
            best = min(peer_fityk, peer_scipy)
            print("%-28s %6d %14.4f %14.4f %14.4f %14.4f %11.4f %8d" % (
                name, len(flat(start)), own, ours, peer_fityk, peer_scipy, 100.0 * (ours - best) / best,
                at_limit))


if __name__ == "__main__":
    main()
