#pragma once
// The covariance of the free parameters after a least-squares fit, kept on
// the dataset's root component so that reports and the peak table can print
// uncertainties that respect the correlations.
#include <cstddef>
#include <string>
#include <vector>

namespace kiv {

struct FitCovariance {
    struct Variable {
        int WindowNumber = 0;  // of the component holding the parameter
        int Index = 0;         // parameter record
        std::string Label;     // "component label: parameter name"
    };
    std::vector<Variable> Variables;
    std::vector<double> Matrix;  // row-major, Variables.size() squared

    int Size() const { return static_cast<int>(Variables.size()); }
    double At(int i, int k) const { return Matrix[static_cast<std::size_t>(i * Size() + k)]; }
    // The variable of parameter `index` of the component in window `window`,
    // or -1 when it was not free in the fit.
    int Find(int window, int index) const {
        for (int i = 0; i < Size(); ++i)
            if (Variables[static_cast<std::size_t>(i)].WindowNumber == window &&
                Variables[static_cast<std::size_t>(i)].Index == index)
                return i;
        return -1;
    }
};

}  // namespace kiv
