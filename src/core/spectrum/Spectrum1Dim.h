#pragma once
// A spectrum of one count per channel: per dataset the counts, their
// uncertainties, optional auxiliary values and the envelope (the sum of the
// contributing components), all 32-bit reals of PointCount entries.
// Every file reader derives from this class.
#include <string>
#include <vector>

#include "spectrum/SpectrumBase.h"

namespace kiv {

// The four uncertainty modes and the rule each applies to a stored count:
// 0 "Poisson (expected)" and 1 "Poisson (actual)": sqrt|count|, 1 below 1;
// 2 "Unity": 1; 3 "Percentage": |count| * percentage / 100, with counts
// below 1 taken as 1 so that no count gets a zero uncertainty.
float UncertaintyForCount(double count, int mode, double percentage);

class Spectrum1Dim : public SpectrumBase {
public:
    Spectrum1Dim();
    ~Spectrum1Dim() override;

    const char* ClassName() const override { return "Spectrum1Dim"; }
    Spectrum1Dim* As1Dim() override { return this; }
    std::unique_ptr<SpectrumBase> CloneSpectrum() const override;
    bool Allocate(SpectrumDocument* document) override;
    bool CanRead(const std::string& path, ViewKind view) override;
    bool ReadData(const std::string& path) override { return true; }
    bool SetUp() override;

    // Current-dataset channel access; channels are not checked.
    float GetCount(int channel) const { return cur_->Counts[channel]; }
    float GetUncertainty(int channel) const { return cur_->Uncertainties[channel]; }
    float GetAuxValue(int channel) const { return cur_->AuxValues.empty() ? 0.0f : cur_->AuxValues[channel]; }
    float GetEnvelope(int channel) const { return cur_->Envelope.empty() ? 0.0f : cur_->Envelope[channel]; }
    float GetResidual(int channel) const {
        return cur_->Envelope.empty() ? cur_->Counts[channel] : cur_->Counts[channel] - cur_->Envelope[channel];
    }
    void SetCount(int channel, float value) { cur_->Counts[channel] = value; }
    void SetUncertainty(int channel, float value) { cur_->Uncertainties[channel] = value; }
    void SetEnvelope(int channel, float value);  // creates the envelope when absent
    void SetAuxValue(int channel, float value);  // creates the auxiliary values when absent
    bool HasAuxValues() const { return !cur_->AuxValues.empty(); }
    bool HasEnvelope() const { return !cur_->Envelope.empty(); }
    // An envelope of zeros for the current dataset when it has none.
    void EnsureEnvelope();
    void DropEnvelope() { cur_->Envelope.clear(); cur_->Envelope.shrink_to_fit(); }

    // Raw arrays of the current dataset (nullptr when absent).
    float* Counts() { return cur_->Counts.data(); }
    float* Uncertainties() { return cur_->Uncertainties.data(); }
    float* AuxValues() { return cur_->AuxValues.empty() ? nullptr : cur_->AuxValues.data(); }
    float* Envelope() { return cur_->Envelope.empty() ? nullptr : cur_->Envelope.data(); }
    const float* Counts() const { return cur_->Counts.data(); }
    const float* Uncertainties() const { return cur_->Uncertainties.data(); }

    // Counts[channel] := value, its uncertainty by the uncertainty mode of
    // the settings (taken when the spectrum was allocated), and the channel
    // number as a provisional energy.
    void StoreCount(int channel, double value);

    // Extremes of the counts over first..last (inclusive); with the flag,
    // count +/- uncertainty for every channel after the first.
    float MaxCount(int first, int last, bool withUncertainty) const;
    float MinCount(int first, int last, bool withUncertainty) const;

    // Envelope bookkeeping for a component's values: values[0] belongs to
    // channel first. Channels outside 0..PointCount-1 are ignored.
    void AddToEnvelope(const float* values, int first, int last);
    void RemoveFromEnvelope(const float* values, int first, int last);

    // Applies the calibration file KIV.CAL of the given directory (the
    // working directory by default). A missing file changes nothing.
    bool ApplyCalibrationFile(const std::string& directory = ".");

    int32_t SpectrumNumber = -1;

protected:
    struct DatasetArrays {
        std::vector<float> Counts, Uncertainties, AuxValues, Envelope;
    };
    void DatasetSelected() override;
    void CopyOneDimTo(Spectrum1Dim& copy) const;
    // Reverses the channel order of the energy table and every dataset.
    void ReverseChannels();

    std::vector<DatasetArrays> data_;
    DatasetArrays* cur_ = &empty_;
    int uncertaintyMode_ = 0;
    double uncertaintyPercentage_ = 1.0;

private:
    DatasetArrays empty_;
};

}  // namespace kiv
