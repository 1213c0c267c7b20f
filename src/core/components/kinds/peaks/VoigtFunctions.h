#pragma once
// The Voigt function V(x, y) = Re w(x + i y), normalised so that
// V(x, 0) = exp(-x^2): from the Faddeeva function w (what the kinds use),
// and by the older Drayson method and its two-pole far field (kept as the
// reference the benchmarks compare against); Dawson's function. Pure
// numerics, no allocation.
#include <complex>

namespace kiv::voigt {

// Drayson's method (1976), for x >= 0: power series with Dawson's function
// near the axis, 20-point Gauss-Hermite quadrature far from it, and its
// integrated form in between.
double Drayson(double x, double y);

// Drayson at two abscissae with the same y, with the same results as two
// calls; faster where both lie near the axis (the work interleaves).
void DraysonPair(double x0, double x1, double y, double& v0, double& v1);

// The Voigt-4 profile for x, y >= 0: a two-pole rational approximation far
// from the origin (x or y at least 5, within 1e-4 there), Drayson nearer.
double PolesOrDrayson(double x, double y);

// PolesOrDrayson at two abscissae with the same y, with the same results as
// two calls; faster where both lie near the centre.
void PolesOrDraysonPair(double x0, double x1, double y, double& v0, double& v1);

// Dawson's function F(x) = exp(-x^2) * integral of exp(t^2) from 0 to x.
double Dawson(double x);

// The Faddeeva function w(x + i y) = exp(-z^2) erfc(-i z) for y >= 0:
// Weideman's rational series (J. A. C. Weideman, SIAM J. Numer. Anal. 31
// (1994) 1497), 28 terms, for |z| < 6, the asymptotic series
// i / (sqrt(pi) z) sum (2k-1)!! / (2 z^2)^k beyond. Against libcerf: within
// 1e-9 of |w| everywhere, within 1e-6 of Re w for y >= 1e-4.
// Its derivative is w'(z) = -2 z w(z) + 2 i / sqrt(pi).
std::complex<double> Faddeeva(double x, double y);

// The Voigt function V(x, y) = Re w(x + i y), y >= 0 (exp(-x^2) at y = 0):
// what the Voigt-4 and Voigt-6 kinds draw.
double Voigt(double x, double y);

}  // namespace kiv::voigt
