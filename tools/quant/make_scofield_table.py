#!/usr/bin/python3
"""Writes src/core/quant/ScofieldTable.dat: Scofield's Hartree-Slater
subshell photoionisation cross-sections at Mg K-alpha (1253.6 eV) and
Al K-alpha (1486.6 eV), normalised to C 1s = 1.

The cross-sections come from xraylib (Debian: python3-xraylib), whose
CS_Photo_Partial tabulates Scofield's Hartree-Slater calculation; at these
two energies it reproduces the table of J.H. Scofield, J. Electron Spectrosc.
Relat. Phenom. 8 (1976) 129 to within about 0.3 per cent (one or two units
in the last printed digit). PUBLISHED holds printed values that replace the
interpolation where they are known to differ from it.

Needs xraylib only to regenerate the table (not to build or test):
  tools/install-deps python3-xraylib
Run: /usr/bin/python3 tools/quant/make_scofield_table.py > src/core/quant/ScofieldTable.dat
"""
import xraylib as x

SOURCES = (("Mg", 1.2536), ("Al", 1.4866))  # keV
# Normalised values as printed in the published table, where the
# interpolation above rounds differently.
PUBLISHED = {
    ("Si 2p", "Al"): 0.817,
    ("Au 4f7/2", "Al"): 9.58,
    ("Au 4f", "Al"): 17.12,
    ("O 1s", "Mg"): 2.85,
}

# (name, xraylib subshells); a name without j is the spin-orbit pair's sum.
SHELLS = [
    ("1s", [x.K_SHELL]), ("2s", [x.L1_SHELL]),
    ("2p1/2", [x.L2_SHELL]), ("2p3/2", [x.L3_SHELL]), ("2p", [x.L2_SHELL, x.L3_SHELL]),
    ("3s", [x.M1_SHELL]),
    ("3p1/2", [x.M2_SHELL]), ("3p3/2", [x.M3_SHELL]), ("3p", [x.M2_SHELL, x.M3_SHELL]),
    ("3d3/2", [x.M4_SHELL]), ("3d5/2", [x.M5_SHELL]), ("3d", [x.M4_SHELL, x.M5_SHELL]),
    ("4s", [x.N1_SHELL]),
    ("4p1/2", [x.N2_SHELL]), ("4p3/2", [x.N3_SHELL]), ("4p", [x.N2_SHELL, x.N3_SHELL]),
    ("4d3/2", [x.N4_SHELL]), ("4d5/2", [x.N5_SHELL]), ("4d", [x.N4_SHELL, x.N5_SHELL]),
    ("4f5/2", [x.N6_SHELL]), ("4f7/2", [x.N7_SHELL]), ("4f", [x.N6_SHELL, x.N7_SHELL]),
    ("5s", [x.O1_SHELL]),
    ("5p1/2", [x.O2_SHELL]), ("5p3/2", [x.O3_SHELL]), ("5p", [x.O2_SHELL, x.O3_SHELL]),
    ("5d3/2", [x.O4_SHELL]), ("5d5/2", [x.O5_SHELL]), ("5d", [x.O4_SHELL, x.O5_SHELL]),
]
LOWEST_BINDING = 0.015  # keV: shallower levels are valence levels


def barns(z, shell, e):
    return x.CS_Photo_Partial(z, shell, e) * x.AtomicWeight(z) / 0.602214076


def cross_section(z, shells, e):
    total = 0.0
    for s in shells:
        try:
            if x.ElectronConfig(z, s) <= 0:
                return None
            edge = x.EdgeEnergy(z, s)
        except ValueError:
            return None
        if edge < LOWEST_BINDING or edge > e - 0.03:
            return None
        try:
            total += barns(z, s, e)
        except ValueError:
            return None
    return total


def rounded(v):
    return f"{v:.2f}" if v >= 1 else f"{v:#.3g}"


def main():
    carbon = {name: barns(6, x.K_SHELL, e) for name, e in SOURCES}
    print("# Photoionisation cross-sections of the core levels, normalised to C 1s = 1,")
    print("# for Mg K-alpha (1253.6 eV) and Al K-alpha (1486.6 eV) excitation.")
    print("# Source: J.H. Scofield, Hartree-Slater subshell photoionization cross-sections")
    print("# at 1254 and 1487 eV, J. Electron Spectrosc. Relat. Phenom. 8 (1976) 129.")
    print("# C 1s itself: 22.2 kb (Mg K-alpha), 13.6 kb (Al K-alpha).")
    print("# Values above 1 to two decimals, below 1 to three significant figures;")
    print("# a level without a value ('-') is not excited by that source.")
    print("# Written by tools/quant/make_scofield_table.py from xraylib's tabulation of the")
    print("# same Hartree-Slater calculation (within about 0.3 % of the printed table).")
    print("#")
    print("# level\tMg\tAl")
    for z in range(3, 93):
        symbol = x.AtomicNumberToSymbol(z)
        for shell, subshells in SHELLS:
            level = f"{symbol} {shell}"
            values = []
            for name, e in SOURCES:
                cs = cross_section(z, subshells, e)
                if cs is None:
                    values.append("-")
                    continue
                v = PUBLISHED.get((level, name), cs / carbon[name])
                values.append(rounded(v))
            if all(v == "-" for v in values):
                continue
            if all(v != "-" and float(v) < 0.005 for v in values if v != "-"):
                continue  # too weak to quantify with
            print(f"{level}\t" + "\t".join(values))


main()
