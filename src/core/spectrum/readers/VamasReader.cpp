/*
 * Parses a VAMAS file in one pass and spreads its blocks over one or more spectra. CanRead runs
 * the parser over the whole file and, on success, keeps the result in parsed_ and sizes this
 * object as the first spectrum. The parser must go strictly in sequence, since a block's layout
 * depends on the modes and the inclusion list read before it. It files each block under a record
 * of its energy region, then chains records into spectra. ReadData works from that result alone
 * and releases it, so it needs a successful CanRead before each call.
 */
#include "spectrum/readers/VamasReader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "spectrum/SpectrumDocument.h"
#include "format/FormatNumber.h"
#include "spectrum/SpectrumMath.h"
#include "spectrum/readers/ReaderSupport.h"

namespace kiv {

namespace {

// The position in each table is the code, so entries must not be reordered: the enum before Run
// and the literal codes in ReadBlock (scan mode 1, techniques 1 and 5 to 11) rely on it.
const char* const kExperimentModes[] = {"MAP", "MAPDP", "MAPSV", "MAPSVDP", "NORM", "SDP", "SDPSV", "SEM", "NOEXP"};
const char* const kScanModes[] = {"REGULAR", "IRREGULAR", "MAPPING"};
const char* const kTechniques[] = {"AES diff", "AES dir", "EDX", "ELS", "FABMS", "FABMS energy spec", "ISS",
                                   "SIMS", "SIMS energy spec", "SNMS", "SNMS energy spec", "UPS", "XPS", "XRF"};

// Compares the trimmed text exactly, case included. "XPS" is the 13th technique and gives 13.
template <size_t N>
int Lookup(const char* const (&table)[N], const std::string& text) {
    const std::string t = TrimText(text);
    for (size_t i = 0; i < N; ++i)
        if (t == table[i]) return static_cast<int>(i) + 1;
    return -1;
}

// "Not specified" is written as 1e37 and the like.
bool Specified(double v) { return std::isfinite(v) && std::fabs(v) < 1e36; }

// Bounds the label loop in ReadBlock, which reads two lines per variable.
constexpr int kMaxCorrespondingVariables = 4096;

}  // namespace

struct VamasReader::Block {
    std::vector<std::string> Comments;
    std::string Label;
    std::string RegionName;
    std::string Species;
    bool Binding = false;
    std::string AbscissaUnits;
    // -1 stands for an energy that is not specified.
    double Excitation = -1.0;
    double Start = 0.0, Increment = 0.0;
    double DwellTime = 1.0;
    int Scans = 1;
    std::vector<float> Counts;
    std::vector<float> Energies;  // IRREGULAR blocks: the abscissa of every point
    // Index into Parsed::Records, set once ReadBlock has matched the block to a region.
    int RecordIndex = -1;
    int Technique = -1;
    std::vector<std::string> VariableLabels;
};

// One distinct energy region. Blocks that repeat it only raise Repetitions, which later becomes
// the dataset count of its spectrum.
struct VamasReader::Record {
    double Start = 0.0, Increment = 0.0;
    int ValueCount = 0;
    int Repetitions = 0;
    int SpectrumIndex = 0;
    int Position = 0;  // among its spectrum's records
    int Offset = 0;    // first channel within its spectrum
    std::string Label;
    // The block that opened this record; its Energies serve as the abscissa for all repeats.
    int FirstBlock = -1;
};

struct VamasReader::Parsed {
    std::vector<std::string> HeaderComments;
    std::vector<Block> Blocks;
    std::vector<Record> Records;
    int SpectrumCount = 0;

    // Regions, points and datasets of spectrum index from its records.
    void SizeSpectrum(int index, SpectrumBase& spectrum) const {
        spectrum.RegionCount = 0;
        spectrum.PointCount = 0;
        spectrum.DatasetCount = 1;
        for (const Record& rec : Records)
            if (rec.SpectrumIndex == index) {
                ++spectrum.RegionCount;
                // Regions lie one after another in the channels: records of 101 and 51 values give
                // 152 points.
                spectrum.PointCount += rec.ValueCount;
                spectrum.DatasetCount = std::max(spectrum.DatasetCount, rec.Repetitions);
            }
    }
};

int VamasReader::ExperimentModeCode(const std::string& text) { return Lookup(kExperimentModes, text); }
int VamasReader::ScanModeCode(const std::string& text) { return Lookup(kScanModes, text); }
int VamasReader::TechniqueCode(const std::string& text) { return Lookup(kTechniques, text); }

VamasReader::VamasReader() = default;
VamasReader::~VamasReader() = default;

namespace {

// Failure is sticky: the first Fail sets failed_, the loops stop on it, and the callers test it at
// intervals rather than after each read. Values read after a failure mean nothing until such a
// test has passed.
class VamasParser {
public:
    VamasParser(std::istream& in, VamasReader& reader, VamasReader::Parsed& out) : in_(in), r_(reader), out_(out) {}

    bool Run();
    // Why Run failed on a file that begins like a VAMAS file; empty when it
    // does not begin like one.
    const std::string& Reason() const { return reason_; }

private:
    void Fail(const std::string& why) {
        // The first reason wins, since later failures are mostly consequences of it. Before the
        // format line is recognised no reason is kept.
        if (!failed_ && seenFormatLine_) reason_ = why;
        failed_ = true;
    }
    void Truncated() { Fail("the file ends early, at line " + std::to_string(doc_.LineNumber + 1)); }
    // A number field: the end of the input, or a token that is no number,
    // fails the parse with the reason.
    void Check() {
        if (doc_.ReadStatus == ReadNothingLeft) Truncated();
        else if (doc_.ReadStatus != ReadOk) Fail(doc_.UnreadableNumber());
    }
    std::string Line() {
        bool ok = false;
        std::string s = doc_.ReadLine(in_, &ok);
        if (!ok) Truncated();
        s.erase(std::remove(s.begin(), s.end(), '\0'), s.end());
        return s;
    }
    void Skip(int64_t lines) {
        for (int64_t i = 0; i < lines && !failed_; ++i) Line();
    }
    int Int() {
        // The status is cleared first so that Check judges this read alone.
        doc_.ReadStatus = ReadOk;
        const int v = doc_.ReadInteger(in_);
        Check();
        return v;
    }
    double Real() {
        doc_.ReadStatus = ReadOk;
        const double v = doc_.ReadReal(in_);
        Check();
        return v;
    }
    void SkipNumbers(int64_t n) {
        // Only the presence of a token is checked, not that it is a number, so text in a skipped
        // field does not fail the parse.
        for (int64_t i = 0; i < n && !failed_; ++i)
            if (doc_.NextToken(in_).empty()) Truncated();
    }
    // A list that contains -1 also matches an experiment mode that Lookup did not recognise.
    bool Mode(std::initializer_list<int> codes) const {
        for (int c : codes)
            if (r_.ExperimentMode == c) return true;
        return false;
    }
    bool ReadBlock(int number, VamasReader::Block& b);
    void Group();

    std::istream& in_;
    VamasReader& r_;
    VamasReader::Parsed& out_;
    SpectrumDocument doc_;
    bool failed_ = false;
    bool seenFormatLine_ = false;
    std::string reason_;
    // Sized 41 so that the block parameters can be indexed by their numbers 1 to 40; entry 0 is
    // unused.
    bool include_[41] = {};
    bool present_[41] = {};
};

// Numbered from 1 in the order of kExperimentModes, so the names equal the codes from
// ExperimentModeCode.
enum { MAP = 1, MAPDP, MAPSV, MAPSVDP, NORM, SDP, SDPSV, SEM, NOEXP };

bool VamasParser::Run() {
    // Format line: the first non-empty line.
    std::string line;
    do {
        line = Line();
        if (failed_) return false;
    } while (TrimText(line).empty());
    if (line.find("VAMAS") == std::string::npos) return false;
    seenFormatLine_ = true;
    static const char* const prefixes[] = {"Institution : ", "Instrument  : ", "Operator    : ", "Experiment  : "};
    for (const char* p : prefixes) out_.HeaderComments.push_back(p + TrimText(Line()));
    doc_.ResetLine();
    doc_.ReadStatus = ReadOk;
    const double commentCount = Real();
    if (failed_) return false;
    // Written as a negated range test so that a NaN is refused too, before the cast to int in the
    // loop.
    if (!(commentCount >= 0.0 && commentCount < 30000.0)) {
        Fail("a header comment count of " + doc_.LastToken + " at line " + std::to_string(doc_.LineNumber));
        return false;
    }
    for (int i = 0; i < static_cast<int>(commentCount) && !failed_; ++i) out_.HeaderComments.push_back(Line());
    doc_.ResetLine();
    const std::string expMode = Line();
    const std::string scanMode = Line();
    r_.ExperimentMode = VamasReader::ExperimentModeCode(expMode);
    r_.ScanMode = VamasReader::ScanModeCode(scanMode);
    out_.HeaderComments.push_back("Expt. Mode  : " + TrimText(expMode));
    out_.HeaderComments.push_back("Scan  Mode  : " + TrimText(scanMode));
    doc_.ResetLine();
    if (Mode({MAP, MAPDP, NORM, SDP, -1})) Int();  // header region count: not trusted
    if (Mode({MAP, MAPDP, -1})) SkipNumbers(3);
    r_.ExperimentVariableCount = Int();
    if (failed_) return false;
    if (r_.ExperimentVariableCount < 0) {
        Fail("a negative count of experimental variables at line " + std::to_string(doc_.LineNumber));
        return false;
    }
    doc_.ResetLine();
    for (int i = 0; i < r_.ExperimentVariableCount && !failed_; ++i) {
        const std::string label = TrimText(Line());
        const std::string units = TrimText(Line());
        out_.HeaderComments.push_back("Exp. var :" + label + " [" + units + "]");
    }
    doc_.ResetLine();
    r_.InclusionCount = Int();
    if (failed_) return false;
    // A positive count lists the parameters that later blocks contain, a negative one those they
    // leave out. With 2 and the entries 5 and 7 only these two are present; with -2 all but these
    // two are. Zero includes all 40.
    for (int k = 1; k <= 40; ++k) include_[k] = r_.InclusionCount <= 0;
    // Widened before taking the absolute value, because the most negative int has no positive
    // counterpart in int.
    const int64_t entries = std::llabs(static_cast<long long>(r_.InclusionCount));
    for (int64_t i = 0; i < entries && !failed_; ++i) {
        const int k = Int();
        // Entries outside 1 to 40 are consumed but have no effect.
        if (k >= 1 && k <= 40) include_[k] = r_.InclusionCount > 0;
    }
    const int manual = Int();
    SkipNumbers(std::max(0, manual));
    const int futureExperiment = Int();
    r_.FutureBlockEntries = std::max(0, Int());
    doc_.ResetLine();
    Skip(std::max(0, futureExperiment));
    doc_.ResetLine();
    r_.BlockCount = Int();
    if (failed_) return false;
    if (r_.BlockCount < 0) {
        Fail("a negative block count at line " + std::to_string(doc_.LineNumber));
        return false;
    }
    // The first block carries all 40 parameters whatever the inclusion list says; the list takes
    // effect from the second block on.
    for (int k = 1; k <= 40; ++k) present_[k] = true;
    for (int b = 1; b <= r_.BlockCount; ++b) {
        // Parameters a block leaves out keep the values of the block before.
        VamasReader::Block block;
        // Comments, counts, energies and the record index are not inherited, as they belong to one
        // block alone.
        if (!out_.Blocks.empty()) {
            const auto& prev = out_.Blocks.back();
            block.Label = prev.Label;
            block.RegionName = prev.RegionName;
            block.Species = prev.Species;
            block.Binding = prev.Binding;
            block.AbscissaUnits = prev.AbscissaUnits;
            block.Excitation = prev.Excitation;
            block.Start = prev.Start;
            block.Increment = prev.Increment;
            block.DwellTime = prev.DwellTime;
            block.Scans = prev.Scans;
            block.Technique = prev.Technique;
            block.VariableLabels = prev.VariableLabels;
        }
        if (!ReadBlock(b, block)) return false;
        out_.Blocks.push_back(std::move(block));
        for (int k = 1; k <= 40; ++k) present_[k] = include_[k];
    }
    // End-of-experiment line.
    doc_.ResetLine();
    std::string end;
    do {
        end = Line();
        if (failed_) return false;
    } while (TrimText(end).empty());
    if (UpperText(end).find("EXPERIMENT") == std::string::npos) {
        Fail("no end of experiment after the last block, at line " + std::to_string(doc_.LineNumber));
        return false;
    }
    // Runs after all blocks are in, because it compares the final repetition counts of
    // neighbouring records.
    Group();
    for (const auto& rec : out_.Records)
        if (rec.Repetitions > SpectrumBase::MaxDatasets) {
            Fail("region '" + rec.Label + "' is recorded " + std::to_string(rec.Repetitions) +
                 " times; at most " + std::to_string(SpectrumBase::MaxDatasets) + " scans of a region are supported");
            return false;
        }
    if (out_.Records.empty()) Fail("no block holds any value");
    return !out_.Records.empty();
}

// Reads the parameters in their fixed order, each only if present and if the modes call for it,
// then the values, and last files the block under a record. One field too many or too few shifts
// everything after it, so conditions and order must stay in step with the format.
bool VamasParser::ReadBlock(int number, VamasReader::Block& b) {
    const bool* P = present_;
    doc_.ResetLine();
    b.Comments.push_back("Block " + std::to_string(number) + " ident: " + TrimText(Line()));
    b.Comments.push_back("Sample ident: " + TrimText(Line()));
    doc_.ResetLine();
    for (int k = 1; k <= 6; ++k)
        if (P[k]) SkipNumbers(1);
    if (P[7]) b.Comments.push_back("Clock time  : GMT+" + std::to_string(Int()));
    if (P[8]) {
        const int n = Int();
        doc_.ResetLine();
        for (int i = 0; i < n && !failed_; ++i) b.Comments.push_back(Line());
    }
    // A reference into the block, so a technique inherited from the previous block still steers
    // the conditions below when parameter 9 is left out.
    int& technique = b.Technique;
    doc_.ResetLine();
    if (P[9]) {
        const std::string t = Line();
        technique = VamasReader::TechniqueCode(t);
        b.Comments.push_back("Technique   :" + TrimText(t));
    }
    // Codes 5 to 11 run from "FABMS" to "SNMS energy spec".
    const bool sputterTechnique = technique >= 5 && technique <= 11;
    doc_.ResetLine();
    if (P[10] && Mode({MAP, MAPDP, -1})) SkipNumbers(2);
    if (P[11]) SkipNumbers(std::max(0, r_.ExperimentVariableCount));
    doc_.ResetLine();
    if (P[12]) b.Comments.push_back("Source label:" + TrimText(Line()));
    doc_.ResetLine();
    if (P[13] && (Mode({MAPDP, MAPSVDP, SDP, SDPSV}) || sputterTechnique)) SkipNumbers(3);
    if (P[14]) {
        const double e = Real();
        b.Excitation = Specified(e) ? e : -1.0;
        b.Comments.push_back("X energy    : " + FormatFixed6(b.Excitation));
    }
    doc_.ResetLine();
    if (P[15]) SkipNumbers(1);
    if (P[16]) SkipNumbers(2);
    if (P[17] && Mode({MAP, MAPDP, MAPSV, MAPSVDP, SEM, -1})) SkipNumbers(2);
    if (P[18] && Mode({MAPSV, MAPSVDP, SEM})) SkipNumbers(6);
    if (P[19]) SkipNumbers(1);
    if (P[20]) SkipNumbers(1);
    doc_.ResetLine();
    if (P[21]) b.Comments.push_back("Anal. mode  :" + TrimText(Line()));
    if (P[22]) b.Comments.push_back("Pass energy :" + TrimText(Line()));
    doc_.ResetLine();
    if (P[23] && technique == 1) SkipNumbers(1);
    if (P[24]) SkipNumbers(1);
    if (P[25]) SkipNumbers(1);
    if (P[26]) SkipNumbers(1);
    if (P[27]) SkipNumbers(2);
    if (P[28]) SkipNumbers(2);
    doc_.ResetLine();
    std::string species;
    if (P[29]) species = TrimText(Line());
    if (P[30]) {
        b.Label = TrimText(Line());
        doc_.ResetLine();
        SkipNumbers(1);  // charge
    }
    if (P[29]) b.Species = species;
    // Rebuilt when either part is given, the other coming from the previous block: species "C" and
    // label "1s" give "C 1s".
    if (P[29] || P[30]) b.RegionName = TrimText(b.Species + " " + b.Label);
    const bool regular = r_.ScanMode == 1;
    doc_.ResetLine();
    if (P[31] && regular) {
        b.Binding = UpperText(Line()).find("BINDING") != std::string::npos;
        b.AbscissaUnits = TrimText(Line());
        doc_.ResetLine();
        b.Start = Real();
        b.Increment = Real();
    }
    doc_.ResetLine();
    std::vector<std::string>& varLabels = b.VariableLabels;
    if (P[32]) {
        // Drops the labels copied from the previous block before the new ones are added.
        varLabels.clear();
        r_.CorrespondingVariableCount = Int();
        if (r_.CorrespondingVariableCount < 0 || r_.CorrespondingVariableCount > kMaxCorrespondingVariables) {
            Fail(std::to_string(r_.CorrespondingVariableCount) + " corresponding variables at line " +
                 std::to_string(doc_.LineNumber));
            return false;
        }
        doc_.ResetLine();
        for (int i = 0; i < r_.CorrespondingVariableCount && !failed_; ++i) {
            varLabels.push_back(TrimText(Line()));
            Line();
        }
    }
    // The count is kept in the reader, so a block without parameter 32 uses the one read last. At
    // least 1, because it divides the value count below.
    const int vars = std::max(1, r_.CorrespondingVariableCount);
    doc_.ResetLine();
    if (P[33]) Line();
    doc_.ResetLine();
    if (P[34]) {
        const double t = Real();
        b.DwellTime = Specified(t) ? t : 1.0;
    }
    if (P[35]) {
        const double s = Real();
        b.Scans = Specified(s) ? TruncInt(s) : 1;
    }
    if (P[36]) SkipNumbers(1);
    doc_.ResetLine();
    if (P[37] && !sputterTechnique && Mode({MAPDP, MAPSVDP, SDP, SDPSV})) {
        SkipNumbers(6);
        doc_.ResetLine();
        Line();
    }
    doc_.ResetLine();
    if (P[38]) SkipNumbers(2);
    if (P[39]) SkipNumbers(1);
    if (P[40]) {
        const int p = Int();
        doc_.ResetLine();
        for (int i = 0; i < p && !failed_; ++i) {
            Line();
            Line();
            doc_.ResetLine();
            SkipNumbers(1);
            doc_.ResetLine();
        }
    }
    doc_.ResetLine();
    // The number of these extra lines was announced once in the header and holds for each block.
    Skip(r_.FutureBlockEntries);
    doc_.ResetLine();
    // Counts the values of all variables together, not the points.
    const int64_t n = Int();
    if (failed_) return false;
    if (n < 0 || n > SpectrumBase::MaxPoints) {
        Fail("block " + std::to_string(number) + " announces " + doc_.LastToken + " values at line " +
             std::to_string(doc_.LineNumber));
        return false;
    }
    // Two numbers per variable precede the values. The raw count is used here, so with no
    // variables nothing is skipped.
    SkipNumbers(2 * static_cast<int64_t>(r_.CorrespondingVariableCount));
    if (failed_) return false;

    // Values, interleaved by corresponding variable.
    const bool abscissaInData = !regular && vars >= 2;
    const int countVar = abscissaInData ? 1 : 0;
    // With 2 variables and 7 values there are 3 points. Values 0 to 5 fill them, even positions
    // going to the abscissa and odd ones to the counts; value 6 is read but dropped, since 6 / 2
    // is not below 3.
    const int64_t points = n / vars;
    // The reservation is capped so that a large announced count does not claim memory before the
    // values turn up; the vector grows beyond it if needed.
    b.Counts.reserve(static_cast<size_t>(std::min<int64_t>(points, 1 << 20)));
    if (abscissaInData) b.Energies.reserve(b.Counts.capacity());
    doc_.ResetLine();
    for (int64_t i = 0; i < n; ++i) {
        doc_.ReadStatus = ReadOk;
        const double v = doc_.ReadReal(in_);
        if (doc_.ReadStatus != ReadOk) {
            Check();
            return false;
        }
        const int var = static_cast<int>(i % vars);
        if (i / vars >= points) continue;  // an incomplete last point
        if (var == countVar) b.Counts.push_back(ToFloat(v));
        if (abscissaInData && var == 0) b.Energies.push_back(ToFloat(v));
    }
    // Happens when n is zero or smaller than the number of variables.
    if (b.Counts.empty()) {
        Fail("block " + std::to_string(number) + " holds no value");
        return false;
    }
    if (abscissaInData) {
        if (!varLabels.empty()) b.Binding = UpperText(varLabels[0]).find("BINDING") != std::string::npos;
        b.Start = b.Energies.front();
        // The mean spacing, used for matching regions: 10, 10.5 and 11.5 give 0.75. A single point
        // has no spacing and gets 1.
        b.Increment = b.Energies.size() > 1 ? (b.Energies.back() - b.Energies.front()) / (b.Energies.size() - 1) : 1.0;
    } else if (!regular) {
        b.Start = 0.0;
        b.Increment = 1.0;
    }
    // With a NaN or an infinity the comparisons below could not hold, and each such block would
    // open a record of its own.
    if (!std::isfinite(b.Start)) b.Start = 0.0;
    if (!std::isfinite(b.Increment)) b.Increment = 0.0;

    // Region matching: same start, step and point count.
    const int count = static_cast<int>(b.Counts.size());
    auto& records = out_.Records;
    int found = -1;
    for (size_t i = 0; i < records.size(); ++i) {
        const auto& rec = records[i];
        // The start may differ by less than a tenth of the record's step: at step 0.1, 1000.005
        // matches 1000.0 but 1000.02 does not. The 1e-12 lets equal starts match when the step is
        // zero. The first matching record wins.
        if (rec.ValueCount == count && std::fabs(rec.Start - b.Start) < 0.1 * std::fabs(rec.Increment) + 1e-12 &&
            std::fabs(rec.Increment - b.Increment) <= 1e-5 * std::fabs(b.Increment)) {
            found = static_cast<int>(i);
            break;
        }
    }
    if (found < 0) {
        VamasReader::Record rec;
        rec.Start = b.Start;
        rec.Increment = b.Increment;
        rec.ValueCount = count;
        rec.Label = b.Label;
        // The block is appended to Blocks only after this method returns, so the present size is
        // the index it will have.
        rec.FirstBlock = static_cast<int>(out_.Blocks.size());
        records.push_back(rec);
        found = static_cast<int>(records.size()) - 1;
    }
    records[found].Repetitions++;
    b.RecordIndex = found;
    return !failed_;
}

// Chains neighbouring records, in file order, into spectra. A record continues the previous one if
// it starts where that one ends, within a tenth of its own step: 11 values from 0 at step 1 end at
// 10, so a start at 10.05 continues and one at 11 opens a new spectrum. Equal repetitions are
// required so that each region has a count in every dataset.
void VamasParser::Group() {
    auto& records = out_.Records;
    int spectrum = 0, position = 0, offset = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        auto& rec = records[i];
        if (i > 0) {
            const auto& prev = records[i - 1];
            const double end = prev.Start + (prev.ValueCount - 1) * prev.Increment;
            const bool continues = std::fabs(end - rec.Start) <= 0.1 * std::fabs(rec.Increment) &&
                                   rec.Repetitions == prev.Repetitions &&
                                   static_cast<int64_t>(offset) + rec.ValueCount <= SpectrumBase::MaxPoints;
            if (continues) {
                ++position;
            } else {
                ++spectrum;
                position = 0;
                offset = 0;
            }
        }
        rec.SpectrumIndex = spectrum;
        rec.Position = position;
        rec.Offset = offset;
        offset += rec.ValueCount;
    }
    out_.SpectrumCount = records.empty() ? 0 : spectrum + 1;
}

}  // namespace

bool VamasReader::CanRead(const std::string& path, ViewKind view) {
    if (!Spectrum1Dim::CanRead(path, view)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    auto parsed = std::make_unique<Parsed>();
    VamasParser parser(in, *this, *parsed);
    if (!parser.Run()) {
        // Stays empty for a file that does not begin like VAMAS, which tells a foreign file from a
        // damaged one.
        ReadError = parser.Reason();
        return false;
    }
    parsed->SizeSpectrum(0, *this);
    parsed_ = std::move(parsed);
    return true;
}

// Does not open the path again. This object's own arrays are not allocated here and must already
// have the sizes set by CanRead.
bool VamasReader::ReadData(const std::string& path) {
    if (!parsed_) return false;
    Parsed& p = *parsed_;
    // The spectra, with this object as the first.
    std::vector<Spectrum1Dim*> spectra(p.SpectrumCount, nullptr);
    // Element 0 exists, because Run succeeds only with at least one record.
    spectra[0] = this;
    FurtherSpectra.clear();
    for (int s = 1; s < p.SpectrumCount; ++s) {
        auto sp = std::make_unique<Spectrum1Dim>();
        p.SizeSpectrum(s, *sp);
        if (!sp->Allocate(Document)) return false;
        // The raw pointer stays valid after the move, since only ownership passes to
        // FurtherSpectra.
        spectra[s] = sp.get();
        FurtherSpectra.push_back(std::move(sp));
    }
    for (auto* sp : spectra) {
        sp->Comments.insert(sp->Comments.end(), p.HeaderComments.begin(), p.HeaderComments.end());
        sp->EnergyScaleKnown = true;
    }
    std::vector<int> seen(p.Records.size(), 0);
    for (auto& b : p.Blocks) {
        const auto& rec = p.Records[b.RecordIndex];
        Spectrum1Dim& sp = *spectra[rec.SpectrumIndex];
        // Blocks of one region become datasets in file order: the third one goes to dataset 2.
        const int dataset = seen[b.RecordIndex]++;
        if (dataset >= sp.DatasetCount) continue;
        sp.Comments.insert(sp.Comments.end(), b.Comments.begin(), b.Comments.end());
        sp.CurrentRegion = rec.Position;
        Region& region = sp.Regions[rec.Position];
        if (!b.RegionName.empty()) region.Name = b.RegionName;
        region.Species = b.Species;
        region.Transition = b.Label;
        // Start and step come from the record, not the block, so all repeats share one scale
        // despite the matching tolerance.
        region.Start = ToFloat(rec.Start);
        region.Step = ToFloat(rec.Increment);
        region.PointCount = rec.ValueCount;
        region.DwellTime = ToFloat(b.DwellTime);
        region.CycleCount = b.Scans;
        // Must precede CurrentRootSettings and StoreCount, which are given no dataset index.
        sp.SelectDataset(dataset);
        RootSettings& root = sp.CurrentRootSettings();
        root.Excitation = ToFloat(b.Excitation);
        // The roots' scale follows from this when the spectrum is set up.
        if (b.Binding) sp.EnergiesAreBinding = true;
        if (!b.AbscissaUnits.empty()) sp.EnergyAxis.Unit = b.AbscissaUnits;
        const int n = std::min<int>(static_cast<int>(b.Counts.size()), rec.ValueCount);
        for (int k = 0; k < n; ++k) sp.StoreCount(rec.Offset + k, b.Counts[k]);
        // Repeats take the abscissa of the first block, as an energy table entry is per channel
        // and not per dataset.
        const auto& first = p.Blocks[rec.FirstBlock];
        for (int k = 0; k < n; ++k)
            sp.EnergyTable[rec.Offset + k] = first.Energies.empty()
                                                  ? ToFloat(rec.Start + rec.Increment * k)
                                                  : first.Energies[static_cast<size_t>(k)];
        // Swapping with an empty vector gives the memory back at once, whereas clear would keep
        // the capacity.
        std::vector<float>().swap(b.Counts);
        // The energies of a record's first block are kept, because later repeats still read them.
        if (dataset > 0 || rec.FirstBlock != static_cast<int>(&b - p.Blocks.data())) std::vector<float>().swap(b.Energies);
    }
    parsed_.reset();
    return true;
}

}  // namespace kiv
