/*
 * Builds the text report of a spectrum by appending lines to a list the caller owns.
 * SpectrumReport is the entry point: bits of the spectrum's ReportFlags choose the sections, and
 * the order of its calls is the order on paper. The section functions leave early when the data or
 * components they need are absent. Some lines start with a line break to set off a heading, so one
 * list entry can print as more than one line. InstallSpectrumReport makes the same report
 * available through the SpectrumInfo hook.
 */
#include "commands/spectrum/Reports.h"

#include "commands/model/ModelTables.h"

#include <algorithm>
#include <cstdio>

#include "components/Component1Dim.h"
#include "components/ComponentTree.h"
#include "fit/FitDoubts.h"
#include "fit/FitUncertainty.h"
#include "format/FormatNumber.h"
#include "spectrum/Spectrum1Dim.h"
#include "spectrum/SpectrumDocument.h"

namespace kiv {

namespace {

std::string EnergyFormat(const SpectrumBase& s, double e) {
    return FormatNumber(e, s.EnergyAxis.Precision, s.EnergyAxis.Width, false);
}

// One distinct parameter that others are linked to, identified by the address of its set and its
// index there. The position serves only for display and is -1 when the set is not in the current
// component list.
struct Master {
    const ParameterSet* set;
    int index;
    int position;  // of its set in the component list
};

}  // namespace

// Missing identifiers, an unlisted type and a single dataset each still produce an empty line, so
// the facts at the top keep their places in the report.
void ReportMeasurement(const SpectrumBase& s, std::vector<std::string>& lines) {
    lines.push_back("\nMeasurement details:");
    lines.push_back("");
    lines.push_back(s.SpectrumId.empty() ? "" : "Spectrum identifier: " + s.SpectrumId);
    lines.push_back(s.SpectrometerId >= 0 ? "Spectrometer identifier: " + std::to_string(s.SpectrometerId) : "");
    switch (s.SpectrumType) {
        case -1: lines.push_back("Unknown spectrum type"); break;
        case 1: lines.push_back("1 count data per energy value"); break;
        case 2: lines.push_back("1 suare matrix per energy value"); break;
        default: lines.push_back(""); break;
    }
    lines.push_back(s.DatasetCount > 1 ? std::to_string(s.DatasetCount) + " data sets recorded" : "");
    lines.push_back(std::to_string(s.PointCount) + " data points recorded");
    const std::string& unit = s.EnergyAxis.Unit;
    for (std::size_t r = 0; r < s.Regions.size(); ++r) {
        const Region& g = s.Regions[r];
        // With fewer than two regions the line starts with "Recorded"; otherwise it names the
        // region, counted from 0.
        std::string l = s.RegionCount < 2 ? "Recorded " : "Region#" + std::to_string(r) + " " + g.Name;
        l += " from " + EnergyFormat(s, g.Start) + " " + unit;
        l += " to " + EnergyFormat(s, double(s.PointCount) * g.Step + g.Start) + " " + unit;
        l += " with step " + EnergyFormat(s, g.Step) + " " + unit;
        lines.push_back(l);
        // One fact per line part, with separators between them.
        lines.push_back("Time/channel  " + FormatNumber(g.DwellTime, 8, 2, false) + " secs/point, " +
                        "# of cycles " + std::to_string(g.CycleCount) + ", # data points " +
                        std::to_string(g.PointCount));
    }
    const AxisCalibration& ea = s.EnergyAxis;
    if (ea.Factor > 1e-6 || ea.Offset - 1 > 1e-6)
        lines.push_back("\nCurrent E calibration  :\nE(ch#) [" + ea.Unit + "] = # * " +
                        FormatNumber(ea.Factor, -1, ea.Width + 3, false) + " + " + EnergyFormat(s, ea.Offset));
    // Only one-dimensional spectra have the count calibration reported; for other types not even
    // the empty line is added.
    if (dynamic_cast<const Spectrum1Dim*>(&s)) {
        const AxisCalibration& ca = s.CountAxis;
        if (ca.Factor > 1e-6 || ca.Offset - 1 > 1e-6)
            lines.push_back("\nCurrent C calibration  :\nC(ch#) [" + ca.Unit + "] = # * " +
                            FormatNumber(ca.Factor, -1, ca.Width + 3, false) + " + " +
                            FormatNumber(ca.Offset, ca.Precision, ca.Width, false));
        else
            lines.push_back("");
    }
}

void ReportFitSection(const SpectrumBase& s, std::vector<std::string>& lines) {
    lines.push_back("\nFit details:");
    if (!dynamic_cast<const Spectrum1Dim*>(&s) || s.ComponentLists.empty()) return;
    const auto& list = s.CurrentComponents();
    // The outcome of the last fit is read from the first component of the list. Without it, the
    // report goes straight on to the excluded regions.
    if (!list.empty() && list.front() && list.front()->LastFit) {
        const FitOutcome& fit = *list.front()->LastFit;
        // Doubts about the fit come before the correlations, which are printed only when the fit
        // has a covariance.
        for (const FitDoubt& d : FitDoubts(fit)) lines.push_back("Doubtful: " + d.Text);
        if (fit.HasCovariance()) {
            lines.push_back("");
            for (std::string& l : CorrelationLines(fit)) lines.push_back(std::move(l));
        }
    }
    const auto& ranges = s.CurrentExclusions();
    // The heading never stands alone.
    if (ranges.empty()) {
        lines.push_back("No regions excluded from the fit");
        return;
    }
    lines.push_back("\nExcluded regions:");
    for (const ExcludedRange& r : ranges) {
        // The spectrum's own channel energies are the fallback for an empty component list;
        // otherwise the first component supplies the energies of both ends.
        double e1 = s.ChannelEnergy(r.First), e2 = s.ChannelEnergy(r.Last);
        if (!list.empty()) {
            e1 = list.front()->GetEnergy(r.First);
            e2 = list.front()->GetEnergy(r.Last);
        }
        lines.push_back("[" + std::to_string(r.First) + "," + std::to_string(r.Last) + "] (" + FormatFixed6(e1) + "," +
                        FormatFixed6(e2) + ")" + s.EnergyAxis.Unit);
    }
}

// A first pass counts the linked parameters and collects their distinct masters. Two more passes
// then print the links grouped by master, once as a table and once as text. Without any link
// nothing is added.
void ReportLinkMap(const SpectrumBase& s, std::vector<std::string>& lines) {
    if (s.ComponentLists.empty()) return;
    const auto& list = s.CurrentComponents();
    // Compares addresses, so a master whose set lies outside the current list gives -1.
    auto positionOf = [&](const ParameterSet* set) {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].get() == set) return static_cast<int>(i);
        return -1;
    };
    std::vector<Master> masters;
    int slaves = 0;
    for (const auto& c : list)
        for (const Parameter& p : c->Parameters) {
            if (!p.Master) continue;
            ++slaves;
            // Several parameters linked to the same master share one entry: three such links raise
            // the slave count by 3 but add one column. Masters keep the order in which they are
            // first met, which fixes the columns and the grouping in both maps.
            const bool known = std::any_of(masters.begin(), masters.end(), [&](const Master& m) {
                return m.set == p.Master && m.index == p.MasterIndex;
            });
            if (!known) masters.push_back({p.Master, p.MasterIndex, positionOf(p.Master)});
        }
    if (slaves == 0) return;
    const int m = static_cast<int>(masters.size());
    lines.push_back("\nAltogether " + std::to_string(slaves) + " slave parameters are linked to " +
                    std::to_string(m) + " master objects");

    // Tabular form: one column per master, its text written downwards.
    lines.push_back("\n                  Component link map, tabular form");
    lines.push_back("\n       Master Wind#/Param#");
    std::vector<std::string> columns;
    for (const Master& ms : masters) {
        char pos[16];
        // The position is padded to three places so that the slash falls on the same printed line
        // in each column: position 2 and index 5 give "  2/5".
        std::snprintf(pos, sizeof pos, "%3d", ms.position);
        columns.push_back(std::string(pos) + "/" + std::to_string(ms.index));
    }
    static const char* const labels[] = {"      ", "      ", "Slave ", "Wind/ ", " par# "};
    // Each pass prints one character of every column text, so the text reads downwards. The five
    // labels on the left have equal width to keep the columns aligned.
    for (int n = 0; n < 5; ++n) {
        std::string l = std::string(labels[n]) + "|";
        for (const std::string& col : columns) l += n < static_cast<int>(col.size()) ? col[static_cast<std::size_t>(n)] : ' ';
        lines.push_back(l);
    }
    // Six label characters and the bar make 7, followed by one character for each master.
    lines.push_back(std::string(static_cast<std::size_t>(m + 7), '-'));
    for (int k = 0; k < m; ++k)
        for (const auto& c : list)
            for (std::size_t i = 0; i < c->Parameters.size(); ++i) {
                const Parameter& p = c->Parameters[i];
                // A set in the master list is never null, so unlinked parameters drop out here as
                // well as links to other masters.
                if (p.Master != masters[k].set || p.MasterIndex != masters[k].index) continue;
                char head[32];
                std::snprintf(head, sizeof head, "%3d", c->WindowNumber);
                // Window 3 and parameter 2 give "  3/2 |", which is 7 characters long; padding to
                // 7 + k then puts the link mark right under the column of master k.
                std::string l = std::string(head) + "/" + std::to_string(i) + " |";
                while (static_cast<int>(l.size()) < 7 + k) l += ' ';
                l += p.LinkMark();
                lines.push_back(l);
            }

    lines.push_back("\n                  Component link map, textual form");
    lines.push_back("Slave[CompName/ParName]  LinkMode  Master[CompName/ParName]\n");
    for (int k = 0; k < m; ++k)
        for (const auto& c : list)
            for (const Parameter& p : c->Parameters) {
                if (p.Master != masters[k].set || p.MasterIndex != masters[k].index) continue;
                // The master parameter may be absent; its name is then left empty rather than read
                // through a null pointer.
                const Parameter* mp = p.MasterParameter();
                // The marker byte 0xFF, as the Latin-1 character it stands
                // for (U+00FF), so that the report stays UTF-8.
                lines.push_back(c->Label + "/" + p.Name + " \xC3\xBF((" + p.LinkMark() + ") linked to " +
                                p.Master->GetLabel() + "'s " + (mp ? mp->Name : std::string()) + ") ");
            }
}

// With flags of zero the file heading and the optional sections are dropped, but a one-dimensional
// spectrum with components still gets its component count and list.
void SpectrumReport(SpectrumBase& s, const std::string& name, std::vector<std::string>& lines) {
    const std::uint16_t flags = s.ReportFlags;
    if (flags != 0) lines.push_back("\nSpectrum data read from file " + name + " of format " + s.TypeName);
    if (flags & 0x01) ReportMeasurement(s, lines);
    if (flags & 0x40) ReportFitSection(s, lines);
    if (flags & 0x20) ReportLinkMap(s, lines);
    if ((flags & 0x80) && !s.Comments.empty()) {
        lines.push_back("Comments attached to the spectrum data");
        for (const std::string& c : s.Comments) lines.push_back(c);
    }
    // What follows needs a component list and one-dimensional data; other spectra end with their
    // comments.
    if (!dynamic_cast<const Spectrum1Dim*>(&s) || s.ComponentLists.empty()) return;
    const auto& list = s.CurrentComponents();
    const int n = static_cast<int>(list.size());
    // One entry of the list is not counted as a component, so a list of 3 reports "2 components"
    // and a list of 1 reports nothing.
    if (n > 1) {
        int total = 0, active = 0;
        CountModelParameters(s, total, active);
        lines.push_back("It contains " + std::to_string(n - 1) + " component" + (n > 2 ? "s" : "") + ", with " +
                        std::to_string(total) + " parameters (" + std::to_string(active) + " of them free)");
    }
    if (flags & 0x04) ReportPeaks(s, lines);
    if (flags & 0x08) ReportBackgrounds(s, lines);
    if (n > 1) {
        lines.push_back("\nComponents");
        // This listing runs over the whole list and therefore has one line more than the count
        // given above. An entry of the empty class is shown without a kind.
        for (const auto& c : list) {
            char number[16];
            std::snprintf(number, sizeof number, "%3d", c->WindowNumber);
            lines.push_back(std::string(number) + " " + c->Label +
                            (c->ComponentClass != ClassEmpty ? "  (" + c->KindName + ")" : std::string()));
        }
    }
}

// The table is made first, so the heading appears only when there are rows to put under it.
void ReportPeaks(SpectrumBase& s, std::vector<std::string>& lines) {
    const PeakTableData table = PeakTable(s);
    if (table.rows.empty()) return;
    lines.push_back("\nPeak details");
    for (std::string& l : PeakTableText(table)) lines.push_back(std::move(l));
}

void ReportBackgrounds(const SpectrumBase& s, std::vector<std::string>& lines) {
    if (s.ComponentLists.empty()) return;
    // The pointers are borrowed from the component list and are valid only while that list stays
    // unchanged, which holds within this function.
    std::vector<const ComponentBase*> backgrounds;
    for (const auto& c : s.CurrentComponents())
        if (c && c->ComponentClass == ClassBackground) backgrounds.push_back(c.get());
    if (backgrounds.empty()) return;
    lines.push_back("\nBackground details");
    // The starting widths are the lengths of the headings "Label" and "Kind". The loop widens them
    // to the longest entry, so a width is never smaller than the text that is padded to it.
    std::size_t labelWidth = 5, kindWidth = 4;
    for (const ComponentBase* c : backgrounds) {
        labelWidth = std::max(labelWidth, c->Label.size());
        kindWidth = std::max(kindWidth, c->KindName.size());
    }
    // Needs w to be at least the text length: the difference is unsigned and would wrap round to a
    // huge number of spaces.
    auto pad = [](const std::string& t, std::size_t w) { return t + std::string(w - t.size(), ' '); };
    const std::string& unit = s.EnergyAxis.Unit;
    lines.push_back(pad("Label", labelWidth) + "  " + pad("Kind", kindWidth) + "  From (" + unit + ")    To (" +
                    unit + ")");
    for (const ComponentBase* c : backgrounds) {
        // A component that is not one-dimensional has no energies to show; its two columns stay
        // blank but keep their width.
        const Component1Dim* one = c->As1Dim();
        const std::string from = one ? EnergyFormat(s, one->GetEnergy(c->FirstChannel)) : "";
        const std::string to = one ? EnergyFormat(s, one->GetEnergy(c->LastChannel)) : "";
        char range[64];
        // The fields are right-aligned to ten places, and snprintf cuts a longer text at the
        // buffer's end instead of writing past it.
        std::snprintf(range, sizeof range, "%10s  %10s", from.c_str(), to.c_str());
        lines.push_back(pad(c->Label, labelWidth) + "  " + pad(c->KindName, kindWidth) + "  " + range);
    }
}

// Has to run before SpectrumInfo is used for this report. The function installed captures nothing,
// so it depends on no object's lifetime; a spectrum without a document is reported with an empty
// file name.
void InstallSpectrumReport() {
    SpectrumInfo = [](SpectrumBase& s, std::vector<std::string>& lines) {
        std::string name;
        if (s.Document) name = s.Document->FileName;
        SpectrumReport(s, name, lines);
    };
}

}  // namespace kiv
