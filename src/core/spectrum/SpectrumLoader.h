#pragma once
// Opening a spectrum file: recognition, reading, set-up, and the failure
// messages. A VAMAS file may give further spectra, named after the file
// with "_1", "_2", ... appended; each is set up and owned by its entry.
#include <memory>
#include <string>
#include <vector>

#include "spectrum/SpectrumBase.h"

namespace kiv {

class Ui;

struct LoadedSpectrum {
    std::string Name;  // the path as given, or path + "_" + n for further spectra
    std::unique_ptr<SpectrumBase> Spectrum;
};

// Not a Result: a failure carries its message box's caption beside the
// message, a success the directory and extension to remember.
struct LoadOutcome {
    bool Ok = false;
    ViewKind View = ViewKind::OneDim;  // which template shows the spectra
    std::vector<LoadedSpectrum> Spectra;
    std::string Caption;  // of the failure message, when not Ok
    std::string Message;
    std::string DataDirectory;  // remembered on success
    std::string DataExtension;  // empty when the name has no "."
};

// Reads the file; on failure shows the message box through ui (when given)
// and answers the outcome without spectra. On success the settings'
// DataDirectory and DataExtension are updated.
LoadOutcome LoadSpectrumFile(const std::string& path, Ui* ui);

// The load command's batch answer: the path exactly as it was given.
inline std::string LoadBatchAnswer(const std::string& path) { return path; }

// Directory part of a path ("." when it has none) and the text after the last
// "." of its file name (empty when there is none).
std::string DirectoryOf(const std::string& path);
std::string ExtensionOf(const std::string& path);

}  // namespace kiv
