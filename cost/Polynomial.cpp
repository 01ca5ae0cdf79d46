/*
 * Finds the real and complex roots of a polynomial of degree four or less in closed form.
 * solvePolynomial strips a copy of the coefficients to its true degree, makes it monic and picks
 * the solver for that degree. The quartic solver gets a root of its resolvent from the cubic
 * solver and then splits into two quadratics. Coefficients run from the highest power down, and
 * roots come back in parallel arrays of real and imaginary parts. The cubic and quartic solvers
 * overwrite the coefficients they are given.
 */
#include "cost/Polynomial.h"

#include <cmath>

namespace fleet {

namespace {

constexpr double kOneThird = 0.3333333333333333;
constexpr double kHalfRootThree = 0.8660254037844386;
constexpr double kSixthPi = 0.5235987755982988;
constexpr double kMachineEpsilon = 2.220446049250313e-16;
constexpr double kQuarticTolerance = 8.881784197001252e-16;

}  // namespace

void solveQuadratic(const double a[3], double re[], double im[]) {
    const double d = a[1] * a[1] - 4.0 * a[2];
    if (d >= 0.0) {
        const double s = std::sqrt(d);
        re[0] = (-a[1] - s) / 2.0;
        re[1] = (s - a[1]) / 2.0;
        im[0] = 0.0;
        im[1] = 0.0;
    } else {
        re[0] = -a[1] / 2.0;
        re[1] = re[0];
        im[0] = std::sqrt(-d) / 2.0;
        im[1] = -im[0];
    }
}

// Reversing the coefficients gives the polynomial whose roots are the reciprocals, so a caller
// must pass its roots through invertRoots afterwards.
void reversePolynomial(double a[], int n) {
    for (int k = 0; k <= n / 2; ++k) {
        const double t = a[k];
        a[k] = a[n - k];
        a[n - k] = t;
    }
    if (a[0] != 0.0) {
        // a[0] last, so every coefficient is divided by the same value.
        for (int k = n; k >= 0; --k)
            a[k] /= a[0];
    }
}

// The reciprocal of a complex number is its conjugate over its squared modulus; a root at 0 has
// none and stays 0.
void invertRoots(int n, double re[], double im[]) {
    for (int k = 0; k < n; ++k) {
        const double m = re[k] * re[k] + im[k] * im[k];
        if (m != 0.0) {
            re[k] = re[k] / m;
            im[k] = -im[k] / m;
        }
    }
}

void solveCubic(double a[4], double re[], double im[]) {
    // Constant term of modulus 1 keeps the cubes below in range.
    const double s = std::pow(std::fabs(a[3]), kOneThird);
    const double s2 = s * s;
    a[1] /= s;
    a[2] /= s2;
    a[3] /= s2 * s;

    const bool reversed = std::fabs(a[2]) > std::fabs(a[3]) && a[2] > 0.0;
    if (reversed)
        reversePolynomial(a, 3);

    const double c = a[1];
    const double e = a[2];
    const double g = a[3];
    const double c3 = c * c * c;
    const double q = (c * c - 3.0 * e) / 9.0;
    const double r = (6.0 * c3 - 27.0 * c * e + 81.0 * g) / 162.0;
    const double h = 2.0 * c3 - 9.0 * c * e + 27.0 * g;
    // With y = x + c/3 the cubic is y^3 - 3q y + 2r, and d = r^2 - q^3 since h = 54 r. A positive
    // d means one real root and a conjugate pair.
    const double d = h * h / 2916.0 - q * q * q;
    const double shift = c / 3.0;

    if (d > kMachineEpsilon) {
        double big = std::pow(std::sqrt(d) + std::fabs(r), kOneThird);
        // The sign opposite to r makes both parts of the cube add up instead of cancelling, and
        // big cannot be 0 here, so q / big is defined.
        if (r > 0.0)
            big = -big;
        const double small = q / big;
        re[0] = big + small - shift;
        im[0] = 0.0;
        re[1] = -(big + small) / 2.0 - shift;
        re[2] = re[1];
        im[1] = (big - small) * kHalfRootThree;
        im[2] = -im[1];
    } else {
        // Three real roots, by the cosine form. For q = 1/3 and r = 0, theta is pi/6, rho -1.1547,
        // t -1 and u 1, giving 1, 0 and -1 before the shift. A d just above 0 also lands here,
        // hence the absolute values under the roots.
        const double theta =
            r == 0.0 ? kSixthPi : std::atan(std::sqrt(std::fabs(d)) / std::fabs(r)) / 3.0;
        const double rho = r < 0.0 ? 2.0 * std::sqrt(std::fabs(q)) : -2.0 * std::sqrt(std::fabs(q));
        const double t = rho * std::cos(theta);
        const double u = -kHalfRootThree * rho * std::sin(theta) - t / 2.0;
        re[0] = u - shift;
        re[1] = -(t + u) - shift;
        re[2] = t - shift;
        im[0] = 0.0;
        im[1] = 0.0;
        im[2] = 0.0;
    }

    if (reversed)
        invertRoots(3, re, im);
    for (int k = 0; k < 3; ++k) {
        re[k] *= s;
        im[k] *= s;
    }
}

void solveQuartic(double a[5], double re[], double im[]) {
    const double s = std::pow(std::fabs(a[4]), 0.25);
    const double s2 = s * s;
    a[1] /= s;
    a[2] /= s2;
    a[3] /= s2 * s;
    a[4] /= s2 * s2;

    const bool reversed = std::fabs(a[1]) > std::fabs(a[3]);
    if (reversed)
        reversePolynomial(a, 4);

    const double b = a[1];
    const double g = a[2];
    const double d = a[3];
    const double f = a[4];
    const double b2 = b * b;
    const double b4 = b2 * b2;

    // Depressed quartic y^4 + p y^2 + q y + r with x = y - b/4.
    const double p = g - 0.375 * b2;
    const double q = 0.125 * b2 * b + d - 0.5 * b * g;
    const double r = f - 0.25 * b * d + 0.0625 * b2 * g - 0.01171875 * b4;

    // Resolvent cubic z^3 + c1 z^2 + c2 z + c3.
    const double c1 = p / 2.0;
    const double c2 = (g * g - b2 * g + 0.1875 * b4 - 4.0 * f + b * d) * 0.0625;
    const double c3 = -q * q * 0.015625;

    const double tau = std::fabs(std::fabs(b) - std::fabs(d)) >= kQuarticTolerance &&
                               c3 > -kQuarticTolerance && std::fabs(c2) < 1e-5
                           ? 0.0
                           : -kQuarticTolerance;

    // Factor into (y^2 + w y + r/l)(y^2 - w y + l).
    double l;
    double w;
    // c3 is never positive and vanishes with q. Below tau the full resolvent is needed; otherwise
    // the quartic is treated as y^4 + p y^2 + r.
    if (c3 < tau && std::fabs(c3) * 1e20 > std::fabs(c2)) {
        double resolvent[4] = {1.0, c1, c2, c3};
        solveCubic(resolvent, re, im);
        double z = 1e100;
        for (int k = 0; k < 3; ++k) {
            // The exact test against 0 works because the cubic solver stores a literal 0 for real
            // roots.
            if (im[k] == 0.0 && re[k] > 0.0 && re[k] < z)
                z = re[k];
        }
        const double bigP = p + 4.0 * z;
        w = std::sqrt(4.0 * z);
        // Gives q / w the sign of bigP, so the sum for l does not cancel.
        if (q * bigP < 0.0)
            w = -w;
        l = (bigP + q / w) / 2.0;
    } else if (c2 < 0.0) {
        l = std::sqrt(std::fabs(r));
        w = 2.0 * l - p > 0.0 ? std::sqrt(std::fabs(2.0 * l - p)) : 0.0;
    } else {
        l = p / 2.0 > 0.0 ? p / 2.0 + 2.0 * std::sqrt(std::fabs(c2))
                          : p / 2.0 - 2.0 * std::sqrt(std::fabs(c2));
        w = 0.0;
    }

    const double shift = b / 4.0;
    // Guards the division r / l; a vanishing l puts all four roots at y = 0.
    if (std::fabs(l) > 1e-8) {
        const double first[3] = {1.0, w, r / l};
        const double second[3] = {1.0, -w, l};
        solveQuadratic(first, re, im);
        solveQuadratic(second, re + 2, im + 2);
        for (int k = 0; k < 4; ++k)
            re[k] -= shift;
    } else {
        for (int k = 0; k < 4; ++k) {
            re[k] = -shift;
            im[k] = 0.0;
        }
    }

    // Undone in reverse order: the scaling came first, so it goes last.
    if (reversed)
        invertRoots(4, re, im);
    for (int k = 0; k < 4; ++k) {
        re[k] *= s;
        im[k] *= s;
    }
}

// Returns the degree left after stripping, which does not count roots at 0: x^4 - 3x^3 + 2x^2
// returns 2, with 1 and 2 in the first slots and 0 in the others.
int solvePolynomial(const double c[5], double re[4], double im[4]) {
    double a[5] = {c[0], c[1], c[2], c[3], c[4]};
    for (int k = 0; k < 4; ++k) {
        re[k] = 0.0;
        im[k] = 0.0;
    }

    // A negligible constant term is a root at 0, which the zeroed slots hold.
    int j = 4;
    while (j >= 1 && std::fabs(a[j - 1]) * 1e-30 >= std::fabs(a[j]))
        --j;

    // Each zero leading coefficient lowers the degree by one, so {0, 0, 1, -3, 2} is solved as x^2
    // - 3x + 2.
    while (j > 0 && a[0] == 0.0) {
        for (int k = 0; k < j; ++k)
            a[k] = a[k + 1];
        --j;
    }

    if (a[0] != 1.0) {
        for (int k = 1; k <= j; ++k)
            a[k] /= a[0];
        a[0] = 1.0;
    }

    switch (j) {
        case 4:
            solveQuartic(a, re, im);
            break;
        case 3:
            solveCubic(a, re, im);
            break;
        case 2:
            solveQuadratic(a, re, im);
            break;
        case 1:
            re[0] = -a[1] / a[0];
            im[0] = 0.0;
            break;
        default:
            break;
    }
    return j;
}

}  // namespace fleet
