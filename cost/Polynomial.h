#pragma once

namespace fleet {

// Roots of c[0] x^4 + c[1] x^3 + c[2] x^2 + c[3] x + c[4] in closed form.
// Root k is re[k] + i im[k]; slots at and beyond the returned degree are 0.
// `c` is not changed. No allocation, no iteration.
int solvePolynomial(const double c[5], double re[4], double im[4]);

// Building blocks, monic (a[0] = 1 is not read). Exposed for tests.
void solveQuadratic(const double a[3], double re[], double im[]);
void solveCubic(double a[4], double re[], double im[]);
void solveQuartic(double a[5], double re[], double im[]);
void reversePolynomial(double a[], int n);
void invertRoots(int n, double re[], double im[]);

}  // namespace fleet
