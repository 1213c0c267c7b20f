#pragma once
// The Voigt function V(x, y) = Re w(x + i y), normalised so that
// V(x, 0) = exp(-x^2), by Drayson's method and with a faster far field, and
// Dawson's function, and the Faddeeva function. Pure numerics, no allocation.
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

// The Faddeeva function w(x + i y) for y >= 0: Weideman's rational series
// (20 terms) near the origin, the asymptotic series far from it. Within 1e-6
// of |w| everywhere there; its real part is the Voigt function V(x, y).
std::complex<double> Faddeeva(double x, double y);

}  // namespace kiv::voigt
