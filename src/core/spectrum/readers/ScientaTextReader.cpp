/*
 * Turns a SES text export into spectra in two steps. CanRead tests the head of the file, parses
 * the whole text into regions_ and takes its sizes from the first region; ReadData then fills the
 * tables from regions_ without opening the file again, so it needs a successful CanRead before it.
 * Both readers share the parser and the fill functions, and the first region's dimension count
 * settles which of them accepts the file. Later regions are allocated and filled here too, and
 * hang on the first spectrum as FurtherSpectra.
 */
#include "spectrum/readers/ScientaTextReader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <limits>

#include "spectrum/SpectrumMath.h"
#include "spectrum/readers/TextTable.h"

namespace kiv {

namespace {

// The result is a view into the caller's text, which must outlive it. Text of blanks and tabs
// alone gives an empty view; without that test substr would throw on npos.
std::string_view TrimView(std::string_view s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string_view::npos) return {};
    const size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// substr clamps its length, so texts under three bytes pass through unchanged. With the mark left
// in, the first line would not equal "[Info]" and the file would be refused.
std::string_view WithoutBom(std::string_view text) {
    return text.substr(0, 3) == "\xEF\xBB\xBF" ? text.substr(3) : text;
}

// None holds until the first bracketed line. Lines under None and Other are passed over, so
// unknown sections do no harm to the parse.
enum class Section { None, Info, Region, RegionInfo, Data, Other };

// "[Data 3]" -> Data, 3. Sections without a number (the file's [Info]) get 0.
Section SectionOf(std::string_view inner, int& number) {
    number = 0;
    // Walks back over the trailing digits: "Region 12" stops at index 7, which leaves the name
    // "Region" after trimming and the number 12.
    size_t digits = inner.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(inner[digits - 1]))) --digits;
    const std::string_view name = TrimView(inner.substr(0, digits));
    if (digits < inner.size()) {
        const std::string_view num = inner.substr(digits);
        // Six digits at most keep std::stoi within int, so it cannot throw. A longer number makes
        // the section Other.
        if (num.size() > 6) return Section::Other;
        number = std::stoi(std::string(num));
    }
    // The presence of digits, not their value, tells the two kinds apart: "[Info 0]" belongs to
    // region 0, "[Info]" to the file.
    if (name == "Info") return digits < inner.size() ? Section::RegionInfo : Section::Info;
    if (name == "Region") return Section::Region;
    if (name == "Data") return Section::Data;
    return Section::Other;
}

// Exactly one number must stand in the text: empty text and "3 4" both fail. A comma separates
// here, so "1,5" counts as two numbers and fails as well. v stays unchanged on failure.
bool OneNumber(std::string_view text, double& v) {
    std::vector<double> numbers;
    if (ParseNumbers(text, false, numbers) != LineKind::Numbers || numbers.size() != 1) return false;
    v = numbers[0];
    return true;
}

// Goes through double, so "1e3" is taken as 1000 while 2.5 and -1 are refused. The upper bound
// keeps the cast to int64_t defined.
bool WholeCount(std::string_view text, int64_t& n) {
    double v = 0.0;
    if (!OneNumber(text, v) || v < 0 || v > 1e12 || v != std::floor(v)) return false;
    n = static_cast<int64_t>(v);
    return true;
}

std::string Quoted(const SesRegion& r) { return "region '" + (r.Name.empty() ? std::to_string(r.Number) : r.Name) + "'"; }

std::string AtLine(int64_t line) { return " at line " + std::to_string(line); }

// One "key=value" line of a [Region n] section.
bool RegionLine(SesRegion& r, std::string_view key, std::string_view value, int64_t line, std::string& error) {
    // Keys that are not known here return true and are ignored; just an unreadable size or scale
    // stops the parse. "Dimension 2 size" is split into the number 2 and the word "size".
    if (key == "Region Name") {
        r.Name = std::string(value);
        return true;
    }
    if (key.substr(0, 10) != "Dimension ") return true;
    const std::string_view rest = key.substr(10);
    const size_t space = rest.find(' ');
    if (space == std::string_view::npos) return true;
    const std::string_view what = rest.substr(space + 1);
    int dimension = 0;
    for (char c : rest.substr(0, space)) {
        // The bound is tested before the multiplication, so the number cannot pass 1009 and a long
        // run of digits cannot overflow int.
        if (!std::isdigit(static_cast<unsigned char>(c)) || dimension > 100) return true;
        dimension = dimension * 10 + (c - '0');
    }
    // The highest dimension mentioned by any key counts, so a lone "Dimension 3 name" already
    // makes the region three-dimensional and gets it refused later.
    r.Dimensions = std::max(r.Dimensions, dimension);
    if (dimension == 1 && what == "name" && Lower(value).find("binding") != std::string::npos) r.Binding = true;
    if (dimension == 1 && what == "size" && !WholeCount(value, r.Size1)) {
        error = "unreadable Dimension 1 size '" + std::string(value) + "'" + AtLine(line);
        return false;
    }
    if (dimension != 2) return true;
    if (what == "name") r.Name2 = std::string(value);
    if (what == "size" && !WholeCount(value, r.Size2)) {
        error = "unreadable Dimension 2 size '" + std::string(value) + "'" + AtLine(line);
        return false;
    }
    if (what == "scale") {
        // ParseNumbers appends, so a repeated scale line would otherwise add to the earlier one.
        // An empty value is accepted and leaves the scale empty; channel numbers then replace it
        // when the first data row arrives.
        r.Scale2.clear();
        std::string_view bad;
        if (ParseNumbers(value, false, r.Scale2, &bad) == LineKind::Text) {
            error = "unreadable number '" + std::string(bad) + "'" + AtLine(line);
            return false;
        }
    }
    return true;
}

// One "key=value" line of an [Info n] section; every one is kept as a comment.
void InfoLine(SesRegion& r, std::string_view key, std::string_view value) {
    // A key with nothing after its "=" leaves no comment.
    if (!value.empty()) r.Comments.push_back(std::string(key) + "=" + std::string(value));
    double v = 0.0;
    // A name from the [Region n] section wins over this one. Numbers that cannot be read or lie
    // out of range leave the field at its default instead of failing the file; the bound on the
    // sweeps keeps the cast to int defined.
    if (key == "Region Name" && r.Name.empty()) r.Name = std::string(value);
    else if (key == "Excitation Energy" && OneNumber(value, v) && v > 0) r.Excitation = v;
    else if (key == "Energy Scale") r.Binding = Lower(value) == "binding";
    else if (key == "Number of Sweeps" && OneNumber(value, v) && v >= 0 && v < 2e9) r.Sweeps = static_cast<int>(v);
    else if (key == "Step Time" && OneNumber(value, v) && v >= 0) r.StepTime = v;
}

// Runs after the whole text is parsed, when the rows can be counted. The fill functions rely on
// what it ensures: one or two dimensions, at least one energy, and sizes within the program's
// limits.
bool CheckRegion(SesRegion& r, std::string& error) {
    // A region whose header names no dimension is taken as one-dimensional.
    if (r.Dimensions < 1) r.Dimensions = 1;
    if (r.Dimensions > 2) {
        error = Quoted(r) + " has " + std::to_string(r.Dimensions) + " dimensions; one or two are read";
        return false;
    }
    if (r.Energies.empty()) {
        error = Quoted(r) + " holds no data";
        return false;
    }
    // A header of 200 with 150 rows read is refused. Size1 of -1 means the header gave none, and
    // the rows alone decide.
    if (r.Size1 >= 0 && static_cast<int64_t>(r.Energies.size()) != r.Size1) {
        error = Quoted(r) + " holds " + std::to_string(r.Energies.size()) + " rows of data where its Dimension 1 size says " +
                std::to_string(r.Size1);
        return false;
    }
    const int64_t rows = static_cast<int64_t>(r.Energies.size());
    if (rows > SpectrumBase::MaxPoints || (r.Dimensions == 2 && (rows > Spectrum2Dim::MaxSide || r.Columns() > Spectrum2Dim::MaxSide))) {
        error = Quoted(r) + " is larger than this program takes";
        return false;
    }
    return true;
}

}  // namespace

// The first line that is not blank decides, so it does not matter that the head may be cut in the
// middle of a later line.
bool LooksLikeSesText(std::string_view head) {
    const std::vector<TextLine> lines = SplitLines(WithoutBom(head));
    for (const TextLine& l : lines) {
        const std::string_view t = TrimView(l.Text);
        if (!t.empty()) return t == "[Info]";
    }
    return false;
}

// A [Region n] section must come before the [Info n] and [Data n] sections of the same number,
// because they are filed under the region it creates. Its dimension keys must also precede the
// data, as the width of a row is checked against them while reading.
bool ParseSesText(std::string_view text, std::vector<SesRegion>& regions, std::string& error) {
    regions.clear();
    const std::vector<TextLine> lines = SplitLines(WithoutBom(text));
    Section section = Section::None;
    // Points into regions, where emplace_back may move the elements. It is therefore looked up
    // again at each section header and taken anew after a region is added.
    SesRegion* current = nullptr;
    int64_t announced = -1;
    std::vector<double> row;
    auto find = [&](int number) -> SesRegion* {
        for (SesRegion& r : regions)
            if (r.Number == number) return &r;
        return nullptr;
    };
    for (const TextLine& line : lines) {
        const std::string_view t = TrimView(line.Text);
        if (t.empty()) continue;
        if (t.front() == '[' && t.back() == ']') {
            int number = 0;
            section = SectionOf(t.substr(1, t.size() - 2), number);
            // This may be null for [Info] and unknown sections, which do not use it. The branches
            // below make sure that Region, RegionInfo and Data sections go on with a valid
            // pointer.
            current = find(number);
            if (section == Section::Region) {
                if (current) {
                    error = "region " + std::to_string(number) + " appears twice" + AtLine(line.Number);
                    return false;
                }
                regions.emplace_back();
                regions.back().Number = number;
                current = &regions.back();
            } else if ((section == Section::RegionInfo || section == Section::Data) && !current) {
                error = "section " + std::string(t) + " before its [Region " + std::to_string(number) + "]" + AtLine(line.Number);
                return false;
            } else if (section == Section::Data && !current->Energies.empty()) {
                error = "region " + std::to_string(number) + " has two data sections" + AtLine(line.Number);
                return false;
            }
            continue;
        }
        if (section == Section::Data) {
            // The buffer is shared by all data rows, and ParseNumbers appends to it.
            row.clear();
            std::string_view bad;
            if (ParseNumbers(line.Text, false, row, &bad) != LineKind::Numbers) {
                error = "unreadable number '" + std::string(bad) + "'" + AtLine(line.Number);
                return false;
            }
            SesRegion& r = *current;
            // Tested before the width of the row, since the column count below considers two
            // dimensions at most and would give a misleading message for a third.
            if (r.Dimensions > 2) {
                error = Quoted(r) + " has " + std::to_string(r.Dimensions) + " dimensions; one or two are read";
                return false;
            }
            // Must come before the scale is filled in, or an announced size of 1e12 would push
            // back that many channel numbers.
            if (r.Dimensions >= 2 && r.Size2 > Spectrum2Dim::MaxSide) {
                error = Quoted(r) + " is larger than this program takes";
                return false;
            }
            if (r.Dimensions >= 2 && r.Scale2.empty() && r.Size2 > 0) {
                // No scale given: the channel numbers stand in for it.
                for (int64_t k = 0; k < r.Size2; ++k) r.Scale2.push_back(static_cast<double>(k));
            }
            // With a size but no scale the two agree by now: size 4 has become the scale 0, 1, 2,
            // 3. With a scale but no size (-1) the scale alone sets the width.
            if (r.Dimensions >= 2 && r.Size2 >= 0 && static_cast<int64_t>(r.Scale2.size()) != r.Size2) {
                error = Quoted(r) + ": Dimension 2 size " + std::to_string(r.Size2) + " but " + std::to_string(r.Scale2.size()) +
                        " values in its scale";
                return false;
            }
            const int64_t columns = r.Dimensions >= 2 ? static_cast<int64_t>(r.Scale2.size()) : 1;
            // A scale of 3 channels asks for 4 numbers in the row; a one-dimensional region asks
            // for 2.
            if (static_cast<int64_t>(row.size()) != columns + 1) {
                error = "line " + std::to_string(line.Number) + " holds " + std::to_string(row.size()) + " numbers where " +
                        Quoted(r) + " has " + std::to_string(columns + 1) + " (the energy and " + std::to_string(columns) +
                        (columns == 1 ? " value)" : " values)");
                return false;
            }
            // Both vectors grow together, one energy and a fixed number of values per row, so
            // channel k of row j lies at j * columns + k. Fill2D depends on this layout.
            r.Energies.push_back(row[0]);
            r.Values.insert(r.Values.end(), row.begin() + 1, row.end());
            continue;
        }
        // The first "=" divides the line, so further ones stay in the value. A line without any is
        // skipped.
        const size_t eq = t.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = TrimView(t.substr(0, eq)), value = TrimView(t.substr(eq + 1));
        if (section == Section::Info && key == "Number of Regions" && !WholeCount(value, announced)) {
            error = "unreadable Number of Regions '" + std::string(value) + "'" + AtLine(line.Number);
            return false;
        }
        if (section == Section::Region && !RegionLine(*current, key, value, line.Number, error)) return false;
        if (section == Section::RegionInfo) InfoLine(*current, key, value);
    }
    if (regions.empty()) {
        error = "no region";
        return false;
    }
    // A file that announces 3 regions and holds 2 is refused whole. Without the key, announced is
    // still -1 and nothing is compared.
    if (announced >= 0 && announced != static_cast<int64_t>(regions.size())) {
        error = "the file announces " + std::to_string(announced) + " regions but holds " + std::to_string(regions.size()) +
                " (cut short?)";
        return false;
    }
    for (SesRegion& r : regions)
        if (!CheckRegion(r, error)) return false;
    return true;
}

namespace {

// The file's regions when it is a SES export; ReadError when it is one that
// cannot be read.
bool Probe(const std::string& path, std::vector<SesRegion>& regions, std::string& readError) {
    // A false result has two meanings: with readError untouched the file is of another kind or
    // cannot be opened, with readError set it is a SES export that failed to parse.
    regions.clear();
    std::string text(4096, '\0');
    {
        // Reading just the head first spares files of other formats a full read. A file that is
        // shorter or did not open is covered by gcount, which gives the bytes really read.
        std::ifstream in(path, std::ios::binary);
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<size_t>(in.gcount()));
    }
    if (!LooksLikeSesText(text)) return false;
    if (!ReadWholeFile(path, text)) return false;
    std::string error;
    if (!ParseSesText(text, regions, error)) {
        readError = error;
        // Drops the regions parsed before the error, so ReadData finds an empty list and refuses.
        regions.clear();
        return false;
    }
    return true;
}

// The spectrum must be allocated and its PointCount set, as Regions[0] is written here.
void FillCommon(SpectrumBase& s, const SesRegion& r) {
    s.Comments.push_back("Region Name=" + r.Name);
    s.Comments.insert(s.Comments.end(), r.Comments.begin(), r.Comments.end());
    s.EnergiesAreBinding = r.Binding;
    s.EnergyScaleKnown = true;
    s.EnergyAxis.Unit = "eV";
    s.CountAxis.Unit = "counts";
    for (RootSettings& root : s.RootSettingsList) root.Excitation = r.Excitation > 0 ? ToFloat(r.Excitation) : -1.0f;
    Region& region = s.Regions[0];
    region.Name = r.Name;
    region.PointCount = s.PointCount;
    region.CycleCount = r.Sweeps;
    // StepTime is in milliseconds and is divided down to seconds: 250 becomes 0.25.
    region.DwellTime = ToFloat(r.StepTime / 1000.0);
}

// Takes its values from EnergyTable, so it has to run after the table is filled. Energies 10 and
// 9.5 give a step of -0.5; a single point gives 0.
void SetRegionSteps(SpectrumBase& s) {
    Region& region = s.Regions[0];
    region.Start = s.EnergyTable[0];
    region.Step = s.PointCount > 1 ? s.EnergyTable[1] - s.EnergyTable[0] : 0.0f;
}

bool Fill1D(Spectrum1Dim& s, const SesRegion& r) {
    const int n = s.PointCount;
    // Values and energies are indexed by the same i below, which holds because a one-dimensional
    // region has one value per row.
    if (static_cast<size_t>(n) != r.Energies.size()) return false;
    FillCommon(s, r);
    s.SelectDataset(0);
    for (int i = 0; i < n; ++i) {
        s.StoreCount(i, r.Values[static_cast<size_t>(i)]);
        s.EnergyTable[i] = ToFloat(r.Energies[static_cast<size_t>(i)]);
    }
    SetRegionSteps(s);
    return true;
}

// Rows in ascending energy, as the 1-D set-up would order them.
bool Fill2D(Spectrum2Dim& s, const SesRegion& r) {
    const int n = s.PointCount;
    const int64_t columns = r.Columns();
    if (static_cast<size_t>(n) != r.Energies.size() || s.Rows != n || s.Columns != columns) return false;
    FillCommon(s, r);
    // Just the two end rows are compared. For energies 12, 11, 10 row 0 is taken from file row 2,
    // and the matrix rows are turned round together with their energies.
    const bool descending = n > 1 && r.Energies.front() > r.Energies.back();
    double low = std::numeric_limits<double>::infinity(), high = -low;
    s.SelectDataset(0);
    for (int j = 0; j < n; ++j) {
        const size_t from = static_cast<size_t>(descending ? n - 1 - j : j);
        s.EnergyTable[j] = ToFloat(r.Energies[from]);
        for (int k = 0; k < columns; ++k) {
            const double v = r.Values[from * static_cast<size_t>(columns) + static_cast<size_t>(k)];
            s.SetMatrixValue(0, j, k, ToFloat(v));
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
    // Converting a double beyond the range of int32_t is undefined, so it is clamped first.
    // Rounding outwards keeps the data inside the limits: -0.5 and 7.2 give -1 and 8.
    auto clampInt = [](double v) { return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0)); };
    s.MinValue = clampInt(std::floor(low));
    s.MaxValue = clampInt(std::ceil(high));
    s.ColumnScale.assign(r.Scale2.begin(), r.Scale2.end());
    s.ColumnScaleName = r.Name2;
    if (r.Binding)
        for (RootSettings& root : s.RootSettingsList) root.ScaleFlags |= ScaleBinding;
    SetRegionSteps(s);
    return true;
}

// Has to run before the spectrum is allocated and before Fill2D, which refuses a matrix whose rows
// or columns differ from the region's.
void Size2D(Spectrum2Dim& s, const SesRegion& r) {
    s.PointCount = static_cast<int32_t>(r.Energies.size());
    s.Rows = s.PointCount;
    s.Columns = static_cast<int32_t>(r.Columns());
    s.ValueSize = 4;
}

// Regions 2, 3, ... as spectra of their own kind.
bool MakeFurther(SpectrumBase& first, const std::vector<SesRegion>& regions) {
    // Clearing first keeps a repeated call from piling up spectra. The loop starts at 1 because
    // region 0 is the reader object itself. Sizes, Allocate and fill must follow in this order.
    first.FurtherSpectra.clear();
    for (size_t k = 1; k < regions.size(); ++k) {
        const SesRegion& r = regions[k];
        if (r.Dimensions == 2) {
            auto sp = std::make_unique<Spectrum2Dim>();
            Size2D(*sp, r);
            if (!sp->Allocate(first.Document) || !Fill2D(*sp, r)) return false;
            first.FurtherSpectra.push_back(std::move(sp));
        } else {
            auto sp = std::make_unique<Spectrum1Dim>();
            sp->PointCount = static_cast<int32_t>(r.Energies.size());
            if (!sp->Allocate(first.Document) || !Fill1D(*sp, r)) return false;
            first.FurtherSpectra.push_back(std::move(sp));
        }
    }
    return true;
}

}  // namespace

bool ScientaTextReader::CanRead(const std::string& path, ViewKind view) {
    if (!Spectrum1Dim::CanRead(path, view) || !Probe(path, regions_, ReadError)) return false;
    // front() exists here, since a parse that finds no region fails. The regions are dropped on
    // refusal so that ReadData cannot succeed on this object.
    if (regions_.front().Dimensions != 1) {
        regions_.clear();  // the 2-D reader's file
        return false;
    }
    PointCount = static_cast<int32_t>(regions_.front().Energies.size());
    DatasetCount = 1;
    return true;
}

bool ScientaTextReader::ReadData(const std::string& path) {
    // The first region must be filled before the others are built. Clearing regions_ afterwards
    // frees the parsed copy, and a second ReadData then needs another CanRead.
    if (regions_.empty() || !Fill1D(*this, regions_.front()) || !MakeFurther(*this, regions_)) return false;
    regions_.clear();
    return true;
}

bool ScientaText2DReader::CanRead(const std::string& path, ViewKind view) {
    if (!Spectrum2Dim::CanRead(path, view) || !Probe(path, regions_, ReadError)) return false;
    // The counterpart of the test in the one-dimensional reader: the first region alone decides,
    // even if later ones are of the other kind.
    if (regions_.front().Dimensions != 2) {
        regions_.clear();
        return false;
    }
    Size2D(*this, regions_.front());
    DatasetCount = 1;
    return true;
}

bool ScientaText2DReader::ReadData(const std::string& path) {
    if (regions_.empty() || !Fill2D(*this, regions_.front()) || !MakeFurther(*this, regions_)) return false;
    regions_.clear();
    return true;
}

}  // namespace kiv
