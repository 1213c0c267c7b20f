#pragma once
// The model of a spectrum's current dataset as tables: every component's
// parameters (for the docked parameter table) and the peaks with position,
// FWHM and area (for the peak table, the report and the clipboard). Numbers
// are texts made by the one number formatter, one format per column.
#include <string>
#include <vector>

namespace kiv {

class SpectrumBase;
class ComponentBase;
class Parameter;

struct ParameterRow {
    int component = 0;  // index in the current component list
    int index = 0;      // parameter index in the component
    std::string componentLabel;
    std::string name;
    std::string value, uncertainty, low, high;
    bool fixed = false;
    std::string link;  // "" when not linked, else mark and partner
    std::string unit;
    bool atLimit = false;  // the last fit left it within a hair of a limit
};

// Every parameter of every component of the current dataset (root too, when
// it has any), in list and index order.
std::vector<ParameterRow> ParameterTable(const SpectrumBase& spectrum);

// Unit of a parameter by what its kind says it measures: energies and
// widths in the energy axis unit, heights in the count unit, areas in the
// count unit times the energy unit, anything else is a plain number.
std::string ParameterUnit(const SpectrumBase& spectrum, const ComponentBase& component, int index);

struct PeakRow {
    int component = 0;
    std::string label;
    std::string position, positionError;
    std::string fwhm, fwhmError;
    std::string area, areaError;
    std::string areaPercent;
    std::string flags;  // the fit's doubts about this peak, ';'-joined; empty when clean
};

struct PeakTableData {
    std::vector<std::string> header;  // column titles with units
    std::vector<PeakRow> rows;
    std::vector<std::string> doubts;  // sentences about the last fit; empty when clean
};

// The peak report (fit/PeakReport.h) as texts: label, position, FWHM and
// area (with uncertainties) and the share of the total peak area.
PeakTableData PeakTable(SpectrumBase& spectrum);

// Tab-separated lines, header first, for a spreadsheet.
std::string PeakTableTsv(const PeakTableData& table);

// The same table as aligned text columns, for the report.
std::vector<std::string> PeakTableText(const PeakTableData& table);

}  // namespace kiv
