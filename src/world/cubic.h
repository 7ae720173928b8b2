// Cubic polynomials of the world's curves: coefficients of t^3, t^2, t, 1.
#pragma once

// The Hermite cubic from p0 (t = 0) to p1 (t = 1) with end tangents m0, m1.
inline void Hermite(double* c, double p0, double p1, double m0, double m1) {
  c[0] = 2 * p0 - 2 * p1 + m0 + m1;
  c[1] = -3 * p0 + 3 * p1 - 2 * m0 - m1;
  c[2] = m0;
  c[3] = p0;
}

inline double Cubic(const double* c, double t) { return ((c[0] * t + c[1]) * t + c[2]) * t + c[3]; }
inline double CubicSlope(const double* c, double t) { return (3 * c[0] * t + 2 * c[1]) * t + c[2]; }
