#pragma once
// The parts of the module kiv, each in its own file; Module.cpp puts them
// together.
#include <string>
#include <vector>

#include <pybind11/pybind11.h>

namespace kiv {
class SpectrumFrameModel;
class Spectrum1Dim;
}

namespace kivpy {

namespace py = pybind11;

// A line that was refused or failed (kiv.BatchError), and a file that could
// not be read (kiv.ReadError, an OSError).
struct BatchFailure {
    std::string Message;
};
struct ReadFailure {
    std::string Message;
};

// Spectra.cpp: the current dataset of a window as arrays (energy, counts,
// uncertainty, fitted, residual, components), scale and metadata; every
// region of a file as arrays and metadata.
py::dict SpectrumOf(kiv::SpectrumFrameModel& frame);
py::list ReadSpectra(const std::string& path);

// Results.cpp: the evaluated model of a window as Python values.
py::list PeaksOf(kiv::SpectrumFrameModel& frame);
py::list ParametersOf(kiv::SpectrumFrameModel& frame);
py::dict QuantificationOf(kiv::SpectrumFrameModel& frame);
py::dict FitOf(kiv::SpectrumFrameModel& frame);

// Evaluate.cpp: one batch file over many spectra, as kiv-batch --jobs runs it.
py::list Evaluate(const py::object& model, const std::vector<std::string>& files, int jobs,
                  const std::vector<std::string>& regions, double timeout, const py::object& summary,
                  const py::object& keep);

}  // namespace kivpy
