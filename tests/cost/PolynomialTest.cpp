/*
 * Tests the solver for polynomials of degree up to four and the two helpers that reverse
 * coefficients and invert roots. Coefficients arrive five at a time, highest power first, and each
 * solver test goes through one wrapper that returns the degree and all four root slots. The table
 * test pins which root lands in which slot. The other solver tests ignore the order and look at
 * residuals, exact zeros, untouched input or the presence of known roots. The helper tests call
 * their functions directly, on arrays that are changed in place.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <vector>

#include "cost/Polynomial.h"

namespace fleet {
namespace {

using Complex = std::complex<double>;
using Coefficients = std::array<double, 5>;

// Slot k of re and im together is one root. Slots from degree upwards hold no root and are
// expected to be 0 for finite input.
struct Roots {
    int degree;
    std::array<double, 4> re;
    std::array<double, 4> im;
};

// All four slots come back whatever the degree, so a slot the solver forgot shows up as -7, a
// value no table case expects.
Roots solve(const Coefficients& c) {
    Roots r{};
    r.re.fill(-7.0);  // garbage the solver must overwrite
    r.im.fill(-7.0);
    r.degree = solvePolynomial(c.data(), r.re.data(), r.im.data());
    return r;
}

// |p(z)| relative to the size of the terms that make it up.
double relativeResidual(const Coefficients& c, Complex z) {
    // Horner's scheme, run a second time on absolute values to get the scale. For x^2 - 3x + 2 at
    // z = 3 the value is 2 and the scale 9 + 9 + 2 = 20, giving 0.1; an exact root gives 0.
    // All-zero coefficients would give 0 / 0.
    Complex value = 0.0;
    double scale = 0.0;
    for (double coefficient : c) {
        value = value * z + coefficient;
        scale = scale * std::abs(z) + std::fabs(coefficient);
    }
    return std::abs(value) / scale;
}

struct PolynomialCase {
    const char* name;
    Coefficients c;
    int degree;
    std::array<double, 4> re;
    std::array<double, 4> im;
    // Absolute, not relative to the size of the root, so a case with small roots may need a
    // tighter bound than the default.
    double tolerance = 1e-9;
};

// Expected roots slot by slot: which formula fills which slot is part of the
// contract (the dominance test reads all four slots).
const PolynomialCase kCases[] = {
    {"all trailing zero: degree 0", {1, 0, 0, 0, 0}, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
    {"all zero", {0, 0, 0, 0, 0}, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
    {"three leading zeros: linear", {0, 0, 0, 2, 4}, 1, {-2, 0, 0, 0}, {0, 0, 0, 0}},
    {"two zero roots dropped, quadratic left", {1, -3, 2, 0, 0}, 2, {1, 2, 0, 0}, {0, 0, 0, 0}},
    {"quadratic with a complex pair", {0, 0, 1, 2, 5}, 2, {-1, -1, 0, 0}, {2, -2, 0, 0}},
    {"leading coefficient normalised", {0, 0, 2, -6, 4}, 2, {1, 2, 0, 0}, {0, 0, 0, 0}},
    {"cubic, trigonometric branch, reversed", {0, 1, -6, 11, -6}, 3, {3, 2, 1, 0}, {0, 0, 0, 0}},
    {"cubic, Cardano branch, reversed", {0, 1, 4, 9, 10}, 3, {-2, -1, -1, 0}, {0, 2, -2, 0}},
    {"cubic, Cardano branch",
     {0, 1, 0, 0, -1},
     3,
     {1, -0.5, -0.5, 0},
     {0, 0.8660254037844386, -0.8660254037844386, 0}},
    {"tiny constant against a unit linear term: cubic",
     {1, 0, 0, 1, 1e-40},
     3,
     {-1, 0.5, 0.5, 0},
     {0, -0.8660254037844386, 0.8660254037844386, 0}},
    // Symmetric roots: q = 0, so not the resolvent branch but the p/2 < 0 one.
    {"quartic, four real roots", {1, -10, 35, -50, 24}, 4, {2, 3, 1, 4}, {0, 0, 0, 0}},
    {"quartic, resolvent branch, reversed",
     {1, 2, 3, 4, 5},
     4,
     {-1.2878154795576482, -1.2878154795576482, 0.2878154795576482, 0.2878154795576482},
     {-0.8578967583284904, 0.8578967583284904, -1.4160930801719076, 1.4160930801719076}},
    // |C3| below 1e-20 |C2|: the tiny linear term is ignored, real parts are 0.
    {"quartic, negligible resolvent constant",
     {1, 0, 1e4, 1e-6, 1},
     4,
     {0, 0, 0, 0},
     {0.01000000005, -0.01000000005, 99.9999995, -99.9999995},
     1e-12},
    {"quartic x^4 - 1", {1, 0, 0, 0, -1}, 4, {0, 0, -1, 1}, {1, -1, 0, 0}},
    {"quartic, biquadratic", {1, 0, -5, 0, 4}, 4, {-1, 1, -2, 2}, {0, 0, 0, 0}},
    {"quartic, four-fold root", {1, -4, 6, -4, 1}, 4, {1, 1, 1, 1}, {0, 0, 0, 0}},
};

class PolynomialTable : public testing::TestWithParam<PolynomialCase> {};

// Zero roots are dropped, not reported: {1, -3, 2, 0, 0} loses its two trailing zeros, leaving x^2
// - 3x + 2, so the degree is 2, slots 0 and 1 hold 1 and 2, and slots 2 and 3 must be exactly 0.
TEST_P(PolynomialTable, RootsInTheirSlots) {
    const PolynomialCase& expected = GetParam();
    const Roots r = solve(expected.c);
    ASSERT_EQ(r.degree, expected.degree);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(r.re[k], expected.re[k], expected.tolerance) << "re slot " << k;
        EXPECT_NEAR(r.im[k], expected.im[k], expected.tolerance) << "im slot " << k;
        if (k >= r.degree) {
            EXPECT_EQ(r.re[k], 0.0) << "slot beyond the degree " << k;
            EXPECT_EQ(r.im[k], 0.0) << "slot beyond the degree " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PolynomialTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<PolynomialCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // names must stay distinct after the replacement: "quartic x^4 - 1"
                             // becomes "quartic_x_4___1".
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             }
                             return name;
                         });

TEST(Polynomial, RealRootsHaveImaginaryPartExactlyZero) {
    // Callers accept a crossing only when im is exactly 0.
    for (const Coefficients& c : {Coefficients{0, 1, -6, 11, -6}, Coefficients{1, -10, 35, -50, 24},
                                  Coefficients{1, 0, -5, 0, 4}}) {
        // The table would let an imaginary part of 1e-10 pass; here it fails.
        const Roots r = solve(c);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(r.im[k], 0.0);
    }
}

TEST(Polynomial, TinyConstantAfterZeroKeepsDegreeFour) {
    // The constant is compared with the coefficient before it, which is 0.
    const Coefficients c = {1, 0, 0, 0, 1e-40};
    const Roots r = solve(c);
    ASSERT_EQ(r.degree, 4);
    for (int k = 0; k < 4; ++k) {
        // The roots of x^4 + 1e-40 are complex with modulus 1e-10, so the modulus is compared and
        // no slot order is assumed.
        EXPECT_NEAR(std::abs(Complex(r.re[k], r.im[k])), 1e-10, 1e-18);
        EXPECT_LT(relativeResidual(c, {r.re[k], r.im[k]}), 1e-12);
    }
}

TEST(Polynomial, ReciprocalQuarticSatisfiesThePolynomialClosely) {
    const Coefficients c = {1, 2, 3, 4, 5};
    const Roots r = solve(c);
    ASSERT_EQ(r.degree, 4);
    for (int k = 0; k < 4; ++k) {
        EXPECT_LT(relativeResidual(c, {r.re[k], r.im[k]}), 1e-14) << k;
    }
}

TEST(Polynomial, InputIsNotChanged) {
    // One polynomial per path: linear, quadratic, cubic, reversed cubic,
    // general quartic, reversed quartic, leading zeros and dropped zeros.
    const Coefficients inputs[] = {{0, 0, 0, 2, 4},      {0, 0, 3, 2, 5},         {0, 1, 0, 0, -1},
                                   {0, 2, -12, 22, -12}, {3, -30, 105, -150, 72}, {1, 2, 3, 4, 5},
                                   {0, 0, 0, 0, 0},      {1, -3, 2, 0, 0}};
    for (const Coefficients& input : inputs) {
        // Taken before the call and compared exactly: normalising {3, -30, ...} in place would
        // turn the 3 into 1 and be noticed.
        const Coefficients copy = input;
        solve(input);
        EXPECT_EQ(input, copy);
    }
}

TEST(Polynomial, NonFiniteCoefficientsGiveNoFiniteRealRoot) {
    // What a crossing of two identical curve pieces hands over (0 / 0).
    const double nan = std::nan("");
    const Roots r = solve({nan, nan, nan, nan, nan});
    // All four slots are read whatever the degree, so even an unused slot filled with 0 and 0
    // would fail, as it looks like a real root at 0.
    for (int k = 0; k < 4; ++k) {
        EXPECT_FALSE(r.im[k] == 0.0 && std::isfinite(r.re[k])) << k;
    }
}

TEST(PolynomialHelpers, ReverseDividesByTheNewLeadingCoefficient) {
    // The second argument is the degree, so the array has one entry more. Reversed, this is {8, 4,
    // 3, 2, 1}, then divided by 8. The roots of the reversed polynomial are the reciprocals of the
    // old ones.
    double a[5] = {1, 2, 3, 4, 8};
    reversePolynomial(a, 4);
    EXPECT_DOUBLE_EQ(a[0], 1.0);
    EXPECT_DOUBLE_EQ(a[1], 0.5);
    EXPECT_DOUBLE_EQ(a[2], 0.375);
    EXPECT_DOUBLE_EQ(a[3], 0.25);
    EXPECT_DOUBLE_EQ(a[4], 0.125);

    double cubic[4] = {1, 5, 7, 0};  // new leading 0: reversed only
    reversePolynomial(cubic, 3);
    EXPECT_EQ(cubic[0], 0.0);
    EXPECT_EQ(cubic[1], 7.0);
    EXPECT_EQ(cubic[2], 5.0);
    EXPECT_EQ(cubic[3], 1.0);
}

TEST(PolynomialHelpers, InvertRootsSkipsZero) {
    double re[3] = {2, 0, 0};
    double im[3] = {0, 0, 1};
    // Inversion flips the sign of the imaginary part, so a conjugate pair trades places between
    // its slots.
    invertRoots(3, re, im);
    EXPECT_DOUBLE_EQ(re[0], 0.5);
    EXPECT_EQ(im[0], 0.0);
    EXPECT_EQ(re[1], 0.0);  // 0 stays 0
    EXPECT_EQ(im[1], 0.0);
    EXPECT_DOUBLE_EQ(re[2], 0.0);  // 1/i = -i
    EXPECT_DOUBLE_EQ(im[2], -1.0);
}

// Monic quartics built from known roots: four real, two real and a pair, two
// pairs; at magnitudes from 1e-3 to 1e4 (curve times are up to a few 1e4).
TEST(Polynomial, RandomQuarticsWithKnownRoots) {
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    const double scales[] = {1e-3, 1.0, 1e2, 1e4};
    int checked = 0;
    for (int trial = 0; trial < 4000; ++trial) {
        const double scale = scales[trial % 4];
        // The scale changes every trial and the root layout every four, so twelve trials cover
        // each combination. Trial 6 has scale 1e2 and two real roots.
        const int realCount = (trial / 4) % 3 == 0 ? 4 : ((trial / 4) % 3 == 1 ? 2 : 0);
        std::vector<Complex> roots;
        for (int k = 0; k < realCount; ++k)
            roots.emplace_back(scale * unit(random), 0.0);
        // Real roots stay at the front, which the search at the end relies on. The 0.05 keeps the
        // two members of a pair at least 0.1 scale apart.
        while (roots.size() < 4) {
            const Complex z(scale * unit(random), scale * (0.05 + std::fabs(unit(random))));
            roots.push_back(z);
            roots.push_back(std::conj(z));
        }
        // Well separated and away from 0, so that the roots are well defined.
        bool separated = true;
        for (size_t a = 0; a < 4; ++a) {
            if (std::abs(roots[a]) < 0.05 * scale)
                separated = false;
            for (size_t b = a + 1; b < 4; ++b) {
                if (std::abs(roots[a] - roots[b]) < 0.05 * scale)
                    separated = false;
            }
        }
        if (!separated)
            continue;

        std::array<Complex, 5> product = {1.0, 0.0, 0.0, 0.0, 0.0};
        for (size_t k = 0; k < 4; ++k) {
            // Multiplies by (x - root) in place. m runs downwards so that product[m - 1] is still
            // the old value: roots 1 and 2 give {1, -1}, then {1, -3, 2}; upwards, the last entry
            // would become 6.
            for (size_t m = k + 1; m > 0; --m)
                product[m] -= roots[k] * product[m - 1];
        }
        Coefficients c;
        for (int k = 0; k < 5; ++k)
            c[k] = product[k].real();

        const Roots r = solve(c);
        ASSERT_EQ(r.degree, 4) << "trial " << trial;
        for (int k = 0; k < 4; ++k) {
            EXPECT_LT(relativeResidual(c, {r.re[k], r.im[k]}), 1e-9)
                << "trial " << trial << " slot " << k;
        }
        for (int k = 0; k < realCount; ++k) {
            const double root = roots[k].real();
            bool found = false;
            for (int m = 0; m < 4; ++m) {
                // A real root may sit in any slot, but its imaginary part must be exactly 0.
                // Complex pairs are checked by the residual alone.
                found = found || (r.im[m] == 0.0 && std::fabs(r.re[m] - root) <= 1e-7 * scale);
            }
            EXPECT_TRUE(found) << "trial " << trial << " real root " << root;
        }
        ++checked;
    }
    // Guards against the separation filter skipping so many trials that the test proves little.
    EXPECT_GT(checked, 1500);
}

}  // namespace
}  // namespace fleet
