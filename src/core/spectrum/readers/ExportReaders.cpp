/*
 * Reads text exports that can hold several regions, by way of one ExportTable for each region. The
 * shared CanRead tries a format's Parse on the head of the file, then on the whole text, and keeps
 * the tables; ReadData copies the first into the reader itself and the others into further
 * spectra. Parse answers false only when the format is not its own. Damaged contents give true
 * with ReadError set, so the file is refused with a reason and not passed off as unknown. ReadData
 * empties the tables, so it works once for each recognition.
 */
#include "spectrum/readers/ExportReaders.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "spectrum/SpectrumMath.h"
#include "spectrum/readers/ReaderSupport.h"
#include "spectrum/readers/TextTable.h"

namespace kiv {

namespace {

// Leading "#" signs go along with the blanks, at the end only blanks and tabs: "## Region: a "
// gives "Region: a". A line with nothing else gives an empty string.
std::string Trim(std::string_view s) {
    const size_t a = s.find_first_not_of(" \t#");
    if (a == std::string_view::npos) return {};
    const size_t b = s.find_last_not_of(" \t");
    return std::string(s.substr(a, b - a + 1));
}

// The value after "Key:" of a comment line, or nullptr-like empty when the
// line has another key.
bool KeyValue(std::string_view line, std::string_view key, std::string& value) {
    const std::string t = Trim(line);
    // The length test comes first, so that the character after the key exists. The colon must
    // follow at once: "Region" does not match "Region Name: x". Upper and lower case count as
    // different, and value is untouched when the answer is false.
    if (t.size() < key.size() + 1 || t.compare(0, key.size(), key) != 0 || t[key.size()] != ':') return false;
    value = Trim(std::string_view(t).substr(key.size() + 1));
    return true;
}

// Takes text that is exactly one number. Otherwise v keeps what it had, so a caller's default
// survives.
bool ParseValue(const std::string& text, double& v) {
    std::vector<double> numbers;
    if (ParseNumbers(text, false, numbers) != LineKind::Numbers || numbers.size() != 1) return false;
    v = numbers[0];
    return true;
}

// Labels of a tab-separated line are its tab fields (a component may be
// called "Mo 3d MoO3"); other lines split at blanks too.
std::vector<std::string> Labels(std::string_view line) {
    const bool tabs = line.find('\t') != std::string_view::npos;
    std::vector<std::string> labels;
    std::string current;
    // The added tab closes the last label. Fields of blanks alone give no label.
    for (char c : std::string(line) + "\t") {
        if (c == '\t' || (c == ' ' && !tabs)) {
            const size_t a = current.find_first_not_of(' ');
            if (a != std::string::npos) labels.push_back(current.substr(a, current.find_last_not_of(' ') - a + 1));
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    return labels;
}

bool LabelIsError(const std::string& label) {
    const std::string l = Lower(label);
    return l.find("error") != std::string::npos || l.find("sigma") != std::string::npos ||
           l.find("uncertainty") != std::string::npos;
}

std::string UnreadableAt(std::string_view bad, int64_t line) {
    return "unreadable number '" + std::string(bad) + "' at line " + std::to_string(line);
}

// Labels may be fewer than columns; a column without one is listed by its number alone. Flags
// true, true, false with a third label "bg" give "Columns not read: 3 (bg)".
std::string IgnoredColumns(const std::vector<std::string>& labels, const std::vector<bool>& used) {
    std::string list;
    for (size_t c = 0; c < used.size(); ++c)
        if (!used[c])
            list += (list.empty() ? "" : ", ") + std::to_string(c + 1) +
                    (c < labels.size() ? " (" + labels[c] + ")" : std::string());
    return list.empty() ? list : "Columns not read: " + list;
}

}  // namespace

bool TableExportReader::CanRead(const std::string& path, ViewKind view) {
    if (!Spectrum1Dim::CanRead(path, view)) return false;
    std::string text(4096, '\0');
    {
        std::ifstream in(path, std::ios::binary);
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        // Cut to what was really read, so a full 4096 below means that the file may go on. A
        // shorter file skips the trial and goes straight to the full parse.
        text.resize(static_cast<size_t>(in.gcount()));
    }
    // Most files are not of this format: their head tells, and then the
    // whole file is not read.
    std::vector<ExportTable> none;
    const std::string head = text;
    if (head.size() == 4096 && !Parse(head, none, true)) return false;
    if (!ReadWholeFile(path, text)) return false;
    tables_.clear();
    ReadError.clear();  // the head's last line may have been cut
    // A later region that does not read refuses the file, not only that region.
    if (!Parse(text, tables_, false) || !ReadError.empty()) return false;
    for (const ExportTable& t : tables_) {
        // Energies are tested too, because a region with column labels but no rows still gets an
        // empty list of counts.
        if (t.Energies.empty() || t.Counts.empty()) {
            ReadError = "region '" + t.Name + "' holds no data";
            return false;
        }
        // Checked in 64 bits before the sizes are narrowed to 32 for the spectra.
        if (static_cast<int64_t>(t.Energies.size()) > MaxPoints || static_cast<int64_t>(t.Counts.size()) > MaxDatasets) {
            ReadError = "region '" + t.Name + "' is larger than this program takes";
            return false;
        }
    }
    if (tables_.empty()) return false;
    // The reader itself becomes the first region's spectrum, so its sizes must be known here,
    // before the allocation that comes between recognition and read.
    PointCount = static_cast<int32_t>(tables_.front().Energies.size());
    DatasetCount = static_cast<int32_t>(tables_.front().Counts.size());
    return true;
}

namespace {

// Expects a spectrum allocated with the table's own sizes, as the loops run to the spectrum's
// counts and index the table with them.
void FillFromTable(Spectrum1Dim& s, const ExportTable& t) {
    s.Comments.insert(s.Comments.end(), t.Comments.begin(), t.Comments.end());
    s.EnergiesAreBinding = t.Binding;
    s.EnergyScaleKnown = t.ScaleKnown;
    s.EnergyAxis.Unit = "eV";
    s.CountAxis.Unit = t.CountUnit;
    const int n = s.PointCount;
    for (int d = 0; d < s.DatasetCount; ++d) {
        s.SelectDataset(d);
        const auto& counts = t.Counts[static_cast<size_t>(d)];
        for (int i = 0; i < n; ++i) s.StoreCount(i, counts[static_cast<size_t>(i)]);
        if (!t.Uncertainties.empty())
            for (int i = 0; i < n; ++i)
                s.SetUncertainty(i, ToFloat(t.Uncertainties[static_cast<size_t>(d)][static_cast<size_t>(i)]));
        // These settings belong to the selected dataset, so each one gets the energy. Anything not
        // above 0 becomes -1, the same mark the parser uses for unknown.
        s.CurrentRootSettings().Excitation = t.Excitation > 0 ? ToFloat(t.Excitation) : -1.0f;
    }
    // The loop ends on the last dataset; energies and region are written with the first one
    // current, and it stays so.
    s.SelectDataset(0);
    for (int i = 0; i < n; ++i) s.EnergyTable[i] = ToFloat(t.Energies[static_cast<size_t>(i)]);
    Region& r = s.Regions[0];
    r.Name = t.Name;
    r.Start = s.EnergyTable[0];
    r.Step = n > 1 ? s.EnergyTable[1] - s.EnergyTable[0] : 0.0f;
    r.PointCount = n;
}

}  // namespace

bool TableExportReader::ReadData(const std::string& path) {
    // Empty before a successful CanRead and after a first read.
    if (tables_.empty()) return false;
    FillFromTable(*this, tables_.front());
    FurtherSpectra.clear();
    for (size_t k = 1; k < tables_.size(); ++k) {
        auto sp = std::make_unique<Spectrum1Dim>();
        sp->PointCount = static_cast<int32_t>(tables_[k].Energies.size());
        sp->DatasetCount = static_cast<int32_t>(tables_[k].Counts.size());
        // Regions differ in points and datasets, so each further spectrum is allocated for itself
        // before it is filled.
        if (!sp->Allocate(Document)) return false;
        FillFromTable(*sp, tables_[k]);
        FurtherSpectra.push_back(std::move(sp));
    }
    tables_.clear();
    return true;
}

// ---- SPECS xy

bool SpecsXyReader::Parse(const std::string& text, std::vector<ExportTable>& tables, bool headOnly) {
    // Known by its writer's line in the first comment block.
    bool specs = false;
    const std::vector<TextLine> head = SplitLines(std::string_view(text).substr(0, 4096));
    // The search stops at the first line that is not a comment, so the writer's name further down,
    // among the data, does not count.
    for (size_t i = 0; i < head.size() && i < 40 && !specs; ++i) {
        const std::string_view l = head[i].Text;
        if (l.empty() || l[0] != '#') break;
        specs = l.find("SpecsLab") != std::string_view::npos || l.find("XY-Serializer") != std::string_view::npos;
    }
    if (!specs || headOnly) return specs;
    const std::vector<TextLine> lines = SplitLines(text);

    // These hold for the file until another line changes them, so a setting given before the first
    // region reaches the later ones too. The excitation energy is different: it starts anew with
    // each region.
    bool binding = false, scaleKnown = false, perSecond = false;
    double excitation = -1.0;
    std::vector<std::string> labels;
    std::vector<std::string> header;
    // Points into the vector of tables, whose growth may move them all, so it is taken again after
    // each table added.
    ExportTable* table = nullptr;
    std::vector<double> energies, counts, errors;
    int countColumn = 1, errorColumn = -1;
    size_t columns = 0;
    std::vector<bool> used;

    // A finished curve: the region's first one gives the energies, later
    // ones over the same energies are datasets, others a region of their own.
    auto endCurve = [&]() {
        // Called at each comment and blank line, so often there is nothing to close.
        if (energies.empty() || !table) return;
        // Compared exactly: the same text gives the same doubles. Two curves over 10, 11, 12
        // become two datasets; one over 20, 21 opens a table of the same name. Later curves are
        // compared with that newest table, not with the earlier ones.
        if (!table->Energies.empty() && table->Energies != energies) {
            // Built aside and then moved in, because adding to the vector may move the table it is
            // copied from.
            ExportTable copy;
            copy.Name = table->Name;
            copy.Comments = table->Comments;
            copy.Binding = table->Binding;
            copy.ScaleKnown = table->ScaleKnown;
            copy.Excitation = table->Excitation;
            copy.CountUnit = table->CountUnit;
            tables.push_back(std::move(copy));
            table = &tables.back();
        }
        if (table->Energies.empty()) table->Energies = energies;
        table->Counts.push_back(counts);
        if (errorColumn >= 0) table->Uncertainties.push_back(errors);
        energies.clear();
        counts.clear();
        errors.clear();
    };
    std::vector<double> row;
    for (const TextLine& line : lines) {
        const std::string_view l = line.Text;
        if (!l.empty() && l[0] == '#') {
            // Must come before the keys are read, or a "Region" line would send the finished curve
            // to the new region.
            endCurve();
            std::string value;
            const std::string t = Lower(Trim(l));
            // The two sentences are matched whole and in any case. "Kinetic Energy Axis" says the
            // same the other way round: "no" means binding energies.
            if (t == "values in binding energy") binding = scaleKnown = true;
            else if (t == "values in kinetic energy") binding = false, scaleKnown = true;
            else if (KeyValue(l, "Kinetic Energy Axis", value)) binding = Lower(value) == "no", scaleKnown = true;
            else if (KeyValue(l, "Counts Per Second", value)) perSecond = Lower(value) == "yes";
            else if (KeyValue(l, "Region", value)) {
                tables.emplace_back();
                table = &tables.back();
                table->Name = value;
                // Comments from before the first region describe the file, so each region starts
                // with a copy of them.
                table->Comments = header;
                table->Comments.push_back(Trim(l));
                // Otherwise a region that gives no energy would inherit the one before it.
                excitation = -1.0;
                continue;
            } else if (KeyValue(l, "Excitation Energy", value)) {
                if (!ParseValue(value, excitation)) excitation = -1.0;
            } else if (KeyValue(l, "ColumnLabels", value)) {
                labels = Labels(value);
            }
            const std::string comment = Trim(l);
            if (table) {
                // Set again at each comment line of the region, so the keys may follow the region
                // line in any order.
                table->Binding = binding;
                table->ScaleKnown = scaleKnown;
                table->Excitation = excitation;
                // Only comments before the region's first curve are kept, so the lines repeated
                // above each later curve do not pile up.
                if (!comment.empty() && table->Counts.empty()) table->Comments.push_back(comment);
            } else if (!comment.empty()) {
                header.push_back(comment);
            }
            continue;
        }
        row.clear();
        std::string_view bad;
        const LineKind kind = ParseNumbers(l, false, row, &bad);
        if (kind == LineKind::Blank) {
            endCurve();
            continue;
        }
        if (kind == LineKind::Text) {
            // True with ReadError set: the format is known, but the file is refused.
            ReadError = UnreadableAt(bad, line.Number);
            return true;
        }
        if (!table) {
            ReadError = "numbers before the first region, at line " + std::to_string(line.Number);
            return true;
        }
        if (energies.empty()) {
            // The first row of a curve fixes its width, the role of its columns and the unit; the
            // rows after it must have the same width.
            columns = row.size();
            if (columns < 2) {
                ReadError = "line " + std::to_string(line.Number) + " holds no count";
                return true;
            }
            errorColumn = -1;
            // Starts at the third column, as the first two are energy and count. With several
            // matching labels the last one wins.
            for (size_t c = 2; c < labels.size() && c < columns; ++c)
                if (LabelIsError(labels[c])) errorColumn = static_cast<int>(c);
            used.assign(columns, false);
            used[0] = used[static_cast<size_t>(countColumn)] = true;
            if (errorColumn >= 0) used[static_cast<size_t>(errorColumn)] = true;
            // Either the key or a "/s" in the second label makes the counts a rate.
            const bool cps = perSecond || (labels.size() > 1 && Lower(labels[1]).find("/s") != std::string::npos);
            table->CountUnit = cps ? "counts/s" : "counts";
            const std::string ignored = IgnoredColumns(labels, used);
            // Noted for the region's first curve only, or each dataset would add the same line.
            if (!ignored.empty() && table->Counts.empty()) table->Comments.push_back(ignored);
        } else if (row.size() != columns) {
            ReadError = "line " + std::to_string(line.Number) + " holds " + std::to_string(row.size()) +
                        " numbers where the lines before hold " + std::to_string(columns);
            return true;
        }
        energies.push_back(row[0]);
        counts.push_back(row[static_cast<size_t>(countColumn)]);
        if (errorColumn >= 0) errors.push_back(row[static_cast<size_t>(errorColumn)]);
    }
    // The last curve may end with the file, with no blank or comment line to close it.
    endCurve();
    if (tables.empty()) ReadError = "no region";
    return true;
}

// ---- text export of VAMAS files

bool VamasTextExportReader::Parse(const std::string& text, std::vector<ExportTable>& tables, bool headOnly) {
    // Known by its first lines: a title, then the characteristic energy.
    const std::vector<TextLine> head = SplitLines(std::string_view(text).substr(0, 4096));
    size_t start = 0;
    while (start < head.size() && Trim(head[start].Text).empty()) ++start;
    // The phrase must stand in the line right after the first one with text; a head without a
    // second line is refused as well.
    if (start + 1 >= head.size() || head[start + 1].Text.find("Characteristic Energy") == std::string_view::npos)
        return false;
    if (headOnly) return true;
    const std::vector<TextLine> lines = SplitLines(text);
    // Skips the same empty lines as above, so that the loop starts at the title.
    size_t first = 0;
    while (first < lines.size() && Trim(lines[first].Text).empty()) ++first;

    ExportTable* table = nullptr;
    int energyColumn = -1, countColumn = -1;
    // Also tells where the parser is: 0 between a region's title and its column labels, where text
    // is comment; above 0 once the labels are read, where numbers are data.
    size_t columns = 0;
    std::vector<double> row;
    std::vector<double> counts;
    for (size_t i = first; i < lines.size(); ++i) {
        const std::string_view l = lines[i].Text;
        row.clear();
        std::string_view bad;
        const LineKind kind = ParseNumbers(l, false, row, &bad);
        // Blank lines do not end a region here; only the next title does.
        if (kind == LineKind::Blank) continue;
        if (kind == LineKind::Numbers && table && columns > 0) {
            if (row.size() != columns) {
                ReadError = "line " + std::to_string(lines[i].Number) + " holds " + std::to_string(row.size()) +
                            " numbers where the column labels name " + std::to_string(columns);
                return true;
            }
            table->Energies.push_back(row[static_cast<size_t>(energyColumn)]);
            counts.push_back(row[static_cast<size_t>(countColumn)]);
            continue;
        }
        // Numbers that no column labels have given a meaning: no region yet, or one whose labels
        // have not come.
        if (kind == LineKind::Numbers) {
            ReadError = "numbers before the column labels, at line " + std::to_string(lines[i].Number);
            return true;
        }
        // Text that starts like a number is a damaged data row, such as "285.0" followed by "12x".
        // Without this test it would be taken for a comment or a new title.
        if (!row.empty() || (!l.empty() && (std::isdigit(static_cast<unsigned char>(l[0])) || l[0] == '-' || l[0] == '.'))) {
            ReadError = UnreadableAt(bad, lines[i].Number);
            return true;
        }
        // A text line: a new region's title, its characteristic energy, a
        // row of the component table, or the column labels.
        const bool characteristic = l.find("Characteristic Energy") != std::string_view::npos;
        const std::vector<std::string> labels = Labels(l);
        const bool columnLabels = !labels.empty() && (labels[0] == "K.E." || labels[0] == "B.E.");
        if (characteristic) {
            // Before the first title there is no table to hold the energy.
            if (!table) continue;
            std::vector<std::string> fields;
            std::string current;
            for (char c : std::string(l) + "\t") {
                if (c == '\t') {
                    if (!current.empty()) fields.push_back(current);
                    current.clear();
                } else {
                    current.push_back(c);
                }
            }
            // The value is the tab field after the key's, so a key in the last field is passed
            // over. A field that is not one number leaves the excitation as it was.
            for (size_t k = 0; k + 1 < fields.size(); ++k)
                if (fields[k].find("Characteristic Energy") != std::string::npos) ParseValue(fields[k + 1], table->Excitation);
            table->Comments.push_back(Trim(l));
            continue;
        }
        if (columnLabels && table) {
            // "B.E." goes before "K.E." and "Counts" before "CPS", wherever they stand. Labels
            // K.E., Counts, B.E., CPS give energy column 2 and count column 1, counted from 0, on
            // a binding scale. An energy column is always found, since the first label is one of
            // the two.
            energyColumn = countColumn = -1;
            for (size_t c = 0; c < labels.size(); ++c) {
                if (labels[c] == "B.E.") energyColumn = static_cast<int>(c);
                if (labels[c] == "Counts") countColumn = static_cast<int>(c);
            }
            table->Binding = energyColumn >= 0;
            table->ScaleKnown = true;
            for (size_t c = 0; c < labels.size() && energyColumn < 0; ++c)
                if (labels[c] == "K.E.") energyColumn = static_cast<int>(c);
            for (size_t c = 0; c < labels.size() && countColumn < 0; ++c)
                if (labels[c] == "CPS") countColumn = static_cast<int>(c);
            if (countColumn < 0) {
                ReadError = "no Counts or CPS column at line " + std::to_string(lines[i].Number);
                return true;
            }
            table->CountUnit = labels[static_cast<size_t>(countColumn)] == "CPS" ? "counts/s" : "counts";
            // From here on rows of numbers are accepted, and each must have as many as there are
            // labels.
            columns = labels.size();
            std::vector<bool> used(columns, false);
            used[static_cast<size_t>(energyColumn)] = used[static_cast<size_t>(countColumn)] = true;
            const std::string ignored = IgnoredColumns(labels, used);
            if (!ignored.empty()) table->Comments.push_back(ignored);
            continue;
        }
        // Between title and column labels each text line becomes a comment of the region, so a
        // component's name is not mistaken for the next title.
        const bool componentRow = table && columns == 0;
        if (componentRow && !table->Comments.empty()) {
            if (!Trim(l).empty() && Trim(l).find_first_not_of("\t ") != std::string::npos)
                table->Comments.push_back(Trim(l));
            continue;
        }
        // A title may follow only after data. Text between the column labels and the first row
        // refuses the file.
        if (table && table->Energies.empty()) {
            ReadError = UnreadableAt(bad, lines[i].Number);
            return true;
        }
        // The next region's title.
        if (table) table->Counts.push_back(counts);
        // The counts are gathered outside the table and handed over when the next title comes, so
        // each region has one dataset and the buffer must start empty.
        counts.clear();
        tables.emplace_back();
        table = &tables.back();
        table->Name = Trim(l);
        table->Comments.push_back(table->Name);
        // Back to waiting for column labels; the old column numbers must not serve the new region.
        columns = 0;
    }
    // No title follows the last region, so its counts are handed over here.
    if (table) table->Counts.push_back(counts);
    return true;
}

}  // namespace kiv
