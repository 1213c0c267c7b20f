// Spectra as numpy arrays. Each array is filled straight from the
// spectrum's storage: the arrays returned are the only copies made.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "Bindings.h"
#include "commands/SpectrumFrameModel.h"
#include "components/Component1Dim.h"
#include "components/ComponentTree.h"
#include "spectrum/Spectrum1Dim.h"
#include "spectrum/Spectrum2Dim.h"
#include "spectrum/SpectrumLoader.h"

namespace kivpy {

namespace {

using Array = py::array_t<double>;

// A negative count gives an empty array. The elements are not initialised, so whoever asks for an
// array must write every one of them.
Array NewArray(int n) { return Array(static_cast<py::ssize_t>(n > 0 ? n : 0)); }

// Answers nullptr when the list is empty, its first entry is null or that entry is not
// one-dimensional; callers then fall back to their own defaults.
kiv::Component1Dim* RootOf(kiv::SpectrumBase& s) {
    auto& list = s.CurrentComponents();
    return list.empty() || !list[0] ? nullptr : list[0]->As1Dim();
}

// Channel energies on the scale the dataset's root shows.
Array Energies(kiv::SpectrumBase& s) {
    // PointCount is raised to at least 0 before the cast, since -1 as a size_t would be huge. The
    // shorter of the two lengths wins: 100 points with a table of 80 energies give 80 values, so
    // this array can be shorter than the counts.
    const int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(std::max(0, s.PointCount)), s.EnergyTable.size()));
    Array energy = NewArray(n);
    // Without a root these values leave the table as it is. With an offset of 1486.6 and a sign of
    // -1, a table energy of 1200 is shown as 286.6.
    double offset = 0, sign = 1;
    if (kiv::Component1Dim* root = RootOf(s)) root->EnergyMapping(offset, sign);
    auto e = energy.mutable_unchecked<1>();
    for (int j = 0; j < n; ++j) e(j) = offset + sign * s.EnergyTable[static_cast<size_t>(j)];
    return energy;
}

std::string ScaleOf(kiv::SpectrumBase& s) {
    kiv::Component1Dim* root = RootOf(s);
    // A dataset without a root counts as kinetic, which agrees with the unchanged table energies
    // that Energies returns for it.
    return root && (root->ScaleFlags & kiv::ScaleFlagBinding) ? "binding" : "kinetic";
}

py::dict Axis(const kiv::AxisCalibration& a) {
    py::dict d;
    d["name"] = a.Name;
    d["unit"] = a.Unit;
    d["factor"] = a.Factor;
    d["offset"] = a.Offset;
    return d;
}

py::object Excitation(kiv::SpectrumBase& s) {
    kiv::Component1Dim* root = RootOf(s);
    // An energy of zero or below is treated as not known and becomes None.
    if (root && root->Excitation > 0) return py::float_(root->Excitation);
    return py::none();
}

// What the file says of the region and the measurement.
py::dict Metadata(kiv::SpectrumBase& s) {
    py::dict m;
    // CurrentRegion may be negative or past the end. Then only an empty region name is given and
    // keys such as "species" and "step" are absent, so a reader must not rely on them.
    if (s.CurrentRegion >= 0 && static_cast<size_t>(s.CurrentRegion) < s.Regions.size()) {
        const kiv::Region& r = s.Regions[static_cast<size_t>(s.CurrentRegion)];
        m["region"] = r.Name;
        m["species"] = r.Species;
        m["transition"] = r.Transition;
        m["start"] = r.Start;
        m["step"] = r.Step;
        m["dwell_time"] = r.DwellTime;
        m["points"] = r.PointCount;
        m["cycles"] = r.CycleCount;
    } else {
        m["region"] = "";
    }
    // Counted from 0 inside and from 1 for the caller: the first of three datasets reads 1 with
    // "datasets" 3.
    m["dataset"] = s.CurrentDataset + 1;
    m["datasets"] = s.DatasetCount;
    m["channels"] = std::max(0, s.PointCount);
    m["excitation"] = Excitation(s);
    m["spectrum_id"] = s.SpectrumId;
    m["type"] = s.TypeName;
    m["comments"] = s.Comments;
    m["energy_axis"] = Axis(s.EnergyAxis);
    m["count_axis"] = Axis(s.CountAxis);
    return m;
}

// Counts and uncertainties of the current dataset.
void PutData(py::dict& d, kiv::Spectrum1Dim& s) {
    const int n = std::max(0, s.PointCount);
    Array counts = NewArray(n), uncertainty = NewArray(n);
    auto c = counts.mutable_unchecked<1>();
    auto u = uncertainty.mutable_unchecked<1>();
    const float* cs = s.Counts();
    const float* us = s.Uncertainties();
    // Both pointers may be null, and zeros are then written, because the new arrays hold no
    // defined values. A pointer that is not null must cover all n channels.
    for (int j = 0; j < n; ++j) {
        c(j) = cs ? cs[j] : 0.0;
        u(j) = us ? us[j] : 0.0;
    }
    d["energy"] = Energies(s);
    d["counts"] = counts;
    d["uncertainty"] = uncertainty;
}

// The model: the envelope, counts less envelope, and each component's
// values over every channel (zero outside its range).
void PutModel(py::dict& d, kiv::Spectrum1Dim& s) {
    const int n = std::max(0, s.PointCount);
    Array fitted = NewArray(n), residual = NewArray(n);
    auto f = fitted.mutable_unchecked<1>();
    auto r = residual.mutable_unchecked<1>();
    const float* envelope = s.Envelope();
    const float* counts = s.Counts();
    for (int j = 0; j < n; ++j) {
        f(j) = envelope ? envelope[j] : 0.0;
        // Counts of 120 under an envelope of 100 leave 20. Without an envelope the residual equals
        // the counts.
        r(j) = (counts ? counts[j] : 0.0) - f(j);
    }
    d["fitted"] = fitted;
    d["residual"] = residual;
    py::dict components;
    for (auto& entry : s.CurrentComponents()) {
        kiv::Component1Dim* c = entry ? entry->As1Dim() : nullptr;
        // The root and empty components have no curve of their own to show, so they get no entry.
        if (!c || c->IsRoot() || c->ComponentClass == kiv::ClassEmpty) continue;
        Array values = NewArray(n);
        auto v = values.mutable_unchecked<1>();
        // The whole array is cleared first, because the next loop writes only the component's own
        // range.
        for (int j = 0; j < n; ++j) v(j) = 0.0;
        // The range is cut to the channels that exist: with 100 channels, 90 to 120 becomes 90 to
        // 99. A range wholly outside gives first > last and the loop does not run.
        const int first = std::max(0, c->FirstChannel), last = std::min(n - 1, c->LastChannel);
        for (int j = first; j <= last; ++j) v(j) = c->GetValue(j);
        // Labels are unique within a dataset; a clash still loses nothing.
        std::string label = c->Label;
        // Counts up from 2 until the key is free: three components labelled "A" are stored as "A",
        // "A (2)" and "A (3)".
        for (int k = 2; components.contains(label); ++k) label = c->Label + " (" + std::to_string(k) + ")";
        components[py::str(label)] = values;
    }
    d["components"] = components;
}

// The counts are indexed by energy point, then row, then column, and a negative size becomes an
// empty dimension. The column keys appear only if the spectrum has a column scale.
py::dict TwoDimensional(kiv::Spectrum2Dim& s) {
    py::dict d;
    const int n = std::max(0, s.PointCount);
    Array counts({static_cast<py::ssize_t>(n), static_cast<py::ssize_t>(std::max(0, s.Rows)),
                  static_cast<py::ssize_t>(std::max(0, s.Columns))});
    auto c = counts.mutable_unchecked<3>();
    for (py::ssize_t p = 0; p < c.shape(0); ++p)
        for (py::ssize_t row = 0; row < c.shape(1); ++row)
            for (py::ssize_t col = 0; col < c.shape(2); ++col)
                c(p, row, col) = s.GetMatrixValue(static_cast<int>(p), static_cast<int>(row), static_cast<int>(col));
    d["energy"] = Energies(s);
    d["counts"] = counts;
    if (!s.ColumnScale.empty()) {
        Array scale = NewArray(static_cast<int>(s.ColumnScale.size()));
        auto a = scale.mutable_unchecked<1>();
        for (size_t k = 0; k < s.ColumnScale.size(); ++k) a(static_cast<py::ssize_t>(k)) = s.ColumnScale[k];
        d["columns"] = scale;
        d["column_scale"] = s.ColumnScaleName;
    }
    return d;
}

}  // namespace

py::dict SpectrumOf(kiv::SpectrumFrameModel& frame) {
    kiv::Spectrum1Dim* s = frame.Data();
    py::dict d;
    // No one-dimensional data means that the spectrum is tried as a two-dimensional one. If it is
    // neither, the result holds only the descriptive keys set below.
    if (!s) {
        auto* two = dynamic_cast<kiv::Spectrum2Dim*>(&frame.Spectrum());
        // This replaces the whole dictionary, so it has to come before the scale, title, file and
        // metadata are put in.
        if (two) d = TwoDimensional(*two);
    } else {
        PutData(d, *s);
        PutModel(d, *s);
    }
    d["scale"] = ScaleOf(frame.Spectrum());
    d["title"] = frame.Title();
    d["file"] = frame.sourcePath;
    d["metadata"] = Metadata(frame.Spectrum());
    return d;
}

py::list ReadSpectra(const std::string& path) {
    kiv::PrepareSpectrumCommands();
    kiv::LoadOutcome outcome = kiv::LoadSpectrumFile(path, nullptr);
    // A failed load is thrown with its caption in front when there is one, so no partial list is
    // returned.
    if (!outcome.Ok) throw ReadFailure{outcome.Caption.empty() ? outcome.Message : outcome.Caption + ": " + outcome.Message};
    py::list regions;
    for (kiv::LoadedSpectrum& loaded : outcome.Spectra) {
        if (!loaded.Spectrum) continue;
        kiv::SpectrumBase& s = *loaded.Spectrum;
        // One entry per dataset of each region: a file of several scans or
        // a depth profile gives each its own.
        for (int k = 0; k < std::max(1, s.DatasetCount); ++k) {
            // Must precede all the reading below: counts, energies, scale and metadata are those
            // of the current dataset. The selection changes only the spectrum held by this call's
            // own outcome.
            s.SelectDataset(k);
            // A new dictionary for each dataset; sharing one would make the list entries the same
            // Python object.
            py::dict d;
            if (kiv::Spectrum1Dim* one = s.As1Dim())
                PutData(d, *one);
            else if (auto* two = dynamic_cast<kiv::Spectrum2Dim*>(&s))
                d = TwoDimensional(*two);
            d["scale"] = ScaleOf(s);
            d["title"] = loaded.Name;
            d["file"] = path;
            d["metadata"] = Metadata(s);
            regions.append(d);
        }
    }
    return regions;
}

}  // namespace kivpy
