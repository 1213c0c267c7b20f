#pragma once
// Process-wide evaluation settings. Header-only on purpose: the confirmation
// rule in ui/ reads ConfirmationLevel from here without linking this module.
#include <string>

namespace kiv {

struct EvaluationSettings {
    int EvaluationMode = 0;       // 0 single, 1 dataset, 2 multi, 3 all
    int MaxIterations = 30;       // 5 .. 200
    int DisplayFrequency = 1;     // 0 .. 100
    float RequestedPrecision = 1e-5f;  // 1e-6 .. 0.01
    int PeakPositioning = 0;      // 0 moment, 1 quadratic, 2 3pt Gaussian, 3 chord
    int UncertaintyMode = 0;      // 0 Poisson expected, 1 Poisson actual, 2 unity, 3 percentage
    float UncertaintyPercentage = 1.0f;  // 0.01 .. 100
    std::string DataExtension = "dat";
    std::string DataDirectory = "~/dat";
    int ConfirmationLevel = 1;    // 0 beginner, 1 medium, 2 advanced
    int FitMethod = 1;            // FitMethodValue
    // Powell stops with "No decrease" when an iteration lowers the
    // chi-square by less than this fraction.
    double PowellTolerance = 1e-4;  // 1e-12 .. 0.1
    // Uncertainties by the chi-square rise, one value at a time with the
    // others held, instead of from the covariance at the best point.
    bool UncertaintiesByScan = false;
};

enum FitMethodValue : int { FitMethodPowell = 0, FitMethodLevenbergMarquardt = 1 };

// The one instance, alive for the whole run.
inline EvaluationSettings& Settings() {
    static EvaluationSettings settings;
    return settings;
}

// Back to the start-up values (start-up itself and tests).
inline void ResetSettings() { Settings() = EvaluationSettings{}; }

// The ranges the settings dialogs offer; a batch answer outside them is
// refused, so a batch line can set nothing the dialogs could not.
inline constexpr int kMaxIterationsRange[] = {5, 200};
inline constexpr int kDisplayFrequencyRange[] = {0, 100};
inline constexpr double kRequestedPrecisionRange[] = {1e-6, 0.01};
inline constexpr double kUncertaintyPercentageRange[] = {0.01, 100};

// Empty when the fit settings are in their ranges, else what is wrong.
inline std::string FitParametersProblem(long maxIterations, long displayFrequency, double precision) {
    if (maxIterations < kMaxIterationsRange[0] || maxIterations > kMaxIterationsRange[1])
        return "Max # of iterations must be from 5 to 200";
    if (displayFrequency < kDisplayFrequencyRange[0] || displayFrequency > kDisplayFrequencyRange[1])
        return "Display frequency must be from 0 to 100";
    if (!(precision >= kRequestedPrecisionRange[0] && precision <= kRequestedPrecisionRange[1]))
        return "Requested precision must be from 1E-6 to 0.01";
    return {};
}

inline std::string UncertaintyPercentageProblem(double percent) {
    if (!(percent >= kUncertaintyPercentageRange[0] && percent <= kUncertaintyPercentageRange[1]))
        return "Rel. uncertainty % must be from 0.01 to 100";
    return {};
}

// Labels of the selectable values, in the order of their numbers.
inline const char* const kEvaluationModeLabels[] = {"&Single", "&Dataset", "&Multi", "&All"};
inline const char* const kPeakPositioningLabels[] = {"&Moment", "&Quadratic", "&3ptGaussian",
                                                     "&Chord"};
inline const char* const kUncertaintyModeLabels[] = {"Poisson (&expected)", "Poisson (&actual)",
                                                     "&Unity", "&Percentage"};
inline const char* const kConfirmationLevelLabels[] = {"&Beginner", "&Medium", "&Advanced"};

}  // namespace kiv
