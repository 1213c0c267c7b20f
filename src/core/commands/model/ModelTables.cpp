#include "commands/model/ModelTables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "components/Component1Dim.h"
#include "components/kinds/Peak.h"
#include "fit/FitUncertainty.h"
#include "format/FormatNumber.h"
#include "spectrum/SpectrumBase.h"

namespace kiv {

namespace {

std::string Trimmed(const std::string& text) {
    const auto b = text.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return text.substr(b, text.find_last_not_of(' ') - b + 1);
}

bool Mentions(const std::string& name, std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](const char* w) { return name.find(w) != std::string::npos; });
}

std::string Number(double v, int precision, int width) { return Trimmed(FormatNumber(v, precision, width, false)); }

}  // namespace

double ParameterUncertainty(const Parameter& p) { return p.Step; }

std::string ParameterUnit(const SpectrumBase& s, const ComponentBase& c, int index) {
    if (index < 0 || index >= c.Count()) return {};
    const std::string& name = c[index].Name;
    const std::string& e = s.EnergyAxis.Unit;
    const std::string& n = s.CountAxis.Unit;
    if (Mentions(name, {"Asym", "Ratio", "Mix", "Shape", "Exponent", "Fraction"})) return {};
    if (Mentions(name, {"Energy", "Width", "FWHM", "Position", "Shift", "Split", "Gap", "Loss"})) return e;
    if (Mentions(name, {"Intensity", "Height", "Count", "Level"})) {
        const Component1Dim* one = c.As1Dim();
        const bool area = c.ComponentClass == ClassPeak && one && !(one->Terms & PeakTermHeight);
        return area ? n + "*" + e : n;
    }
    if (Mentions(name, {"Area"})) return n + "*" + e;
    return {};
}

std::vector<ParameterRow> ParameterTable(const SpectrumBase& s) {
    std::vector<ParameterRow> rows;
    if (s.ComponentLists.empty()) return rows;
    const auto& list = s.CurrentComponents();
    for (std::size_t k = 0; k < list.size(); ++k) {
        const ComponentBase* c = list[k].get();
        if (!c) continue;
        for (int i = 0; i < c->Count(); ++i) {
            const Parameter& p = (*c)[i];
            ParameterRow r;
            r.component = int(k);
            r.index = i;
            r.componentLabel = c->Label;
            r.name = p.Name;
            r.value = Trimmed(p.GetFieldText(FieldValue));
            // One digit more than the value, so a small uncertainty still shows.
            r.uncertainty = Number(ParameterUncertainty(p), p.Precision >= 0 ? p.Precision + 1 : -1, 10);
            r.low = Trimmed(p.GetFieldText(FieldLowLimit));
            r.high = Trimmed(p.GetFieldText(FieldHighLimit));
            r.fixed = p.IsFixed();
            if (p.IsLinked()) {
                const Parameter* m = p.MasterParameter();
                r.link = std::string(1, p.LinkMark()) + " " + p.Master->GetLabel() + "/" + (m ? m->Name : "");
            }
            r.unit = ParameterUnit(s, *c, i);
            rows.push_back(std::move(r));
        }
    }
    return rows;
}

namespace {

struct PeakWidth {
    double fwhm, error;
};

// A peak's full width at half maximum. A Voigt peak's width parameters are
// the FWHM of its Lorentz and of its Gauss part; the profile's own FWHM
// follows Olivero & Longbothum, JQSRT 17 (1977) 233, to 0.02 %. Its
// uncertainty comes through the last fit's covariance (the two widths are
// strongly anticorrelated; linked ones move with their masters), else from
// the two taken as independent.
PeakWidth FullWidth(const Peak& p) {
    if (p.Count() < 4 || p[2].Name != "Lorentz width" || p[3].Name != "Gauss width")
        return {p.ParameterValue(2), ParameterUncertainty(p[2])};
    const double L = p.ParameterValue(2), G = p.ParameterValue(3);
    const double root = std::sqrt(0.2166 * L * L + G * G);
    const double dL = 0.5346 + (root > 0 ? 0.2166 * L / root : 0.0), dG = root > 0 ? G / root : 0.0;
    const double fwhm = 0.5346 * L + root;
    std::vector<double> gradient(static_cast<std::size_t>(p.Count()), 0.0);
    gradient[2] = dL;
    gradient[3] = dG;
    if (const double propagated = CovariancePropagated(p, gradient); propagated >= 0) return {fwhm, propagated};
    return {fwhm, std::hypot(dL * ParameterUncertainty(p[2]), dG * ParameterUncertainty(p[3]))};
}

}  // namespace

PeakTableData PeakTable(const SpectrumBase& s) {
    PeakTableData t;
    const std::string& e = s.EnergyAxis.Unit;
    const std::string& n = s.CountAxis.Unit;
    t.header = {"Peak",
                "Position (" + e + ")",
                "+/-",
                "FWHM (" + e + ")",
                "+/-",
                "Area (" + n + "*" + e + ")",
                "+/-",
                "Area %"};
    if (s.ComponentLists.empty()) return t;
    const auto& list = s.CurrentComponents();
    struct Found {
        int component;
        const Peak* peak;
        double area, areaError;
    };
    std::vector<Found> peaks;
    double total = 0;
    for (std::size_t k = 0; k < list.size(); ++k) {
        const auto* peak = dynamic_cast<const Peak*>(list[k].get());
        if (!peak || peak->Count() < 3) continue;
        const double area = std::fabs(peak->PeakArea());
        // Through the last fit's covariance where there is one (a height
        // and a width are correlated), else from the parameters'
        // uncertainties: in either case for the area as the kind defines it
        // (a Voigt's in both its widths). Computing the area at moved
        // values leaves the peak as it was.
        const double error = AreaUncertainty(const_cast<Peak&>(*peak));
        peaks.push_back({int(k), peak, area, error});
        total += area;
    }
    const int ep = std::max(0, int(s.EnergyAxis.Precision)) + 1;
    for (const Found& f : peaks) {
        const Peak& p = *f.peak;
        PeakRow r;
        r.component = f.component;
        r.label = p.Label;
        r.position = Number(p.ParameterValue(0), ep, 10);
        r.positionError = Number(ParameterUncertainty(p[0]), ep + 1, 10);
        const PeakWidth width = FullWidth(p);
        r.fwhm = Number(width.fwhm, ep, 10);
        r.fwhmError = Number(width.error, ep + 1, 10);
        r.area = Number(f.area, 1, 12);
        r.areaError = Number(f.areaError, 1, 12);
        r.areaPercent = Number(total > 0 ? 100.0 * f.area / total : 0.0, 2, 7);
        t.rows.push_back(std::move(r));
    }
    return t;
}

namespace {

std::vector<std::string> Cells(const PeakRow& r) {
    return {r.label, r.position, r.positionError, r.fwhm, r.fwhmError, r.area, r.areaError, r.areaPercent};
}

}  // namespace

std::string PeakTableTsv(const PeakTableData& t) {
    auto line = [](const std::vector<std::string>& cells) {
        std::string l;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            std::string c = cells[i];
            // A tab or a line end inside a label would shift the columns.
            std::replace_if(c.begin(), c.end(), [](char ch) { return ch == '\t' || ch == '\n' || ch == '\r'; }, ' ');
            l += (i ? "\t" : "") + c;
        }
        return l + "\n";
    };
    std::string text = line(t.header);
    for (const PeakRow& r : t.rows) text += line(Cells(r));
    return text;
}

std::vector<std::string> PeakTableText(const PeakTableData& t) {
    std::vector<std::vector<std::string>> table{t.header};
    for (const PeakRow& r : t.rows) table.push_back(Cells(r));
    std::vector<std::size_t> widths(t.header.size(), 0);
    for (const auto& row : table)
        for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
    std::vector<std::string> lines;
    for (const auto& row : table) {
        std::string l;
        for (std::size_t i = 0; i < row.size(); ++i) {
            const std::string pad(widths[i] - row[i].size(), ' ');
            // Labels to the left, numbers to the right.
            l += i == 0 ? row[i] + pad : "  " + pad + row[i];
        }
        lines.push_back(l);
    }
    return lines;
}

namespace {

std::string LineWith(const std::string& path, const Parameter& p, int index, std::uint16_t flags, int field,
                     const std::string& text) {
    std::string line = path + "|" + std::to_string(index) + "|" + std::to_string(flags);
    for (int f = 0; f < ParameterFieldCount; ++f) line += "|" + (f == field ? text : Trimmed(p.GetFieldText(f, false)));
    return line;
}

}  // namespace

std::string AdjustLine(const std::string& path, const Parameter& p, int index, int field, const std::string& text) {
    return LineWith(path, p, index, p.Flags, field, text);
}

std::string AdjustFixedLine(const std::string& path, const Parameter& p, int index, bool fixed) {
    const std::uint16_t flags = fixed ? std::uint16_t(p.Flags | FixedValue) : std::uint16_t(p.Flags & ~FixedValue);
    return LineWith(path, p, index, flags, -1, {});
}

}  // namespace kiv
