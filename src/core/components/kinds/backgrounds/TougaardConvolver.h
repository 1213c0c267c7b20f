#pragma once
// The Tougaard sum depends on the channel distance only, so it is a
// correlation of the loss kernel with the weighted net counts. This evaluates
// it by FFT in O(n log n); the buffers and plans are kept between calls.
#include <span>
#include <vector>

#include "components/kinds/backgrounds/BackgroundMath.h"

namespace kiv::bgmath {

class TougaardConvolver {
public:
    TougaardConvolver() = default;
    TougaardConvolver(const TougaardConvolver&) = delete;
    TougaardConvolver& operator=(const TougaardConvolver&) = delete;
    ~TougaardConvolver();

    // Same result as TougaardDirect (to rounding); values gets hi - lo + 1 entries.
    void Compute(std::span<const double> energy, std::span<const double> counts, const TougaardSetup& s,
                 std::span<double> values);

    // Smallest length >= n whose only prime factors are 2, 3, 5 and 7.
    static int GoodSize(int n);

private:
    void Plan(int size);
    void Release();

    int size_ = 0;
    double* realA_ = nullptr;
    double* realB_ = nullptr;
    void* specA_ = nullptr;  // fftw_complex arrays, kept opaque here
    void* specB_ = nullptr;
    void* forward_ = nullptr;  // fftw_plan
    void* backward_ = nullptr;
    std::vector<double> kernel_, weighted_;
};

}  // namespace kiv::bgmath
