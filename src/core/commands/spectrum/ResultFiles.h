#pragma once
// The three result files of a spectrum's current dataset: the component
// table "comps.dat", the peak table "peaks.dat" and the saved batch file
// "params.lrn" that rebuilds the component structure. Every line ends with
// CR LF; each file is written whole (a temporary file in the same folder,
// then renamed), and none of them replaces the batch file being recorded or
// kiv.log. Writers answer false and say why in *problem.
#include <string>
#include <vector>

#include "base/Result.h"

#include "menus/MenuTree.h"

namespace kiv {

class Component1Dim;
class SpectrumBase;
class Spectrum1Dim;
class BatchProcessor;
class Peak;

// dir/name, or name alone when dir is empty.
std::string ResultPath(const std::string& dir, const std::string& name);

// Writes lines (each followed by CR LF) to path through a temporary file;
// the reason when the file could not be written (an existing file is then
// kept whole).
Status WriteLinesWhole(const std::string& path, const std::vector<std::string>& lines);
// The same for a text written as it is.
Status WriteTextWhole(const std::string& path, const std::string& text);

std::vector<std::string> ComponentTableLines(Spectrum1Dim& s);
// rows receives the table rows without the header (for the Log page).
std::vector<std::string> PeakTableLines(Spectrum1Dim& s, const MenuBar& bar, std::vector<std::string>* rows = nullptr);
std::vector<std::string> ParameterFileLines(SpectrumBase& s, const MenuBar& bar);

// Refuses path when it is the batch file batch records or kiv.log; the
// commands ask this before they write a result file.
Status MayWriteOver(const BatchProcessor& batch, const std::string& path);

Status WriteComponentTable(Spectrum1Dim& s, const std::string& path);
Status WritePeakTable(Spectrum1Dim& s, const MenuBar& bar, const std::string& path,
                      std::vector<std::string>* rows = nullptr);
Status WriteParameterFile(SpectrumBase& s, const MenuBar& bar, const std::string& path);

// "model.lrn": a batch file that rebuilds the whole model of the current
// dataset: the windows and their components as params.lrn has them, then
// labels, attachments, links, every parameter's record and the excluded
// ranges. ownDatasetEntry is this dataset's entry in the list of datasets a
// link names in the modes that span spectra (-1 in the others).
std::vector<std::string> ModelFileLines(SpectrumBase& s, const MenuBar& bar, int ownDatasetEntry = -1);
Status WriteModelFile(SpectrumBase& s, const MenuBar& bar, const std::string& path, int ownDatasetEntry = -1);


}  // namespace kiv
