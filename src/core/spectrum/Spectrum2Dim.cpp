/*
 * Keeps two float matrices per dataset, each stored row by row in a flat vector, and gives
 * bounds-checked access to those of the selected dataset. Rows, Columns and the base sizes must be
 * set before Allocate, which sizes and zeroes the storage. The getters and setters then go through
 * Cell, so a read that misses answers 0 and a write that misses is dropped.
 */
#include "spectrum/Spectrum2Dim.h"

namespace kiv {

Spectrum2Dim::Spectrum2Dim() {
    SpectrumType = 2;
    TypeName = "Spectrum 2Dim";
}

Spectrum2Dim::~Spectrum2Dim() = default;

bool Spectrum2Dim::CanRead(const std::string& path, ViewKind view) {
    return view == ViewKind::TwoDim && SpectrumBase::CanRead(path, view);
}

std::unique_ptr<SpectrumBase> Spectrum2Dim::CloneSpectrum() const {
    auto copy = std::make_unique<Spectrum2Dim>();
    CopyBaseTo(*copy);
    copy->SpectrumType = SpectrumType;
    copy->View = View;
    return copy;
}

bool Spectrum2Dim::Allocate(SpectrumDocument* document) {
    // Checked before the base allocates, so a refusal here leaves the spectrum unchanged. A side
    // of 0 passes and gives empty matrices.
    if (Rows < 0 || Columns < 0 || Rows > MaxSide || Columns > MaxSide) return false;
    if (!SpectrumBase::Allocate(document)) return false;
    matrices_.clear();
    matrices_.resize(DatasetCount);
    for (int i = 0; i < DatasetCount; ++i) {
        AppendRoot(i);
        // The loop ends with the last dataset selected, the same one the base Allocate leaves
        // current.
        SelectDataset(i);
        matrices_[i].First.assign(static_cast<size_t>(Rows) * Columns, 0.0f);
        matrices_[i].Second.assign(static_cast<size_t>(Rows) * Columns, 0.0f);
    }
    State[0] = State[1] = 0;
    return true;
}

void Spectrum2Dim::DatasetSelected() {}

const float* Spectrum2Dim::Cell(const std::vector<float>& m, int point, int row, int column) const {
    if (point != 0 || row < 0 || column < 0 || row >= Rows || column >= Columns) return nullptr;
    // With 10 columns, row 2 and column 3 give index 23. The size test below still matters when
    // Rows or Columns were changed after Allocate.
    const size_t i = static_cast<size_t>(row) * Columns + column;
    return i < m.size() ? &m[i] : nullptr;
}

float Spectrum2Dim::GetMatrixValue(int point, int row, int column) const {
    if (CurrentDataset < 0 || CurrentDataset >= static_cast<int>(matrices_.size())) return 0.0f;
    const float* c = Cell(matrices_[CurrentDataset].First, point, row, column);
    return c ? *c : 0.0f;
}

float Spectrum2Dim::GetSecond(int point, int row, int column) const {
    if (CurrentDataset < 0 || CurrentDataset >= static_cast<int>(matrices_.size())) return 0.0f;
    const float* c = Cell(matrices_[CurrentDataset].Second, point, row, column);
    return c ? *c : 0.0f;
}

void Spectrum2Dim::SetMatrixValue(int point, int row, int column, float value) {
    if (CurrentDataset < 0 || CurrentDataset >= static_cast<int>(matrices_.size())) return;
    if (auto* c = const_cast<float*>(Cell(matrices_[CurrentDataset].First, point, row, column))) *c = value;
}

void Spectrum2Dim::SetSecond(int point, int row, int column, float value) {
    if (CurrentDataset < 0 || CurrentDataset >= static_cast<int>(matrices_.size())) return;
    if (auto* c = const_cast<float*>(Cell(matrices_[CurrentDataset].Second, point, row, column))) *c = value;
}

}  // namespace kiv
