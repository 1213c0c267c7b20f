/*
 * Reads plain columns of numbers, with nearly all the work done during recognition. CanRead parses
 * the whole text into one flat array, cuts the rows into sweeps and decides what the third column
 * means; ReadData then only copies from that array and does not open the file again. It therefore
 * needs a successful CanRead on the same object, and it works once, since it releases the array at
 * its end. ReadError is set when a file has begun like columns but a later row or the size rules
 * it out, so that the refusal can give the reason.
 */
#include "spectrum/readers/ColumnReader.h"

#include <algorithm>
#include <cmath>

#include "spectrum/SpectrumMath.h"
#include "spectrum/readers/ReaderSupport.h"
#include "spectrum/readers/TextTable.h"

namespace kiv {

namespace {

bool IsCommentLine(std::string_view line) {
    const size_t first = line.find_first_not_of(" \t");
    return first != std::string_view::npos && line[first] == '#';
}

// A name counts when it is the whole label or stands before "(", "[" or "/", as in "SD/eV". Names
// longer than three letters count anywhere in the label, as in "count error"; the short ones do
// not, since "sd" and "std" turn up inside other words.
bool NamesUncertainty(const std::string& label) {
    static const char* const names[] = {"error", "sigma", "uncertainty", "sd", "std"};
    const std::string l = Lower(label);
    for (const char* n : names)
        if (l == n || l.rfind(std::string(n) + "(", 0) == 0 || l.rfind(std::string(n) + "[", 0) == 0 ||
            l.rfind(std::string(n) + "/", 0) == 0 || (std::string(n).size() > 3 && l.find(n) != std::string::npos))
            return true;
    return false;
}

// Labels of the columns: the last header line split like the numbers,
// when it has one label per column.
std::vector<std::string> ColumnLabels(const std::vector<std::string>& header, int columns) {
    std::vector<std::string> labels;
    if (header.empty()) return labels;
    const std::string& last = header.back();
    std::string current;
    // The added blank closes the last label. Runs of separators give no empty labels.
    for (char c : last + " ") {
        if (c == ' ' || c == '\t' || c == ',' || c == ';' || c == '|') {
            if (!current.empty()) labels.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    // A "#" standing alone is the comment sign, not a label: "# Energy Counts" names two columns.
    if (!labels.empty() && labels.front() == "#") labels.erase(labels.begin());
    // Labels that do not match the columns one to one are dropped altogether: "Energy (eV) Counts"
    // splits into three and names nothing in a file of two columns.
    if (static_cast<int>(labels.size()) != columns) labels.clear();
    return labels;
}

// Counts fields whether or not they are numbers, to tell a damaged data row from other text. With
// a decimal comma the semicolon separates and the comma belongs to the number, so "1,5;2,5" is two
// fields.
size_t FieldCount(std::string_view line, bool decimalComma) {
    size_t count = 0;
    bool inField = false;
    for (char c : line) {
        const bool separator = c == ' ' || c == '\t' || c == '|' || c == '\0' || (decimalComma ? c == ';' : c == ',');
        if (!separator && !inField) ++count;
        inField = !separator;
    }
    return count;
}

}  // namespace

bool ColumnReader::CanRead(const std::string& path, ViewKind view) {
    if (!Spectrum1Dim::CanRead(path, view)) return false;
    std::string text;
    if (!ReadWholeFile(path, text)) return false;
    // One pass over the lines, none kept but the header: the first data
    // line is a line of numbers followed (after blank lines) by one with as
    // many; every line before it is header.
    header_.clear();
    values_.clear();
    LineCursor cursor(text);
    TextLine line;
    std::vector<double> candidate;
    std::vector<std::string_view> blanks;  // between the candidate and the next line
    bool comma = false, haveCandidate = false, found = false;
    std::string_view candidateText;
    while (!found && cursor.Next(line)) {
        if (haveCandidate) {
            // During the search values_ holds only the trial row, so each try starts empty; the
            // row that confirms the candidate stays in it.
            values_.clear();
            const LineKind kind = ParseNumbers(line.Text, comma, values_);
            if (kind == LineKind::Blank) {
                blanks.push_back(line.Text);
                continue;
            }
            if (kind == LineKind::Numbers && values_.size() == candidate.size()) {
                found = true;
                break;
            }
            // The candidate was not confirmed and joins the header, with the blank lines after it
            // in file order. The present line then goes on below as a candidate itself: with "5",
            // "1 2", "3 4" the "5" becomes header and "1 2" is confirmed by "3 4".
            header_.emplace_back(candidateText);
            for (std::string_view b : blanks) header_.emplace_back(b);
            blanks.clear();
            haveCandidate = false;
        }
        candidate.clear();
        // Decided on the candidate and kept for all rows after it, so one file is not read with
        // two number styles.
        comma = UsesDecimalComma(line.Text);
        if (ParseNumbers(line.Text, comma, candidate) == LineKind::Numbers) {
            haveCandidate = true;
            candidateText = line.Text;
        } else {
            header_.emplace_back(line.Text);
        }
    }
    // A lone line of numbers is never confirmed, so a file with a single data row is not
    // recognised.
    if (!found) return false;
    const size_t columns = candidate.size();
    if (columns > 4096) return false;
    // The second row is in values_; the first goes before it.
    values_.insert(values_.begin(), candidate.begin(), candidate.end());
    // An estimate from the length of the second row. It only sets the reservation, so a wrong one
    // costs memory or a reallocation but no data.
    const size_t rowBytes = std::max<size_t>(line.Text.size() + 1, 2);
    values_.reserve(columns * (text.size() / rowBytes + 16));
    while (cursor.Next(line)) {
        std::string_view bad;
        const size_t before = values_.size();
        const LineKind kind = ParseNumbers(line.Text, comma, values_, &bad);
        if (kind == LineKind::Blank) continue;
        if (kind == LineKind::Text) {
            // Numbers before the bad token may already have been added; cutting back keeps values_
            // in whole rows, which the row arithmetic below depends on.
            values_.resize(before);
            if (IsCommentLine(line.Text)) continue;
            // A row of as many fields as the data has is a data row with a
            // bad number; other text makes this no column file at all.
            if (FieldCount(line.Text, comma) == columns)
                ReadError = "unreadable number '" + std::string(bad) + "' at line " + std::to_string(line.Number);
            return false;
        }
        if (values_.size() - before != columns) {
            ReadError = "line " + std::to_string(line.Number) + " holds " + std::to_string(values_.size() - before) +
                        " numbers where the lines before hold " + std::to_string(columns);
            return false;
        }
    }
    const size_t start = header_.size();
    Columns = static_cast<int32_t>(columns);
    HeaderLines = static_cast<int32_t>(start);
    FindSweeps();
    int64_t points = 0;
    // Limits are checked in 64 bits, before the counts are narrowed to 32 below. The longest sweep
    // counts, since each may become a spectrum of its own; the number of sweeps matters only when
    // they are datasets.
    for (const Sweep& s : sweeps_) points = std::max(points, s.Rows);
    if (points > MaxPoints || (sweepsAreDatasets_ && static_cast<int64_t>(sweeps_.size()) > MaxDatasets)) {
        ReadError = std::to_string(values_.size() / columns) + " lines of numbers in " +
                    std::to_string(sweeps_.size()) + " sweeps: more than this program takes";
        return false;
    }
    PointCount = static_cast<int32_t>(sweeps_.front().Rows);
    DatasetCount = sweepsAreDatasets_ ? static_cast<int32_t>(sweeps_.size()) : 1;
    ChooseUncertaintyColumn();
    return true;
}

// Needs Columns and a filled values_. It always leaves at least one sweep, and the sweeps cover
// the rows without gaps or overlap.
void ColumnReader::FindSweeps() {
    sweeps_.clear();
    const int64_t rows = static_cast<int64_t>(values_.size()) / Columns;
    // A single column has no energies that could jump back, so all rows are one sweep.
    if (Columns < 2) {
        sweeps_.push_back({0, rows});
        sweepsAreDatasets_ = true;
        return;
    }
    auto energy = [&](int64_t r) { return values_[static_cast<size_t>(r * Columns)]; };
    double direction = 0.0;
    int64_t first = 0;
    for (int64_t r = 1; r < rows; ++r) {
        const double step = energy(r) - energy(r - 1);
        // The first step that is not zero sets the direction; repeated energies leave it open.
        if (direction == 0.0) {
            direction = step;
            continue;
        }
        // A step against the direction of the sweep starts the next one.
        if (step * direction < 0.0 && r - first >= 2) {
            // Energies 1 2 3 1 2 3: the step at row 3 is -2 against a direction of +1, so {0, 3}
            // is closed, and {3, 3} is added after the loop. The direction is reset because the
            // next sweep may run the other way.
            sweeps_.push_back({first, r - first});
            first = r;
            direction = 0.0;
        }
    }
    sweeps_.push_back({first, rows - first});
    sweepsAreDatasets_ = true;
    const Sweep& a = sweeps_.front();
    for (const Sweep& s : sweeps_) {
        // Half of the first sweep's first step: with steps of 0.1 the ends may differ by 0.05. The
        // min keeps a sweep of one row from looking past its end. Lengths and both end energies
        // are compared, not the energies between.
        const double tolerance = 0.5 * std::fabs(energy(a.FirstRow + std::min<int64_t>(1, a.Rows - 1)) - energy(a.FirstRow));
        if (s.Rows != a.Rows || std::fabs(energy(s.FirstRow) - energy(a.FirstRow)) > tolerance ||
            std::fabs(energy(s.FirstRow + s.Rows - 1) - energy(a.FirstRow + a.Rows - 1)) > tolerance)
            sweepsAreDatasets_ = false;
    }
}

void ColumnReader::ChooseUncertaintyColumn() {
    thirdIsUncertainty_ = false;
    if (Columns < 3) return;
    const std::vector<std::string> labels = ColumnLabels(header_, Columns);
    // Labels settle the matter either way; the values are judged only when there are none.
    if (!labels.empty()) {
        thirdIsUncertainty_ = NamesUncertainty(labels[2]);
        return;
    }
    const int64_t rows = static_cast<int64_t>(values_.size()) / Columns;
    bool rising = rows >= 3, falling = rows >= 3;
    for (int64_t r = 0; r < rows; ++r) {
        const double c = values_[static_cast<size_t>(r * Columns + 1)];
        const double u = values_[static_cast<size_t>(r * Columns + 2)];
        // A single implausible value ends the search with "no". For a count of 100 the limit is
        // 30, for a count of 0 it is 3, since the count is taken as at least 1. The negated form
        // also turns away NaN.
        if (!(u > 0.0 && u <= 3.0 * std::sqrt(std::max(std::fabs(c), 1.0)))) return;
        if (r > 0) {
            const double previous = values_[static_cast<size_t>((r - 1) * Columns + 2)];
            rising = rising && u > previous;
            falling = falling && u < previous;
        }
    }
    // One step that is not a rise clears rising, and likewise falling, so equal values pass. With
    // fewer than three rows both start false, as two values say nothing about a trend.
    thirdIsUncertainty_ = !rising && !falling;
}

// Copies one sweep into an allocated spectrum, either this one or a further one. The array, the
// column count and the meaning of column 3 come from this reader in both cases.
void ColumnReader::Fill(Spectrum1Dim& target, const Sweep& sweep, int dataset) const {
    target.SelectDataset(dataset);
    const int n = static_cast<int>(std::min<int64_t>(sweep.Rows, target.PointCount));
    const size_t cols = static_cast<size_t>(Columns);
    const double* row = values_.data() + static_cast<size_t>(sweep.FirstRow) * cols;
    for (int i = 0; i < n; ++i, row += cols) {
        target.StoreCount(i, cols >= 2 ? row[1] : row[0]);
        if (thirdIsUncertainty_) target.SetUncertainty(i, ToFloat(row[2]));
    }
    // The first loop has moved the pointer past the sweep, so it is set back for the energies.
    row = values_.data() + static_cast<size_t>(sweep.FirstRow) * cols;
    if (cols >= 2)
        for (int i = 0; i < n; ++i) target.EnergyTable[i] = ToFloat(row[i * cols]);
    Region& r = target.Regions[0];
    r.Start = target.EnergyTable[0];
    // Only the first two energies give the step; a single point has none and gets 0.
    r.Step = n > 1 ? target.EnergyTable[1] - target.EnergyTable[0] : 0.0f;
    r.PointCount = n;
}

bool ColumnReader::ReadData(const std::string& path) {
    // Empty when CanRead has not succeeded or the data were already handed over.
    if (values_.empty() || sweeps_.empty()) return false;
    bool binding = false, kinetic = false;
    for (const std::string& line : header_) {
        Comments.push_back(line);
        const std::string l = Lower(line);
        binding = binding || l.find("binding") != std::string::npos;
        kinetic = kinetic || l.find("kinetic") != std::string::npos;
    }
    const std::vector<std::string> labels = ColumnLabels(header_, Columns);
    std::string ignored;
    // Columns are numbered from 1 for the user: a third column "ref" that is no uncertainty gives
    // "Columns not read: 3 (ref)".
    for (int c = thirdIsUncertainty_ ? 3 : 2; c < Columns; ++c)
        ignored += (ignored.empty() ? "" : ", ") + std::to_string(c + 1) +
                   (labels.empty() ? std::string() : " (" + labels[static_cast<size_t>(c)] + ")");
    if (!ignored.empty()) Comments.push_back("Columns not read: " + ignored);
    if (thirdIsUncertainty_) Comments.push_back("Column 3 read as the uncertainty of the counts");
    // If the header has both words, binding wins. With neither, the scale is marked unknown.
    EnergiesAreBinding = binding;
    EnergyScaleKnown = binding || kinetic;
    EnergyAxis.Unit = "eV";
    CountAxis.Unit = "counts";
    if (sweepsAreDatasets_) {
        for (int d = 0; d < DatasetCount; ++d) Fill(*this, sweeps_[static_cast<size_t>(d)], d);
        SelectDataset(0);
    } else {
        Fill(*this, sweeps_.front(), 0);
        FurtherSpectra.clear();
        for (size_t s = 1; s < sweeps_.size(); ++s) {
            auto sp = std::make_unique<Spectrum1Dim>();
            sp->PointCount = static_cast<int32_t>(sweeps_[s].Rows);
            // Sweeps may differ in length, so each further spectrum gets tables of its own size,
            // and they must exist before Fill writes to them.
            if (!sp->Allocate(Document)) return false;
            // Copied after the notes on columns were added above, so these appear with each
            // spectrum.
            sp->Comments = Comments;
            sp->EnergiesAreBinding = EnergiesAreBinding;
            sp->EnergyScaleKnown = EnergyScaleKnown;
            sp->EnergyAxis.Unit = EnergyAxis.Unit;
            sp->CountAxis.Unit = CountAxis.Unit;
            Fill(*sp, sweeps_[s], 0);
            FurtherSpectra.push_back(std::move(sp));
        }
    }
    // Swapping with an empty vector gives the memory back, where clear() would keep it. This must
    // wait until the last Fill.
    std::vector<double>().swap(values_);
    return true;
}

}  // namespace kiv
