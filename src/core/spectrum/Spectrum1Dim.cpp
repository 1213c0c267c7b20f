/*
 * Holds the channel arrays of a one-dimensional spectrum and prepares them for use. Allocate sizes
 * the arrays for each dataset, the counts are then stored, and SetUp brings the channels into
 * ascending order and derives precision, widths and scales for display. Channel access goes
 * through cur_, which points at the current dataset's arrays and must be aimed again whenever
 * data_ is rebuilt or copied. Envelope and auxiliary values stay empty until first needed.
 */
#include "spectrum/Spectrum1Dim.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <fstream>
#include <sstream>

#include "spectrum/SpectrumDocument.h"
#include "settings/EvaluationSettings.h"
#include "spectrum/SpectrumMath.h"

namespace kiv {

// Modes 0 and 1 share the default branch, where -100 gives 10 and 0.25 gives 1. In mode 3 with 2
// percent, 50 gives 1 and 0.25 gives 0.02.
float UncertaintyForCount(double count, int mode, double percentage) {
    const double a = std::fabs(count);
    switch (mode) {
    case 2:
        return 1.0f;
    case 3:
        return ToFloat(std::max(a, 1.0) * percentage * 0.01);
    default:
        return a >= 1.0 ? ToFloat(std::sqrt(a)) : 1.0f;
    }
}

Spectrum1Dim::Spectrum1Dim() { SpectrumType = 1; }
Spectrum1Dim::~Spectrum1Dim() = default;

bool Spectrum1Dim::CanRead(const std::string& path, ViewKind view) {
    return view == ViewKind::OneDim && SpectrumBase::CanRead(path, view);
}

bool Spectrum1Dim::Allocate(SpectrumDocument* document) {
    if (!SpectrumBase::Allocate(document)) return false;
    data_.clear();
    data_.resize(DatasetCount);
    // The resize may have moved the arrays, so cur_ is aimed anew. CurrentDataset must be below
    // DatasetCount here.
    cur_ = &data_[CurrentDataset];
    for (int i = 0; i < DatasetCount; ++i) {
        AppendRoot(i);
        SelectDataset(i);
        data_[i].Counts.assign(PointCount, 0.0f);
        data_[i].Uncertainties.assign(PointCount, 1.0f);
    }
    uncertaintyMode_ = Settings().UncertaintyMode;
    uncertaintyPercentage_ = Settings().UncertaintyPercentage;
    return true;
}

void Spectrum1Dim::DatasetSelected() {
    // An index out of range leaves cur_ where it was.
    if (CurrentDataset >= 0 && CurrentDataset < static_cast<int>(data_.size())) cur_ = &data_[CurrentDataset];
}

void Spectrum1Dim::CopyOneDimTo(Spectrum1Dim& copy) const {
    CopyBaseTo(copy);
    copy.SpectrumNumber = SpectrumNumber;
    copy.data_ = data_;
    copy.uncertaintyMode_ = uncertaintyMode_;
    copy.uncertaintyPercentage_ = uncertaintyPercentage_;
    // cur_ must point into the copy, not the source. It starts at the copy's own empty arrays, so
    // it stays valid when the copy has no dataset to select.
    copy.cur_ = &copy.empty_;
    copy.DatasetSelected();
}

std::unique_ptr<SpectrumBase> Spectrum1Dim::CloneSpectrum() const {
    auto copy = std::make_unique<Spectrum1Dim>();
    CopyOneDimTo(*copy);
    return copy;
}

void Spectrum1Dim::SetEnvelope(int channel, float value) {
    EnsureEnvelope();
    cur_->Envelope[channel] = value;
}

void Spectrum1Dim::SetAuxValue(int channel, float value) {
    if (cur_->AuxValues.empty()) cur_->AuxValues.assign(PointCount, 0.0f);
    cur_->AuxValues[channel] = value;
}

void Spectrum1Dim::EnsureEnvelope() {
    if (cur_->Envelope.empty() && PointCount > 0) cur_->Envelope.assign(PointCount, 0.0f);
}

void Spectrum1Dim::StoreCount(int channel, double value) {
    const float v = ToFloat(value);
    cur_->Counts[channel] = v;
    cur_->Uncertainties[channel] = UncertaintyForCount(v, uncertaintyMode_, uncertaintyPercentage_);
    // Overwrites an energy already stored for the channel, so real energies must be set after this
    // call.
    EnergyTable[channel] = static_cast<float>(channel);
}

float Spectrum1Dim::MaxCount(int first, int last, bool withUncertainty) const {
    float m = GetCount(first);
    for (int c = first + 1; c <= last; ++c)
        m = std::max(m, withUncertainty ? GetCount(c) + GetUncertainty(c) : GetCount(c));
    return m;
}

float Spectrum1Dim::MinCount(int first, int last, bool withUncertainty) const {
    float m = GetCount(first);
    for (int c = first + 1; c <= last; ++c)
        m = std::min(m, withUncertainty ? GetCount(c) - GetUncertainty(c) : GetCount(c));
    return m;
}

void Spectrum1Dim::AddToEnvelope(const float* values, int first, int last) {
    if (!values || PointCount <= 0) return;
    EnsureEnvelope();
    const int a = std::max(first, 0), b = std::min(last, PointCount - 1);
    // values stays indexed from first when the range is cut: with first = -2, channel 0 takes
    // values[2].
    for (int c = a; c <= b; ++c) cur_->Envelope[c] += values[c - first];
}

// Given the same values and range, takes out what AddToEnvelope put in, up to float rounding.
void Spectrum1Dim::RemoveFromEnvelope(const float* values, int first, int last) {
    if (!values || PointCount <= 0) return;
    EnsureEnvelope();
    const int a = std::max(first, 0), b = std::min(last, PointCount - 1);
    for (int c = a; c <= b; ++c) cur_->Envelope[c] -= values[c - first];
}

void Spectrum1Dim::ReverseChannels() {
    std::reverse(EnergyTable.begin(), EnergyTable.end());
    for (auto& d : data_) {
        std::reverse(d.Counts.begin(), d.Counts.end());
        std::reverse(d.Uncertainties.begin(), d.Uncertainties.end());
        std::reverse(d.AuxValues.begin(), d.AuxValues.end());
        std::reverse(d.Envelope.begin(), d.Envelope.end());
    }
    for (auto& r : RootSettingsList) {
        // Markers point at channels; keep them on the same data.
        if (r.FirstMarker >= 0) r.FirstMarker = PointCount - 1 - r.FirstMarker;
        if (r.LastMarker >= 0) r.LastMarker = PointCount - 1 - r.LastMarker;
        // Reversal turns the markers' order round: with 100 points, 10 and 30 become 89 and 69,
        // swapped here to 69 and 89.
        if (r.FirstMarker > r.LastMarker) std::swap(r.FirstMarker, r.LastMarker);
    }
}

// Returns false before changing anything when there is no channel or the arrays do not match the
// point and dataset counts. Orientation comes first because it moves counts, markers and energies
// together.
bool Spectrum1Dim::SetUp() {
    const int n = PointCount;
    if (n < 1 || static_cast<int>(EnergyTable.size()) != n || data_.size() != static_cast<size_t>(DatasetCount))
        return false;

    // 1. Orientation: channels ascend in the table's own scale.
    const bool descending = EnergyTable[0] > EnergyTable[n - 1];
    if (descending) ReverseChannels();
    // Descending order is read as binding energy just when the scale is not already known.
    const bool binding = EnergiesAreBinding || (descending && !EnergyScaleKnown);
    EnergiesAreBinding = binding;
    for (auto& r : RootSettingsList)
        if (binding || descending) {
            r.ScaleFlags |= ScaleBinding;
            r.DisplayFlags |= DisplayReversed;
        }

    // 2. Energy steps.
    double prev = EnergyTable[0], minStep = 1e30, maxStep = 0.0;
    for (int j = 1; j < n; ++j) {
        const double d = EnergyTable[j] - prev;
        // A step counts when it exceeds a millionth of the energy. prev moves on just then, so
        // tiny changes add up until they count, and repeated energies cannot make minStep zero.
        if (std::fabs(d) > std::fabs(static_cast<double>(EnergyTable[j])) * 1e-6 && d != 0.0) {
            minStep = std::min(minStep, std::fabs(d));
            maxStep = std::max(maxStep, std::fabs(d));
            prev = EnergyTable[j];
        }
    }
    // 3.
    ChannelDigits = static_cast<int16_t>(TruncInt(std::log10(static_cast<double>(n)) + 1.99));
    // 4.
    int p = TruncInt(std::log10(minStep * 0.01));
    if (p > 0) p = 0;
    // Steps count as uneven when the largest is more than about 1.26 times the smallest (0.1 in
    // log10).
    if (maxStep > 0.0 && std::fabs(std::log10(minStep / maxStep)) > 0.1 && !RootSettingsList.empty())
        RootSettingsList[CurrentDataset].DisplayFlags |= DisplayLogScale;
    EnergyAxis.Precision = ClampInt16(-p);
    // 5.
    const double emax = std::max(std::fabs(EnergyTable[0]), std::fabs(EnergyTable[n - 1]));
    const int q = emax > 0.0 ? TruncInt(std::log10(emax)) : 0;
    // Room for the q + 1 digits before the point, the point and the decimals: 1200 with two
    // decimals has q = 3 and width 7, as in "1200.00".
    EnergyAxis.Width = ClampInt16(EnergyAxis.Precision + q + 2);
    if (q > 6) EnergyAxis.Precision = -1;

    // 6. Count steps over all datasets, last to first.
    MinCountStep = 1e30f;
    // cprev, base and cStep run on from dataset to dataset, so cStep ends as the smallest step
    // over all of them.
    double cprev = GetCount(0), base = std::fabs(cprev), cStep = 1e30;
    double minCount = cprev, maxCount = cprev;
    for (int d = DatasetCount - 1; d >= 0; --d) {
        SelectDataset(d);
        for (int k = 1; k < n; ++k) {
            const double diff = GetCount(k) - cprev;
            // Unlike for the energies, the threshold is a millionth of the last accepted step, or
            // of the first count before there is one.
            if (std::fabs(diff) > base * 1e-6 && diff != 0.0) {
                base = std::fabs(diff);
                cStep = std::min(cStep, std::fabs(diff));
                cprev = GetCount(k);
            }
        }
        MinCountStep = std::min(MinCountStep, ToFloat(cStep));
        minCount = std::min<double>(minCount, MinCount(0, n - 1, false));
        maxCount = std::max<double>(maxCount, MaxCount(0, n - 1, false));
    }
    // 7.
    CountAxis.Precision = ClampInt16(-std::min(0, TruncInt(std::log10(cStep * 0.05))));
    // low lies a decade under the smallest count and is -1 when that count is zero or negative.
    // Counts from 500 to 20000 give low 1 and high 4.
    const int low = minCount * 0.1 > 0.0 ? TruncInt(std::log10(std::fabs(minCount * 0.1))) : -1;
    const int high = maxCount != 0.0 ? TruncInt(std::log10(std::fabs(maxCount))) : 0;
    CountAxis.Width = ClampInt16(CountAxis.Precision + high + 2);
    if (high > 6 || high - low > 4) CountAxis.Precision = -1;

    // 8.
    for (int d = 0; d < DatasetCount; ++d) {
        SelectDataset(d);
        // A span of 3 sets scale 2 and one of 4 or more sets scale 3; up to 2 the root keeps its
        // scale.
        if (std::abs(high - low) > 2) RootSettingsList[d].IntensityScale = high - low >= 4 ? 3 : 2;
        // The optional hook runs last, so it finds the axes and this dataset's scale already
        // worked out.
        if (RootSetUp) RootSetUp(*this, d);
    }
    return true;
}

bool Spectrum1Dim::ApplyCalibrationFile(const std::string& directory) {
    std::ifstream in(directory + "/KIV.CAL", std::ios::binary);
    if (!in) return true;
    SpectrumDocument reader;
    bool found = false;
    double intercept = 0.0, factor = 1.0;
    std::string line;
    while (std::getline(in, line)) {
        // A stream per line keeps a short line from drawing its missing values from the next one.
        std::istringstream one(line);
        reader.ResetLine();
        reader.ReadStatus = ReadOk;
        const int32_t number = reader.ReadInteger(one);
        // A line lacking one of its first three numbers ends the search; the lines after it are
        // not read.
        if (reader.ReadStatus != ReadOk) break;
        const double a = reader.ReadReal(one);
        if (reader.ReadStatus != ReadOk) break;
        const double b = reader.ReadReal(one);
        if (reader.ReadStatus != ReadOk) break;
        const double extra = reader.ReadReal(one);
        if (reader.ReadStatus == ReadOk) {
            CountAxis.Unit = "Arb. u";
            CountAxis.Offset = extra;
        }
        if (number >= SpectrumNumber) {
            found = true;
            intercept = a;
            factor = b;
            break;
        }
    }
    if (found) {
        // With factor 2 and intercept 5, 10 becomes 25. The table is changed in place, so a second
        // call would calibrate the calibrated values again.
        for (auto& e : EnergyTable) e = ToFloat(e * factor + intercept);
        EnergyAxis.Unit = "eV";
        EnergyAxis.Offset = intercept;
        EnergyAxis.Factor = factor;
    }
    return true;
}

}  // namespace kiv
