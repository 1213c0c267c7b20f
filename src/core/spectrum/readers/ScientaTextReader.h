#pragma once
// Scienta SES text export. Sections in brackets with "key=value" lines:
//   [Info]        Number of Regions, Version
//   [Region n]    Region Name, Dimension 1 name/size/scale (the energies),
//                 for an image also Dimension 2 name/size/scale (angle,
//                 position or slice)
//   [Info n]      Excitation Energy, Energy Scale (Kinetic or Binding),
//                 Acquisition Mode, Number of Sweeps, Step Time, ...
//   [Data n]      one row per energy: the energy, then one value per
//                 Dimension 2 channel (one value in a 1-D region)
// Every region becomes a spectrum window: a 1-D region a Spectrum1Dim, a
// 2-D region a Spectrum2Dim whose single matrix is the whole image (row j
// the energy channel j, column k the Dimension 2 channel k; ColumnScale
// holds the Dimension 2 scale). The first region decides which of the two
// readers takes the file; the other regions are its further spectra.
// Energies are binding energies when the Energy Scale or the Dimension 1
// name says "Binding".
#include <string>
#include <vector>

#include "spectrum/Spectrum1Dim.h"
#include "spectrum/Spectrum2Dim.h"

namespace kiv {

struct SesRegion {
    int Number = 0;  // n of its sections
    std::string Name;
    std::vector<std::string> Comments;
    bool Binding = false;
    double Excitation = -1.0;
    double StepTime = 0.0;  // ms per step, as written
    int Sweeps = 0;
    int Dimensions = 0;
    int64_t Size1 = -1, Size2 = -1;  // as the region header says, -1 when it does not
    std::string Name2;
    std::vector<double> Scale2;
    std::vector<double> Energies;  // one per data row
    std::vector<double> Values;    // row by row, Columns() per row
    int64_t Columns() const { return Dimensions >= 2 ? static_cast<int64_t>(Scale2.size()) : 1; }
};

// Whether the text starts as a SES export does (its first section is [Info]).
bool LooksLikeSesText(std::string_view head);
// Reads every region; false with error set when the text is a SES export
// that cannot be read.
bool ParseSesText(std::string_view text, std::vector<SesRegion>& regions, std::string& error);

class ScientaTextReader : public Spectrum1Dim {
public:
    bool CanRead(const std::string& path, ViewKind view) override;
    bool ReadData(const std::string& path) override;

private:
    std::vector<SesRegion> regions_;
};

class ScientaText2DReader : public Spectrum2Dim {
public:
    bool CanRead(const std::string& path, ViewKind view) override;
    bool ReadData(const std::string& path) override;

private:
    std::vector<SesRegion> regions_;
};

}  // namespace kiv
