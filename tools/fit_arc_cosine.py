#!/usr/bin/env python3
"""Coefficients of the polynomial that src/sewer/arc_cosine.h evaluates.

On 0 <= z <= 1/4, asin(s) = s + s z P(z) with s = sqrt(z); P is fitted here
by Chebyshev interpolation at 60 digits (mpmath's chebyfit), a fit within a
small factor of the best uniform one, and printed rounded to doubles, lowest
degree first, with the largest error of the fit itself.

Usage: tools/fit_arc_cosine.py [degree]   (the header uses degree 12)
"""
import sys

import mpmath as mp

mp.mp.dps = 60


def p_exact(z):
    s = mp.sqrt(z)
    return (mp.asin(s) - s) / (z * s)


def main():
    degree = int(sys.argv[1]) if len(sys.argv) > 1 else 12
    coeffs, err = mp.chebyfit(p_exact, [0, mp.mpf(1) / 4], degree + 1, error=True)
    coeffs = list(reversed(coeffs))  # chebyfit gives the highest degree first
    print(f"// degree {degree}, largest error of the fit {mp.nstr(err, 3)}")
    for i, c in enumerate(coeffs):
        print(f"    {float(c)!r},  // z^{i}")
    # The rounded coefficients against P itself on a fine sweep.
    worst = mp.mpf(0)
    for k in range(1, 4001):
        z = mp.mpf(k) / 16000
        got = sum(mp.mpf(float(c)) * z**i for i, c in enumerate(coeffs))
        worst = max(worst, abs(got - p_exact(z)))
    print(f"// largest error with the coefficients rounded to doubles {mp.nstr(worst, 3)}")


if __name__ == "__main__":
    main()
