/*
 * Minimises a function of several variables without derivatives: Minimise searches along each of n
 * directions in turn, then may replace one of them by the sweep's net displacement. Each line
 * search encloses a minimum with Bracket and narrows it with Brent, both of which evaluate through
 * LineSearch::At, the mapping from a scalar step to a point. Points are held in double, but
 * directions, steps and objective values in float. The status is written only while it is
 * kFitNone, so a caller must reset it before reusing the variable.
 */
#include "fit/Powell.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <vector>

namespace kiv {

namespace {

constexpr float kGold = 1.618034f;
constexpr float kGoldLimit = 100.0f;
constexpr float kTiny = 1e-20f;
constexpr float kCGold = 0.381966f;
constexpr double kZeps = 1.0e-10;
constexpr float kLineTolerance = 2.0e-4f;
// A bracket that keeps going downhill this long has run into an unbounded
// objective; Brent then searches what was found instead of looping forever.
constexpr int kBracketLimit = 1000;

// Magnitude of a with the sign of b. Zero counts as positive, so Bracket's divisor becomes +kTiny
// rather than 0 when q equals r.
inline float Sign(float a, float b) { return b >= 0.0f ? std::fabs(a) : -std::fabs(a); }

// The line search state: the start point and direction of the current line,
// shared between the line minimisation and the one-dimensional function.
// Kept per call of Minimise so that fits never share it.
struct LineSearch {
    const Objective& f;
    std::vector<double> pcom;
    std::vector<float> xicom;
    std::vector<double> xt;
    // Lowest value seen on the current line, where a failed search goes.
    float bestX = 0.0f;
    float bestF = 0.0f;

    LineSearch(const Objective& objective, std::size_t n)
        : f(objective), pcom(n), xicom(n), xt(n) {}

    // Evaluates the objective at step x and remembers the lowest finite step, the fallback when
    // Brent does not converge.
    float At(float x) {
        for (std::size_t j = 0; j < xt.size(); ++j) xt[j] = pcom[j] + x * xicom[j];
        float value = SanitiseObjective(f(xt));
        if (value < bestF && std::isfinite(x)) {
            bestF = value;
            bestX = x;
        }
        return value;
    }

    // Moves p to the minimum along xi and replaces xi by the displacement.
    // fret holds the value at p on entry. Answers false when Brent gave up;
    // p then goes to the lowest point seen on the line.
    bool Minimise(std::span<double> p, std::span<float> xi, float& fret) {
        std::copy(p.begin(), p.end(), pcom.begin());
        std::copy(xi.begin(), xi.end(), xicom.begin());
        // Step 0 with its known value is the first candidate, so a failed search that saw nothing
        // lower leaves p where it was.
        bestX = 0.0f;
        bestF = fret;
        LineFunction f1 = [this](float x) { return At(x); };
        BracketResult br = Bracket(0.0f, 1.0f, f1);
        BrentResult bt = Brent(br.a, br.b, br.c, f1, kLineTolerance);
        bool ok = bt.ok && std::isfinite(bt.x);
        float xmin = ok ? bt.x : bestX;
        fret = ok ? bt.value : bestF;
        for (std::size_t j = 0; j < p.size(); ++j) {
            // Scale first, then add: with direction 1 and xmin 0.5, xi becomes 0.5 and p moves by
            // 0.5. Minimise later stores this displacement as a new direction.
            xi[j] *= xmin;
            p[j] += xi[j];
        }
        return ok;
    }
};

}  // namespace

// Either infinity, even the negative one, becomes the huge positive value, so a failed evaluation
// cannot pass for a minimum. Finite values are clamped before the narrowing to float.
float SanitiseObjective(double value) {
    if (std::isnan(value) || std::isinf(value)) return kHugeObjective;
    if (value > kHugeObjective) return kHugeObjective;
    if (value < -kHugeObjective) return -kHugeObjective;
    return static_cast<float>(value);
}

// Walks downhill until the middle point b is no higher than c. The swap makes a to b the downhill
// direction, so c may lie on either side: from 0 and 1 it is 2.618, or -1.618 after a swap.
BracketResult Bracket(float a, float b, const LineFunction& f) {
    float fa = f(a);
    float fb = f(b);
    if (fb > fa) {
        std::swap(a, b);
        std::swap(fa, fb);
    }
    float c = b + kGold * (b - a);
    float fc = f(c);
    for (int guard = 0; fb > fc && guard < kBracketLimit; ++guard) {
        float r = (b - a) * (fb - fc);
        float q = (b - c) * (fb - fa);
        // u is the vertex of the parabola through a, b and c. For (x-3)^2 at 0, 1 and 2.618, r is
        // 3.854 and q is 8.09, which gives u = 3.
        float u = b - ((b - c) * q - (b - a) * r) /
                          (2.0 * Sign(std::max(std::fabs(q - r), kTiny), q - r));
        float ulim = b + kGoldLimit * (c - b);
        float fu;
        // With u between b and c, a value below fc gives the bracket b, u, c and one above fb
        // gives a, b, u. Both break out before the shift below, which would discard a. Otherwise
        // the parabola did not help and a golden step beyond c follows.
        if ((b - u) * (u - c) > 0.0f) {
            fu = f(u);
            if (fu < fc) {
                a = b;
                b = u;
                fa = fb;
                fb = fu;
                break;
            } else if (fu > fb) {
                c = u;
                fc = fu;
                break;
            }
            u = c + kGold * (c - b);
            fu = f(u);
        } else if ((c - u) * (u - ulim) > 0.0f) {
            fu = f(u);
            // Still falling: move on and probe one golden step further. In the example b becomes
            // 2.618, c 3 and u 3.618, and after the shift the bracket is 2.618, 3, 3.618.
            if (fu < fc) {
                b = c;
                c = u;
                u = c + kGold * (c - b);
                fb = fc;
                fc = fu;
                fu = f(u);
            }
        } else if ((u - ulim) * (ulim - c) >= 0.0f) {
            u = ulim;
            fu = f(u);
        } else {
            u = c + kGold * (c - b);
            fu = f(u);
        }
        a = b;
        b = c;
        c = u;
        fa = fb;
        fb = fc;
        fc = fu;
    }
    return {a, b, c, fa, fb, fc};
}

// Keeps the minimum between a and b, with x the best point, w the second best and v the previous
// w. Running out of iterations returns the best point with ok false.
BrentResult Brent(float ax, float bx, float cx, const LineFunction& f, float tol,
                  int maxIterations) {
    float a = std::min(ax, cx);
    float b = std::max(ax, cx);
    float x = bx, w = bx, v = bx;
    float fx = f(x);
    float fw = fx, fv = fx;
    float d = 0.0f, e = 0.0f;
    for (int iter = 1; iter <= maxIterations; ++iter) {
        float xm = 0.5f * (a + b);
        // kZeps keeps the tolerance above zero when x is 0. At x = 5 with tol 2e-4, tol1 is about
        // 0.001.
        float tol1 = static_cast<float>(tol * std::fabs(x) + kZeps);
        float tol2 = 2.0f * tol1;
        if (std::fabs(x - xm) <= (tol2 - 0.5f * (b - a))) return {fx, x, true};
        if (std::fabs(e) > tol1) {
            float r = (x - w) * (fx - fv);
            float q = (x - v) * (fx - fw);
            float p = (x - v) * q - (x - w) * r;
            q = 2.0f * (q - r);
            if (q > 0.0f) p = -p;
            q = std::fabs(q);
            float etemp = e;
            e = d;
            // The parabolic step is taken only if it is under half the step before last and lands
            // inside the interval. A zero q always fails the first test, so p / q never divides by
            // zero.
            if (std::fabs(p) >= std::fabs(0.5f * q * etemp) || p <= q * (a - x) ||
                p >= q * (b - x)) {
                // Golden section into the larger part: for a = 0, b = 1, x = 0.4, e is 0.6 and d
                // about 0.229.
                e = (x >= xm ? a - x : b - x);
                d = kCGold * e;
            } else {
                d = p / q;
                float u = x + d;
                if (u - a < tol2 || b - u < tol2) d = Sign(tol1, xm - x);
            }
        } else {
            e = (x >= xm ? a - x : b - x);
            d = kCGold * e;
        }
        // No probe lies closer to x than tol1, where the values would hardly differ.
        float u = (std::fabs(d) >= tol1 ? x + d : x + Sign(tol1, d));
        float fu = f(u);
        if (fu <= fx) {
            if (u >= x)
                a = x;
            else
                b = x;
            v = w;
            w = x;
            x = u;
            fv = fw;
            fw = fx;
            fx = fu;
        } else {
            if (u < x)
                a = u;
            else
                b = u;
            // The equality tests let new points replace duplicates, since x, w and v all start at
            // bx.
            if (fu <= fw || w == x) {
                v = w;
                w = u;
                fv = fw;
                fw = fu;
            } else if (fu <= fv || v == x || v == w) {
                v = u;
                fv = fu;
            }
        }
    }
    return {fx, x, false};
}

double Minimise(std::span<double> p, double ftol, std::span<const double> scale, int maximum,
                int& iteration, int& status, const Objective& f, MinimiserHooks& hooks) {
    auto setStatus = [&status](int code) {
        if (status == kFitNone) status = code;
    };
    const std::size_t n = p.size();
    iteration = 0;

    std::vector<float> xi, pt, xit;
    std::vector<double> ptt;
    std::optional<LineSearch> line;
    const char* failure = nullptr;
    try {
        // Set ahead of each allocation, so that the handler logs the one that failed.
        failure = "allocation failure 2 in matrix()";
        xi.assign(n * n, 0.0f);
        failure = "allocation failure in vector()";
        pt.assign(n, 0.0f);
        xit.assign(n, 0.0f);
        failure = "allocation failure in dvector()";
        ptt.assign(n, 0.0);
        line.emplace(f, n);
    } catch (const std::bad_alloc&) {
        // The user's work must survive: report and keep p where it is.
        hooks.Log(failure);
        setStatus(kFitNumericalError);
        return SanitiseObjective(f(p));
    }
    for (std::size_t i = 0; i < n; ++i) xi[i * n + i] = 1.0f;  // row-major: xi[row * n + column]

    float fret = SanitiseObjective(f(p));
    for (std::size_t j = 0; j < n; ++j) pt[j] = static_cast<float>(p[j]);

    auto lineFailed = [&]() {
        hooks.Log("Too many iterations in brent");
        setStatus(kFitNumericalError);
    };

    for (;;) {
        float fp = fret;
        hooks.IterationStarted(iteration, fret);
        float del = 0.0f;
        std::size_t ibig = 0;
        bool leave = false;
        for (std::size_t i = 0; i < n; ++i) {
            // Directions are the columns of xi. A copy is searched because LineSearch::Minimise
            // overwrites its direction with the displacement.
            for (std::size_t j = 0; j < n; ++j) xit[j] = xi[j * n + i];
            hooks.BeforeLineMinimisation(static_cast<int>(i + 1));
            float fptt = fret;
            bool ok = line->Minimise(p, xit, fret);
            bool abort = hooks.AfterLineMinimisation();
            if (!ok) {
                lineFailed();
                leave = true;
                break;
            }
            if (abort) {
                hooks.Log("Aborted");
                setStatus(kFitAborted);
                leave = true;
                break;
            }
            // Remember the direction with the largest decrease in this sweep, the candidate for
            // replacement.
            if (std::fabs(fptt - fret) > del) {
                del = std::fabs(fptt - fret);
                ibig = i;
            }
        }
        if (leave) break;

        bool settled = true;
        // scale holds an absolute tolerance for each variable. This test precedes the iteration
        // limit, so a last sweep that settles counts as converged.
        for (std::size_t j = 0; j < n && settled; ++j)
            settled = std::fabs(p[j] - pt[j]) <= scale[j];
        if (settled) {
            hooks.Log("Converged");
            setStatus(kFitConverged);
            break;
        }
        // iteration starts at 0, so a maximum of 0 still allows one full sweep.
        if (iteration >= maximum) {
            hooks.Log("Iters over");
            setStatus(kFitItersOver);
            break;
        }
        // Relative test: 100 falling to 99.9999 with ftol 1e-5 compares 0.002 with 0.0002 and
        // stops. Using >= also stops when both values are 0.
        if ((std::fabs(fp) + std::fabs(fret)) * ftol >= 2.0 * std::fabs(fp - fret)) {
            hooks.Log("No decrease");
            setStatus(kFitNoDecrease);
            break;
        }
        if (iteration == 200) hooks.Log("powell exceeding maximum iterations.");

        for (std::size_t j = 0; j < n; ++j) {
            // Extrapolates the sweep by its own length: from 1 to 3 gives 5. pt must be read here
            // before it takes the new start point.
            ptt[j] = 2.0 * p[j] - pt[j];
            xit[j] = static_cast<float>(p[j] - pt[j]);
            pt[j] = static_cast<float>(p[j]);
        }
        float fptt = SanitiseObjective(f(ptt));
        if (fptt < fp) {
            double s1 = fp - fret - del;
            double s2 = fp - fptt;
            // A negative t favours the new direction. With fp 10, fret 6, fptt 5 and del 2, s1 is
            // 2, s2 is 5 and t = 24 - 50 = -26, so the line is searched.
            float t = static_cast<float>(2.0 * (fp - 2.0 * fret + fptt) * s1 * s1 - del * s2 * s2);
            if (t < 0.0f) {
                bool ok = line->Minimise(p, xit, fret);
                if (!ok) {
                    lineFailed();
                    break;
                }
                for (std::size_t j = 0; j < n; ++j) {
                    // The last column fills the place of the direction that gained most, and the
                    // displacement becomes the last. Dropping that one helps keep the set linearly
                    // independent.
                    xi[j * n + ibig] = xi[j * n + (n - 1)];
                    xi[j * n + (n - 1)] = xit[j];
                }
            }
        }
        ++iteration;
    }
    return fret;
}

}  // namespace kiv
