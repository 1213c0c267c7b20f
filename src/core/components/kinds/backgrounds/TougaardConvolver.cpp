/*
 * Evaluates the Tougaard loss sum, directly for short ranges and by FFT for longer ones. The FFT
 * path prepares kernel and weights, makes sure buffers and plans fit the padded length, multiplies
 * the two spectra and transforms back. Buffers and plans persist between calls and are replaced
 * together when the length changes.
 */
#include "components/kinds/backgrounds/TougaardConvolver.h"

#include <fftw3.h>

#include <algorithm>
#include <cstring>

namespace kiv::bgmath {

namespace {
// Below this many channels the direct sum is faster than three transforms.
constexpr int DirectLimit = 96;
}

TougaardConvolver::~TougaardConvolver() { Release(); }

// Resets every pointer and the size, so a second call, as from the destructor after Plan, frees
// nothing twice.
void TougaardConvolver::Release() {
    if (forward_) fftw_destroy_plan(static_cast<fftw_plan>(forward_));
    if (backward_) fftw_destroy_plan(static_cast<fftw_plan>(backward_));
    fftw_free(realA_);
    fftw_free(realB_);
    fftw_free(specA_);
    fftw_free(specB_);
    forward_ = backward_ = nullptr;
    realA_ = realB_ = nullptr;
    specA_ = specB_ = nullptr;
    size_ = 0;
}

// For n = 191 the result is 192 = 2^6 * 3; anything below 1 gives 1.
int TougaardConvolver::GoodSize(int n) {
    for (int m = std::max(n, 1);; ++m) {
        int r = m;
        for (int p : {2, 3, 5, 7})
            while (r % p == 0) r /= p;
        if (r == 1) return m;
    }
}

void TougaardConvolver::Plan(int size) {
    if (size == size_) return;
    Release();
    const int bins = size / 2 + 1;
    realA_ = fftw_alloc_real(size_t(size));
    realB_ = fftw_alloc_real(size_t(size));
    specA_ = fftw_alloc_complex(size_t(bins));
    specB_ = fftw_alloc_complex(size_t(bins));
    forward_ = fftw_plan_dft_r2c_1d(size, realA_, static_cast<fftw_complex*>(specA_), FFTW_ESTIMATE);
    backward_ = fftw_plan_dft_c2r_1d(size, static_cast<fftw_complex*>(specA_), realA_, FFTW_ESTIMATE);
    size_ = size;
}

void TougaardConvolver::Compute(std::span<const double> energy, std::span<const double> counts,
                                const TougaardSetup& s, std::span<double> values) {
    const int n = s.hi - s.lo;  // number of weighted channels
    if (n < 0) return;
    if (n < DirectLimit) {
        TougaardDirect(energy, counts, s, values, kernel_, weighted_);
        return;
    }
    TougaardPrepare(energy, counts, s, kernel_, weighted_);
    // Correlation out[i] = sum_{m} K[m] W[i + m]: with the weights reversed it
    // is the linear convolution (K * Wr)[n - 1 - i], free of wrap-around for
    // transform lengths of at least 2n - 1.
    const int size = GoodSize(2 * n - 1);
    Plan(size);
    const int bins = size / 2 + 1;
    // The padding must be zeroed on each call, since the previous inverse transform left its
    // output in realA_.
    std::fill(realA_, realA_ + size, 0.0);
    std::fill(realB_, realB_ + size, 0.0);
    std::copy(kernel_.begin(), kernel_.begin() + n, realA_);
    for (int j = 0; j < n; ++j) realB_[j] = weighted_[size_t(n - 1 - j)];
    auto* fa = static_cast<fftw_complex*>(specA_);
    auto* fb = static_cast<fftw_complex*>(specB_);
    auto fwd = static_cast<fftw_plan>(forward_);
    fftw_execute_dft_r2c(fwd, realA_, fa);
    // The plan was made for realA_ and specA_; running it on the other pair relies on fftw_alloc
    // giving equal alignment.
    fftw_execute_dft_r2c(fwd, realB_, fb);
    // FFTW's transforms are unnormalised: forward and back multiplies by size.
    const double scale = 1.0 / size;
    for (int k = 0; k < bins; ++k) {
        const double re = fa[k][0] * fb[k][0] - fa[k][1] * fb[k][1];
        const double im = fa[k][0] * fb[k][1] + fa[k][1] * fb[k][0];
        fa[k][0] = re * scale;
        fa[k][1] = im * scale;
    }
    fftw_execute_dft_c2r(static_cast<fftw_plan>(backward_), fa, realA_);
    // With n = 3, output 0 is convolution element 2: K0 W0 + K1 W1 + K2 W2.
    for (int i = 0; i < n; ++i) values[size_t(i)] = realA_[n - 1 - i] * s.b + s.base;
    // The topmost channel has nothing above it to lose energy from.
    values[size_t(n)] = s.base;
}

}  // namespace kiv::bgmath
