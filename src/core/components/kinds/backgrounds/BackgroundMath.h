#pragma once
// Numeric kernels of the background kinds, free of the component framework so
// they can be tested and benchmarked on plain arrays. Arrays indexed by channel
// cover every channel of the spectrum; result arrays cover lo..hi only.
#include <span>
#include <vector>

namespace kiv::bgmath {

// ---- Scale codes of the polynomial background (low byte x, second byte y).
enum ScaleCode : int { ScaleLinear = 0, ScaleReciprocal = 2, ScaleLogarithmic = 3, ScaleSquareRoot = 4 };

// x transform T(x) by code; every code other than 2, 3, 4 is linear.
double TransformX(double x, int code);
// Back-transform of a polynomial value f into counts.
double BackTransformY(double f, int code);
// Forward transform of a count value (used by the estimate).
double TransformY(double y, int code);
// Uncertainty of the transformed count: s the uncertainty, q the count.
double TransformYUncertainty(double s, double q, int code);

// The Transform radio items are "L&inear", "1/C", "Square&root", "L&ogarithmic";
// Option keeps the evaluation's codes so recorded batch lines keep their meaning.
int ScaleCodeOfItem(int item);
int ItemOfScaleCode(int code);
const char* ScaleName(int code);

// Polynomial value at energy e. coeff holds a, b, c, d, e (zero when the term
// is absent); the bits of terms tell which are present (bit 0 the E0 shift).
struct PolynomCoefficients {
    double e0 = 0, a = 0, b = 0, c = 0, d = 0, e = 0;
};
double PolynomValue(double energy, unsigned terms, const PolynomCoefficients& k, int xCode, int yCode);

// One pass of the polynomial estimate on channels already chosen.
struct PolynomSample {
    double energy;       // energy of the channel minus the origin
    double y;            // residual, divided by the auxiliary value when used
    double u;            // uncertainty, divided likewise
    double count;        // count, divided likewise
};
struct LineFit {
    double p = 0, sp = 0, r = 0, sr = 0;
    double s0 = 0, sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0, variance = 0;
    int n = 0;
};
// Linear pass: data Y - d x^2 - e x^3, weight 1/su^2.
LineFit PolynomLinearPass(std::span<const PolynomSample> samples, bool slopeSelected, double d, double e,
                          int xCode, int yCode, double fallbackU);
// Curvature pass: samples are channel triples (previous, this, next) flattened.
LineFit PolynomCurvaturePass(std::span<const PolynomSample> triples, bool cubicSelected, int xCode, int yCode,
                             double fallbackU);

// ---- Arctangent step.
double ArcTanValue(double energy, double e0, double height, double width, double base);

// ---- Wanier threshold law. Channels at or below c0 hold the base level; above
// it the law runs in the distance from the threshold, so a descending energy
// scale mirrors the ascending one instead of leaving the logarithm's domain.
double WanierValue(double energy, double e0, double a, double b, double base, bool aboveThreshold);

// ---- Shirley step.
struct ShirleySetup {
    int lo = 0, hi = 0;        // computed range
    int first = 0, last = 0;   // shown range (a, b)
    double difference = 0;     // D
    double base = 0;           // B
    int iterations = 1;        // n: at most this many passes
    double tolerance = 1e-4;   // stop once K changes by no more than this share of it
    double gap = 0;            // G (energy)
    bool binding = false;      // losses lie towards higher channels (a binding-energy table)
};
// energy/counts over all channels; values gets hi - lo + 1 entries. work is
// scratch space kept by the caller so repeated evaluations do not allocate.
// Returns the number of passes run.
int ShirleyCompute(std::span<const double> energy, std::span<const double> counts, const ShirleySetup& s,
                   std::span<double> values, std::vector<double>& work);

// ---- Tougaard loss background.
struct TougaardCrossSection {
    double b, c, d;
};
// Preset by material type t (0 universal, 1..5 the materials); t out of range -> universal.
TougaardCrossSection TougaardPreset(int t);
// Loss kernel at energy loss T with gap G.
double TougaardKernel(double t, double gap, double c, double d, bool threeParameter);

struct TougaardSetup {
    int lo = 0, hi = 0;
    double b = 0, c = 0, d = 0;
    bool threeParameter = false;
    double base = 0;           // C0
    double gap = 0;            // G
};
// Tabulates the kernel by channel distance and the weighted net counts;
// kernel and weighted get hi - lo + 1 and hi - lo entries.
void TougaardPrepare(std::span<const double> energy, std::span<const double> counts, const TougaardSetup& s,
                     std::vector<double>& kernel, std::vector<double>& weighted);
// The quadratic sum as written: values gets hi - lo + 1 entries.
void TougaardDirect(std::span<const double> energy, std::span<const double> counts, const TougaardSetup& s,
                    std::span<double> values, std::vector<double>& kernel, std::vector<double>& weighted);

}  // namespace kiv::bgmath
