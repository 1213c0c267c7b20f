#pragma once
// What the last fit of a dataset found: the fitted values with their
// uncertainties, their covariance when there is one, how the fit ended and
// what makes its result doubtful. The dataset's root holds it; reports,
// tables and the peak report read it from there. A parameter's Step stays
// the minimiser's step: nothing of a result is written into the model.
#include <cstddef>
#include <string>
#include <vector>

namespace kiv {

struct FitOutcome {
    struct Variable {
        int WindowNumber = 0;  // of the component holding the parameter
        int Index = 0;         // parameter record
        std::string Label;     // "component label: parameter name"
        std::string Name;      // the parameter's name alone
        double Value = 0.0;
        double Uncertainty = 0.0;
        bool AtLimit = false;  // ended within a hair of one of its limits
    };
    std::vector<Variable> Variables;
    // Row-major, Variables.size() squared; empty when the matrix was
    // singular and the uncertainties came from the chi-square rise.
    std::vector<double> Matrix;

    int Status = 0;           // FitStatusCode of the minimiser
    int Method = 0;           // FitMethodValue
    int Iterations = 0;       // number of the last iteration
    int IterationCap = 0;     // the cap it ran under
    int Points = 0;           // channels the chi-square used
    double ChiSquare = 0.0;   // normalised, at the best point
    bool PoissonWeights = true;  // the weights were counting statistics
    bool Singular = false;       // no covariance: the normal matrix was singular
    bool IllConditioned = false; // some pair of variables is correlated to within a hair of 1

    bool HasCovariance() const { return !Matrix.empty(); }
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
