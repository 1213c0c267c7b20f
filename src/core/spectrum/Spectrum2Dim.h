#pragma once
// A spectrum of one square matrix per energy point (an image per energy
// step). Only the matrix of energy point 0 is stored; the others read as 0.
#include <vector>

#include "spectrum/SpectrumBase.h"

namespace kiv {

class Spectrum2Dim : public SpectrumBase {
public:
    Spectrum2Dim();
    ~Spectrum2Dim() override;

    const char* ClassName() const override { return "Spectrum2Dim"; }
    // Copies the base part, SpectrumType and View; not the matrices.
    std::unique_ptr<SpectrumBase> CloneSpectrum() const override;
    bool Allocate(SpectrumDocument* document) override;
    bool CanRead(const std::string& path, ViewKind view) override;
    bool SetUp() override { return true; }

    // Values of the current dataset; cells outside the stored matrix read 0.
    float GetMatrixValue(int point, int row, int column) const;
    float GetSecond(int point, int row, int column) const;
    void SetMatrixValue(int point, int row, int column, float value);
    void SetSecond(int point, int row, int column, float value);

    int32_t MaxValue = 0;
    int32_t MinValue = 0;
    int32_t Rows = 0;
    int32_t Columns = 0;
    int32_t ValueSize = 0;
    uint32_t State[2] = {0, 0};
    // The scale along the columns when the file gives one (the angles or
    // positions of a Scienta image), with its name; empty otherwise.
    std::vector<float> ColumnScale;
    std::string ColumnScaleName;

    static constexpr int32_t MaxSide = 4096;

protected:
    struct DatasetMatrices {
        std::vector<float> First, Second;  // matrix of energy point 0, row by row
    };
    void DatasetSelected() override;
    const float* Cell(const std::vector<float>& m, int point, int row, int column) const;

    std::vector<DatasetMatrices> matrices_;
};

}  // namespace kiv
