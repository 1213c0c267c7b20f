// Numeric kernels of the backgrounds on plain arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "components/kinds/backgrounds/BackgroundMath.h"
#include "components/kinds/backgrounds/TougaardConvolver.h"
#include "components/kinds/multilines/LineTables.h"

using namespace kiv;
using namespace kiv::bgmath;

namespace {

// Each sample is computed as e0 + step * i instead of being summed up, so rounding errors do not
// pile up over long scales. A negative step gives a descending scale: Ramp(50, 1000, -0.5) runs
// from 1000 to 975.5.
std::vector<double> Ramp(int n, double e0, double step) {
    std::vector<double> e(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) e[size_t(i)] = e0 + step * i;
    return e;
}

// w is the full width at half maximum: at x = c + w / 2 the exponent is -4 ln 2 / 4 = -ln 2, which
// gives 0.5.
double Gauss(double x, double c, double w) { return std::exp(-4 * std::log(2.0) * (x - c) * (x - c) / (w * w)); }

}  // namespace

TEST(ScaleTransform, TableOfCodes) {
    struct Case { double x; int code; double t; };
    // Code 2 takes 1/x, code 3 the natural logarithm, code 4 the square root. Input outside the
    // domain (1/0, the logarithm of 0 or -1, the root of -9) yields 0 instead of inf or NaN, and
    // an unknown code such as 7 passes x through.
    const Case cases[] = {
        {4, 0, 4}, {4, 1, 4}, {4, 2, 0.25}, {0, 2, 0}, {std::exp(2.0), 3, 2}, {-1, 3, 0}, {0, 3, 0},
        {9, 4, 3}, {-9, 4, 0}, {4, 7, 4},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(TransformX(c.x, c.code), c.t) << c.x << " code " << c.code;
}

TEST(ScaleTransform, BackTransformStaysBounded) {
    struct Case { double f; int code; double y; };
    // The results are held between 1e-30 and 1e30: exp(71) is about 7e30 and exp(-71) about
    // 1.5e-31, so both are cut. The squaring code 4 limits its argument as well, as 100001 squared
    // is only 1e10 and still gives 1e30. A negative argument cannot be a square root and goes to
    // the lower bound. For code 2, zero maps to 0 as in TransformX.
    const Case cases[] = {
        {4, 0, 4}, {4, 2, 0.25}, {0, 2, 0}, {71, 3, 1e30}, {-71, 3, 1e-30}, {0, 3, 1},
        {3, 4, 9}, {100001, 4, 1e30}, {1e-16, 4, 1e-30}, {-5, 4, 1e-30},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(BackTransformY(c.f, c.code), c.y) << c.f << " code " << c.code;
    // exp(1000) overflows a double and exp(-1000) underflows to 0, so the sweep covers arguments
    // that only the bounds can handle. The step 0.5 is exact in binary, so the loop does reach
    // 1000.
    for (double f = -1000; f <= 1000; f += 0.5) {
        const double y = BackTransformY(f, ScaleLogarithmic);
        EXPECT_LE(y, 1e30);
        EXPECT_GE(y, 1e-30);
    }
}

TEST(ScaleTransform, DialogItemsNamesAndCodesAgree) {
    // Item order of the radio boxes: Linear, 1/C, Square root, Logarithmic.
    const char* names[] = {"Linear", "Reciprocal", "Square root", "Logarithmic"};
    // Items and codes run in different orders: item 2 is the square root with code 4, item 3 the
    // logarithm with code 3. Code must therefore convert through the two functions and never use
    // an item number as a code.
    for (int item = 0; item < 4; ++item) {
        const int code = ScaleCodeOfItem(item);
        EXPECT_EQ(ItemOfScaleCode(code), item);
        EXPECT_STREQ(ScaleName(code), names[item]);
    }
    // Recorded codes keep the evaluation's meaning.
    EXPECT_STREQ(ScaleName(1), "Linear");
    EXPECT_STREQ(ScaleName(2), "Reciprocal");
    EXPECT_STREQ(ScaleName(3), "Logarithmic");
    EXPECT_STREQ(ScaleName(4), "Square root");
    // An unknown code is named Linear, in line with TransformX, which leaves x unchanged for code
    // 7.
    EXPECT_STREQ(ScaleName(9), "Linear");
    EXPECT_DOUBLE_EQ(BackTransformY(2, ScaleCodeOfItem(2)), 4.0);  // the "Square root" item squares
}

TEST(Polynom, TermsSelectCoefficients) {
    PolynomCoefficients k{10, 3, 2, 0.5, 0.25, 0.125};
    struct Case { unsigned terms; int x, y; double e; double v; };
    // With E0 = 10 and e = 12, t is 2, so terms 0x3f gives 3/2 + 2 + 0.5 * 2 + 0.25 * 4 + 0.125 *
    // 8 = 6.5. Bit 0 switches the shift by E0: terms 12 lacks it and uses e = 2 directly as t. Bit
    // 1 selects a/t, bits 2 to 5 the powers 0 to 3. The x code acts on t before the sum (1/4 =
    // 0.25 in the last case), the y code on the finished sum.
    const Case cases[] = {
        {13, 0, 0, 12, 2 + 0.5 * 2},
        {12, 0, 0, 2, 2 + 0.5 * 2},
        {0x3d, 0, 0, 12, 2 + 1 + 0.25 * 4 + 0.125 * 8},
        {0x3f, 0, 0, 12, 3 / 2.0 + 2 + 1 + 1 + 1},
        {0x3f, 0, 0, 10, 2},                        // a/t left out where t = 0
        {5, 0, 3, 12, std::exp(2.0)},
        {13, 2, 0, 14, 2 + 0.5 * 0.25},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(PolynomValue(c.e, c.terms, k, c.x, c.y), c.v) << "terms " << c.terms;
}

TEST(Polynom, LinearPassRecoversLine) {
    std::vector<PolynomSample> s;
    // The abscissae run from -9.5 to 9.5 and sum to 0. The mean of the ordinates is therefore 5,
    // the same as the intercept, and so the pass without slope can expect 5 too.
    for (int i = 0; i < 20; ++i) {
        const double x = i - 9.5;
        s.push_back({x, 5 + 0.5 * x, 1.0, 5 + 0.5 * x});
    }
    const auto f = PolynomLinearPass(s, true, 0, 0, 0, 0, 1.0);
    EXPECT_NEAR(f.p, 5, 1e-12);
    EXPECT_NEAR(f.r, 0.5, 1e-12);
    EXPECT_EQ(f.n, 20);
    const auto m = PolynomLinearPass(s, false, 0, 0, 0, 0, 1.0);
    EXPECT_NEAR(m.p, 5, 1e-12);  // without slope: the weighted mean
    EXPECT_EQ(m.r, 0);
}

TEST(Polynom, DegenerateSamplesStayFinite) {
    // All abscissae equal, no samples, zero uncertainties: never NaN.
    std::vector<PolynomSample> same(5, PolynomSample{2.0, 3.0, 1.0, 3.0});
    std::vector<PolynomSample> none;
    std::vector<PolynomSample> zeroU(5, PolynomSample{2.0, 3.0, 0.0, 3.0});
    // The three sets take away in turn what a straight-line fit needs: spread in x to define a
    // slope, samples to sum over, and uncertainties to weight by. Each one runs through both
    // passes with every scale code listed.
    for (const auto* v : {&same, &none, &zeroU}) {
        for (int code : {0, 2, 3, 4}) {
            const auto f = PolynomLinearPass(*v, true, 0, 0, code, code, 0.7);
            EXPECT_TRUE(std::isfinite(f.p) && std::isfinite(f.r) && std::isfinite(f.sp) && std::isfinite(f.sr));
            const auto g = PolynomCurvaturePass(*v, true, code, code, 0.7);
            EXPECT_TRUE(std::isfinite(g.p) && std::isfinite(g.r) && std::isfinite(g.sp) && std::isfinite(g.sr));
        }
    }
    // Without samples there is nothing to derive an uncertainty from, and sp comes back as the
    // last argument, 0.7.
    EXPECT_EQ(PolynomLinearPass(none, true, 0, 0, 0, 0, 0.7).sp, 0.7);
}

TEST(ArcTan, StepShape) {
    // The step is low + h * (1/2 + atan((e - e0) / w) / pi), with low the level far below the
    // centre. One width above the centre atan(1) is pi/4, which makes 0.75 h. At 1e9 the rest of
    // the arc tangent is about 6e-9, well inside the 1e-6 allowed.
    const double h = 10, w = 2, b = 3, low = b - 0.5 * h / std::numbers::pi;
    EXPECT_NEAR(ArcTanValue(100, 100, h, w, b), low + h / 2, 1e-12);
    EXPECT_NEAR(ArcTanValue(102, 100, h, w, b), low + 0.75 * h, 1e-12);
    EXPECT_NEAR(ArcTanValue(1e9, 100, h, w, b), low + h, 1e-6);
    EXPECT_NEAR(ArcTanValue(-1e9, 100, h, w, b), low, 1e-6);
    EXPECT_NEAR(ArcTanValue(1e9, 100, h, -w, b), low, 1e-6);  // negative width: a falling step
    // A zero width must not divide 0 by 0 at the centre: the curve becomes a sharp step with half
    // the height at the centre and the full height just above it.
    EXPECT_NEAR(ArcTanValue(100, 100, h, 0, b), low + h / 2, 1e-12);
    EXPECT_NEAR(ArcTanValue(101, 100, h, 0, b), low + h, 1e-12);
}

TEST(Wanier, FlatToThresholdThenPowerLaw) {
    struct Case { double e; bool above; double v; };
    // At 14 the distance from the threshold 10 is 4, so the value is 2 + 3 * 4^0.5 = 8, and at 6
    // the distance is again 4. The flag alone decides whether the power law applies; without it
    // the value stays at the base 2.
    const Case cases[] = {
        {5, false, 2}, {10, true, 2 + 3 * std::pow(0.0, 0.5)}, {14, true, 2 + 3 * 2},
        {6, true, 2 + 3 * 2},  // below E0 on a descending scale: distance from the threshold
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(WanierValue(c.e, 10, 3, 0.5, 2, c.above), c.v) << c.e;
    // At the threshold the distance is 0, and 0 raised to -1 would be infinite. Exponents of zero
    // and below must still give a finite value there.
    EXPECT_TRUE(std::isfinite(WanierValue(10, 10, 3, 0, 2, true)));
    EXPECT_TRUE(std::isfinite(WanierValue(10, 10, 3, -1, 2, true)));
}

TEST(Wanier, DescendingScaleIsMirrorOfAscending) {
    // The same spectrum on kinetic (ascending) and binding (descending) energies.
    const double hv = 1486.7, e0k = 400;
    for (int c = 0; c < 50; ++c) {
        const double ek = 395 + 0.25 * c;
        const double eb = hv - ek;
        // The flag is decided on the kinetic scale and handed to both calls, because the
        // difference to the threshold changes sign on the binding scale. The distances agree, as
        // (hv - ek) - (hv - e0k) is just -(ek - e0k).
        const bool above = ek > e0k;
        EXPECT_NEAR(WanierValue(ek, e0k, 5, 0.45, 1, above), WanierValue(eb, hv - e0k, 5, 0.45, 1, above), 1e-9);
    }
}

namespace {

// The three vectors have the same length, and y is the peak plus bg in each channel, so a test can
// compare a computed background directly with bg.
struct StepSpectrum {
    std::vector<double> e, y, bg;
};

// A Gauss peak on the discrete Shirley background of itself.
StepSpectrum ShirleyStep(int n, double D, double B, bool descending = false) {
    StepSpectrum s;
    s.e = Ramp(n, descending ? 800 : 700, descending ? -0.2 : 0.2);
    std::vector<double> p(static_cast<size_t>(n)), w(static_cast<size_t>(n));
    for (int c = 0; c < n; ++c) p[size_t(c)] = 1000 * Gauss(c, n / 2.0, n / 10.0);
    // The weights are the channel widths, taken absolute so that descending scales work too.
    // Halving both end channels turns the weighted sum into the trapezoidal rule on an even scale.
    // The function needs at least two channels, since w[0] is taken from w[1].
    for (int c = 1; c < n; ++c) w[size_t(c)] = std::abs(s.e[size_t(c)] - s.e[size_t(c - 1)]);
    w[0] = w[1] / 2;
    w[size_t(n - 1)] /= 2;
    double total = 0;
    for (int c = 0; c < n; ++c) total += p[size_t(c)] * w[size_t(c)];
    s.bg.resize(static_cast<size_t>(n));
    s.y.resize(static_cast<size_t>(n));
    double run = 0;
    if (!descending) {
        // The sum starts at the high kinetic energy end and includes the channel itself. Channel 0
        // thus reaches the full B + D, while the top channel stays close to B. On a descending
        // scale that end is channel 0, so the other branch runs upwards.
        for (int c = n - 1; c >= 0; --c) {
            run += p[size_t(c)] * w[size_t(c)];
            s.bg[size_t(c)] = B + D * run / total;
        }
    } else {
        for (int c = 0; c < n; ++c) {
            run += p[size_t(c)] * w[size_t(c)];
            s.bg[size_t(c)] = B + D * run / total;
        }
    }
    for (int c = 0; c < n; ++c) s.y[size_t(c)] = p[size_t(c)] + s.bg[size_t(c)];
    return s;
}

}  // namespace

TEST(Shirley, ReproducesKnownStep) {
    for (bool binding : {false, true}) {
        const int n = 200;
        const auto s = ShirleyStep(n, 120, 50, binding);
        ShirleySetup set;
        set.lo = set.first = 0;
        set.hi = set.last = n - 1;
        set.difference = 120;
        set.base = 50;
        set.iterations = 10;
        set.binding = binding;
        std::vector<double> v(static_cast<size_t>(n)), work;
        ShirleyCompute(s.e, s.y, set, v, work);
        // The tolerance is about 0.04 % of the step of 120, so the ten passes have to be
        // practically converged in every channel.
        for (int c = 0; c < n; ++c) EXPECT_NEAR(v[size_t(c)], s.bg[size_t(c)], 0.05) << "channel " << c << " binding " << binding;
    }
}

TEST(Shirley, PassCount) {
    const int n = 100;
    const auto s = ShirleyStep(n, 100, 10);
    ShirleySetup set;
    set.lo = set.first = 0;
    set.hi = set.last = n - 1;
    set.difference = 100;
    set.base = 10;
    std::vector<double> v(static_cast<size_t>(n)), work;
    set.iterations = 1;
    EXPECT_EQ(ShirleyCompute(s.e, s.y, set, v, work), 1);
    // The result and work vectors still hold values from the one-pass run, so a call must not
    // depend on finding them empty.
    set.iterations = 50;
    const int passes = ShirleyCompute(s.e, s.y, set, v, work);
    EXPECT_GT(passes, 1);
    EXPECT_LT(passes, 50);  // stops once K settles
}

TEST(Shirley, ZeroNetCountsGiveFiniteRamp) {
    // Counts that equal the starting curve make the first sum exactly 0.
    const int n = 11;
    const auto e = Ramp(n, 100, 1);
    // With difference 0 and base 5 the starting curve is 5 in each channel, exactly the counts.
    // Scaling by the sum of net counts would then divide 0 by 0.
    std::vector<double> y(size_t(n), 5.0);
    ShirleySetup set;
    set.lo = set.first = 0;
    set.hi = set.last = n - 1;
    set.difference = 0;
    set.base = 5;
    set.iterations = 4;
    std::vector<double> v(static_cast<size_t>(n)), work;
    ShirleyCompute(e, y, set, v, work);
    for (double x : v) EXPECT_DOUBLE_EQ(x, 5.0);
    // A step over a range without net counts: monotone ramp from B + D to B.
    set.difference = 5;
    set.base = 0;
    std::vector<double> yy(size_t(n), 0.0);
    yy[0] = 5;  // equals the start curve B + D there, and B elsewhere
    ShirleyCompute(e, yy, set, v, work);
    for (int c = 0; c < n; ++c) {
        EXPECT_TRUE(std::isfinite(v[size_t(c)]));
        if (c) {
            EXPECT_LE(v[size_t(c)], v[size_t(c - 1)]);
        }
    }
    EXPECT_NEAR(v[0], 5.0, 1e-12);
    // Eleven channels at step 1 have a total weight of 0.5 + 9 + 0.5 = 10. The last channel holds
    // 0.5 of it, which is 5 * 0.05 = 0.25, so the ramp ends slightly above B.
    EXPECT_NEAR(v[size_t(n - 1)], 0.5 * 5.0 / 10.0, 1e-12);  // last half-weight share of the total
}

TEST(Shirley, GapAndEdgeRangesStayFinite) {
    const int n = 60;
    const auto s = ShirleyStep(n, 40, 5);
    std::vector<double> v(static_cast<size_t>(n)), work;
    // The scale is only 11.8 wide, so a gap of 100 leaves no channel beyond it, and first = 59
    // shrinks the range to a single channel. The binding flag is also tried on this ascending
    // spectrum, which does not fit it; the values must be finite even then.
    for (double gap : {0.0, 1.0, 5.0, 100.0})
        for (bool binding : {false, true})
            for (int first : {0, 10, 59}) {
                ShirleySetup set;
                set.lo = 0;
                set.hi = n - 1;
                set.first = first;
                set.last = n - 1;
                set.difference = 40;
                set.base = 5;
                set.iterations = 4;
                set.gap = gap;
                set.binding = binding;
                ShirleyCompute(s.e, s.y, set, v, work);
                for (double x : v) EXPECT_TRUE(std::isfinite(x));
            }
}

TEST(Tougaard, PresetsAndKernel) {
    struct Case { int t; double b, c, d; };
    // Type 9 is not a preset and falls back to the values of type 0.
    const Case cases[] = {{0, 2866, 1643, 0}, {1, 434, 551, 436}, {2, 325, 542, 275}, {3, 132, 325, 96},
                          {4, 73, 260, 62},   {5, 16.5, 230, 4.5}, {9, 2866, 1643, 0}};
    for (const auto& c : cases) {
        const auto p = TougaardPreset(c.t);
        EXPECT_EQ(p.b, c.b);
        EXPECT_EQ(p.c, c.c);
        EXPECT_EQ(p.d, c.d);
    }
    // The two-parameter kernel is T / (C + T^2)^2, the three-parameter one T / ((C - T^2)^2 + D
    // T^2). The gap is subtracted in the numerator only: for a loss of 10 and a gap of 2 it is 8,
    // while the denominator keeps T^2 = 100, which makes D T^2 = 43600.
    EXPECT_DOUBLE_EQ(TougaardKernel(10, 0, 1643, 0, false), 10 / std::pow(100 + 1643.0, 2));
    EXPECT_DOUBLE_EQ(TougaardKernel(10, 2, 551, 436, true), 8 / (std::pow(551 - 100.0, 2) + 43600));
    // A loss equal to the gap gives 0, and so does a negative loss, so the kernel never
    // contributes with the wrong sign.
    EXPECT_EQ(TougaardKernel(2, 2, 1643, 0, false), 0);
    EXPECT_EQ(TougaardKernel(-3, 0, 1643, 0, false), 0);
    EXPECT_EQ(TougaardKernel(10, 0, 100, 0, true), 0);  // pole: C = T^2 with D = 0
}

namespace {

// Peak plus its own loss tail: built top-down, the tail at a channel only
// depends on the counts above it.
std::vector<double> PeakWithTougaardTail(const std::vector<double>& e, const std::vector<double>& peak,
                                         const TougaardSetup& s) {
    const int n = int(e.size());
    std::vector<double> y(static_cast<size_t>(n));
    y[size_t(n - 1)] = peak[size_t(n - 1)] + s.base;
    // The loop must go downwards: y[i] needs the finished y[k] of the channels above it, tail
    // included. The loss is read off the top of the scale, so k - i = 3 takes the energy three
    // channels below the top; on an even scale this equals e[k] - e[i].
    for (int i = n - 2; i >= 0; --i) {
        double sum = 0;
        for (int k = n - 2; k > i; --k)
            sum += TougaardKernel(e[size_t(n - 1)] - e[size_t(n - 1 - (k - i))], s.gap, s.c, s.d, s.threeParameter) *
                   (y[size_t(k)] - s.base) * (e[size_t(k + 1)] - e[size_t(k)]);
        y[size_t(i)] = peak[size_t(i)] + s.base + s.b * sum;
    }
    return y;
}

}  // namespace

TEST(Tougaard, ReproducesPeaksOwnLossTail) {
    const int n = 400;
    const auto e = Ramp(n, 900, 0.25);
    std::vector<double> peak(static_cast<size_t>(n));
    for (int c = 0; c < n; ++c) peak[size_t(c)] = 5000 * Gauss(e[size_t(c)], 1000, 1.5);
    for (int t : {0, 3}) {
        const auto p = TougaardPreset(t);
        // In order: first and last channel, b, c, d, the three-parameter flag, the base and the
        // gap. Type 0 runs with the two-parameter kernel and no gap, type 3 with three parameters
        // and a gap of 1.
        TougaardSetup s{0, n - 1, p.b, p.c, p.d, t > 0, 20, t ? 1.0 : 0.0};
        const auto y = PeakWithTougaardTail(e, peak, s);
        std::vector<double> v(static_cast<size_t>(n)), kernel, weighted;
        TougaardDirect(e, y, s, v, kernel, weighted);
        double tailMax = 0;
        for (int c = 0; c < n; ++c) {
            // The input already contains the tail, so the computed background has to return
            // exactly what was added to the peak. The tolerance is relative to the counts because
            // rounding grows with them.
            EXPECT_NEAR(v[size_t(c)], y[size_t(c)] - peak[size_t(c)], 1e-9 * (1 + y[size_t(c)]));
            tailMax = std::max(tailMax, v[size_t(c)] - 20);
        }
        EXPECT_GT(tailMax, 10);  // a real tail, not a flat line
        // No counts lie above the top channel, so it holds the base without any rounding.
        EXPECT_EQ(v[size_t(n - 1)], 20);
    }
}

TEST(Tougaard, DescendingScaleIsFlatAtBase) {
    const int n = 50;
    // On a falling scale the loss measured from the last channel is negative, and the kernel
    // returns 0 for it. The counts of 100 then have no effect and the base 7 remains.
    const auto e = Ramp(n, 1000, -0.5);
    std::vector<double> y(size_t(n), 100), v(static_cast<size_t>(n)), kernel, weighted;
    TougaardSetup s{0, n - 1, 2866, 1643, 0, false, 7, 0};
    TougaardDirect(e, y, s, v, kernel, weighted);
    for (double x : v) EXPECT_EQ(x, 7);
}

TEST(Tougaard, FftEqualsDirectSum) {
    // The fixed seed gives the same noise in each run, so a failure can be repeated.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> noise(-30, 30);
    TougaardConvolver conv;
    // One convolver serves all sizes, so whatever it keeps between calls has to follow the size.
    // The sizes include the smallest possible pair, odd numbers, and 4099, which lies just above
    // the power of two 4096.
    for (int n : {2, 50, 97, 1000, 4099, 10000}) {
        const auto e = Ramp(n, 200, 1200.0 / n);
        std::vector<double> y(static_cast<size_t>(n));
        for (int c = 0; c < n; ++c)
            y[size_t(c)] = 300 + 4000 * Gauss(c, n * 0.6, n * 0.01) + 2000 * Gauss(c, n * 0.3, n * 0.02) + noise(rng);
        for (int t : {0, 1, 5}) {
            const auto p = TougaardPreset(t);
            for (double base : {0.0, 350.0}) {
                TougaardSetup s{0, n - 1, p.b, p.c, p.d, t > 0, base, t == 5 ? 3.0 : 0.0};
                std::vector<double> direct(static_cast<size_t>(n)), fast(static_cast<size_t>(n)), kernel, weighted;
                TougaardDirect(e, y, s, direct, kernel, weighted);
                conv.Compute(e, y, s, fast);
                double scale = 0;
                // Rounding errors of an FFT follow the largest value in the data and not the local
                // one, so the tolerance is tied to the highest point of the tail. The extra 1e-12
                // keeps the bound above zero where there is no tail.
                for (int c = 0; c < n; ++c) scale = std::max(scale, std::abs(direct[size_t(c)] - base));
                for (int c = 0; c < n; ++c)
                    ASSERT_NEAR(fast[size_t(c)], direct[size_t(c)], 1e-9 * scale + 1e-12)
                        << "n " << n << " t " << t << " channel " << c;
            }
        }
    }
}

TEST(Tougaard, SubRangeOfSpectrum) {
    const int n = 300;
    const auto e = Ramp(n, 0, 0.5);
    std::vector<double> y(static_cast<size_t>(n));
    for (int c = 0; c < n; ++c) y[size_t(c)] = 50 + 800 * Gauss(c, 220, 5);
    TougaardSetup s{40, 260, 2866, 1643, 0, false, 50, 0};
    // Channels 40 to 260 inclusive make 221 values. The result vectors are sized for the range,
    // while e and y are the whole spectrum.
    std::vector<double> direct(static_cast<size_t>(221)), fast(static_cast<size_t>(221)), kernel, weighted;
    TougaardDirect(e, y, s, direct, kernel, weighted);
    TougaardConvolver conv;
    conv.Compute(e, y, s, fast);
    for (int i = 0; i <= 220; ++i) EXPECT_NEAR(fast[size_t(i)], direct[size_t(i)], 1e-9 * 1000);
}

TEST(LineTables, SourcesAsTabulated) {
    const auto& al = lines::AlKAlphaSet();
    ASSERT_EQ(al.lines.size(), 6u);
    EXPECT_STREQ(al.setName, "Al K-1234");
    EXPECT_EQ(al.lines[0].energy, 1486.706f);
    EXPECT_STREQ(al.lines[4].name, "Alpha3'");
    EXPECT_EQ(al.lines[5].width, 1.1557f);
    const auto& mg = lines::MgKAlphaSet();
    ASSERT_EQ(mg.lines.size(), 6u);
    EXPECT_EQ(mg.lines[0].energy, 1253.687f);
    EXPECT_EQ(mg.lines[4].intensity, 0.04712f);
    const auto& he = lines::HeISet();
    ASSERT_EQ(he.lines.size(), 3u);
    EXPECT_EQ(he.lines[0].energy, 21.217f);
    EXPECT_EQ(he.lines[2].intensity, 0.005f);
}

TEST(LineTables, PoissonIntensities) {
    const double s = 0.4f;
    const double want[] = {1, 0.4, 0.08, 0.010667};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(lines::PoissonIntensity(s, k), want[k], 1e-6);
    // With S = 0 the main line remains alone, so 0^0 has to count as 1.
    EXPECT_EQ(lines::PoissonIntensity(0, 0), 1);
    EXPECT_EQ(lines::PoissonIntensity(0, 3), 0);
}
