/*
 * Turns the components of the current dataset into rows of text. ParameterTable walks the
 * component list itself, while PeakTable takes its figures from MakePeakReport and formats them.
 * PeakTableTsv and PeakTableText lay out the same PeakTableData, both through Cells, so the two
 * outputs have the same columns in the same order.
 */
#include "commands/model/ModelTables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "components/Component1Dim.h"
#include "components/kinds/Peak.h"
#include "fit/FitUncertainty.h"
#include "fit/PeakReport.h"
#include "format/FormatNumber.h"
#include "spectrum/SpectrumBase.h"

namespace kiv {

namespace {

std::string Trimmed(const std::string& text) {
    const auto b = text.find_first_not_of(' ');
    // An empty or all-space text must return here: with b at npos, substr would throw.
    if (b == std::string::npos) return {};
    return text.substr(b, text.find_last_not_of(' ') - b + 1);
}

std::string Number(double v, int precision, int width) { return Trimmed(FormatNumber(v, precision, width, false)); }

}  // namespace

std::string ParameterUnit(const SpectrumBase& s, const ComponentBase& c, int index) {
    if (index < 0 || index >= c.Count()) return {};
    const std::string& e = s.EnergyAxis.Unit;
    const std::string& n = s.CountAxis.Unit;
    switch (c.DescribeParameter(index).Unit) {
        case Quantity::Energy: return e;
        case Quantity::Counts: return n;
        // With axis units eV and cps an area reads 'cps*eV'.
        case Quantity::Area: return n + "*" + e;
        default: return {};
    }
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
            // k counts empty slots too, so it stays a valid index into the list. The fit lookup
            // below goes by WindowNumber instead, and the two need not agree.
            r.component = int(k);
            r.index = i;
            r.componentLabel = c->Label;
            r.name = p.Name;
            r.value = Trimmed(p.GetFieldText(FieldValue));
            // One digit more than the value, so a small uncertainty still shows.
            r.uncertainty = Number(ParameterUncertainty(*c, i), p.Precision >= 0 ? p.Precision + 1 : -1, 10);
            r.low = Trimmed(p.GetFieldText(FieldLowLimit));
            r.high = Trimmed(p.GetFieldText(FieldHighLimit));
            r.fixed = p.IsFixed();
            if (p.IsLinked()) {
                const Parameter* m = p.MasterParameter();
                // When no master parameter is found, the link still shows the mark and the
                // master's label, with nothing after the slash.
                r.link = std::string(1, p.LinkMark()) + " " + p.Master->GetLabel() + "/" + (m ? m->Name : "");
            }
            r.unit = ParameterUnit(s, *c, i);
            if (const FitOutcome* fit = LastFitOutcome(*c))
                if (const int v = fit->Find(c->WindowNumber, i); v >= 0)
                    r.atLimit = fit->Variables[static_cast<std::size_t>(v)].AtLimit;
            rows.push_back(std::move(r));
        }
    }
    return rows;
}

PeakTableData PeakTable(SpectrumBase& s) {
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
    const PeakReport report = MakePeakReport(s);
    // A negative axis precision counts as 0. With an axis precision of 2, ep is 3: position and
    // width are formatted with 3, their uncertainties with 4.
    const int ep = std::max(0, int(s.EnergyAxis.Precision)) + 1;
    for (const PeakReportRow& p : report.Rows) {
        PeakRow r;
        r.component = p.Component;
        r.label = p.Label;
        r.position = Number(p.Position.Value, ep, 10);
        r.positionError = Number(p.Position.Uncertainty, ep + 1, 10);
        r.fwhm = Number(p.Fwhm.Value, ep, 10);
        r.fwhmError = Number(p.Fwhm.Uncertainty, ep + 1, 10);
        r.area = Number(p.Area.Value, 1, 12);
        r.areaError = Number(p.Area.Uncertainty, 1, 12);
        r.areaPercent = Number(p.AreaShare, 2, 7);
        r.flags = FlagField(p);
        t.rows.push_back(std::move(r));
    }
    t.doubts = report.Doubts;
    return t;
}

namespace {

// The order must match the header set in PeakTable, and there must be no more cells than titles,
// because PeakTableText sizes its widths from the header. The component index and the flags are
// left out of both outputs.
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
            // The tab goes before each cell but the first, so a line does not end in an empty
            // column.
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
            // The width is the longest cell of the column, header included, so the subtraction
            // cannot go below zero. In a column of width 6, '12.5' gets two spaces of padding
            // after the two-space gap.
            const std::string pad(widths[i] - row[i].size(), ' ');
            // Labels to the left, numbers to the right.
            l += i == 0 ? row[i] + pad : "  " + pad + row[i];
        }
        lines.push_back(l);
    }
    return lines;
}

}  // namespace kiv
