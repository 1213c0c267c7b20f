/*
 * Loads a measurement that is spread over files of the same name in three sibling directories,
 * SPECIFIC, REGIONS and RESULTS; the user may choose the file in any of them. SetMembers turns the
 * chosen path into the three paths, and both CanRead and ReadData start from it. CanRead checks
 * the RESULTS file and stores PointCount, which ReadData needs; ReadData then takes the scan
 * settings from REGIONS and the counts from RESULTS. The fields are read strictly in sequence, so
 * a read whose result is dropped still moves the stream to the next field and cannot be left out.
 */
#include "spectrum/readers/ScientaReader.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "spectrum/ReaderRegistry.h"
#include "spectrum/SpectrumDocument.h"
#include "spectrum/SpectrumMath.h"
#include "spectrum/readers/ReaderSupport.h"
#include "ui/Ui.h"

namespace kiv {

namespace fs = std::filesystem;

namespace {

// The sibling directory of dir's parent whose upper-case name is wanted.
std::string Sibling(const fs::path& parent, const std::string& wanted, const std::string& name) {
    std::error_code ec;
    // The upper-case spelling is tried directly; the directory walk is needed only where the file
    // system tells cases apart and the directory is spelled otherwise. File system errors go into
    // ec instead of being thrown and end in an empty answer.
    fs::path exact = parent / wanted / name;
    if (fs::is_regular_file(exact, ec)) return exact.string();
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_directory(ec)) continue;
        if (UpperText(it->path().filename().string()) != wanted) continue;
        fs::path candidate = it->path() / name;
        if (fs::is_regular_file(candidate, ec)) return candidate.string();
    }
    return std::string();
}
}  // namespace

ScientaReader::Paths ScientaReader::SetMembers(const std::string& path) {
    Paths p;
    const fs::path chosen(path);
    const std::string name = chosen.filename().string();
    const fs::path dir = chosen.parent_path();
    const std::string dirName = UpperText(dir.filename().string());
    if (name.empty() || (dirName != "SPECIFIC" && dirName != "REGIONS" && dirName != "RESULTS")) return p;
    // A relative path such as REGIONS/name leaves no parent, so the current directory stands in
    // for it.
    const fs::path parent = dir.parent_path().empty() ? fs::path(".") : dir.parent_path();
    p.Specific = Sibling(parent, "SPECIFIC", name);
    p.Regions = Sibling(parent, "REGIONS", name);
    p.Results = Sibling(parent, "RESULTS", name);
    // Either all three paths are set or none, which is why callers test only Results.
    if (p.Specific.empty() || p.Regions.empty() || p.Results.empty()) return Paths{};
    return p;
}

bool ScientaReader::CanRead(const std::string& path, ViewKind view) {
    if (!Spectrum1Dim::CanRead(path, view)) return false;
    const Paths p = SetMembers(path);
    if (p.Results.empty()) return false;
    const int64_t size = FileSize(p.Results);
    if (size <= 0 || size % 128 != 0) return false;
    std::ifstream in(p.Results, std::ios::binary);
    SpectrumDocument doc;
    if (doc.ReadInt16(in) != 600) {
        if (Ui* ui = RecognitionUi())
            ui->Message("Sorry", "I can only use V6.0 format Scienta files.\nSend this file to the author", Icon::Error,
                        false);
        return false;
    }
    for (int i = 0; i < 4; ++i) doc.ReadCountedText(in, 40);
    for (int i = 0; i < 3; ++i) doc.ReadDouble(in);
    PointCount = doc.ReadUInt16(in);
    if (doc.BinaryFailed || PointCount < 1) return false;
    // Four bytes per count plus 208, rounded up to whole blocks of 128: 100 points need 608 bytes,
    // and (400 + 335) / 128 = 5 blocks give 640.
    return size == ((4 * static_cast<int64_t>(PointCount) + 335) / 128) * 128;
}

bool ScientaReader::ReadData(const std::string& path) {
    const Paths p = SetMembers(path);
    if (p.Results.empty()) return false;
    SpectrumDocument doc;
    Region& r = Regions[CurrentRegion];
    {
        std::ifstream in(p.Regions, std::ios::binary);
        doc.ReadInt16(in);
        Comments.push_back("Region name: " + doc.ReadCountedText(in, 12));
        for (int i = 0; i < 4; ++i) Comments.push_back(doc.ReadCountedText(in, 40));
        std::string lens = doc.ReadByte(in) ? "High_trans; " : "Low trans";
        Comments.push_back(lens + "Pass energy " + std::to_string(doc.ReadInt16(in)) + " eV");
        for (int i = 0; i < 4; ++i) doc.ReadDouble(in);
        doc.ReadByte(in);
        doc.ReadDouble(in);
        doc.ReadByte(in);
        doc.ReadInt16(in);
        doc.ReadDouble(in);
        if (doc.ReadByte(in)) EnergiesAreBinding = true;
        Comments.push_back(doc.ReadByte(in) ? "Swept" : "Not swept");
        const double start = doc.ReadDouble(in);
        const double end = doc.ReadDouble(in);
        const double step = doc.ReadDouble(in);
        r.Start = ToFloat(start);
        r.Step = ToFloat(step);
        r.PointCount = std::abs(TruncInt((end - start) / step)) + 1;
        r.DwellTime = ToFloat(doc.ReadDouble(in));
        r.CycleCount = doc.ReadInt16(in);
        // The count CanRead took from RESULTS is the one kept, so the region agrees with the loop
        // that stores the counts.
        r.PointCount = PointCount;
        if (doc.BinaryFailed) return false;
    }
    EnergyScaleKnown = true;
    std::ifstream in(p.Results, std::ios::binary);
    doc.ReadInt16(in);
    for (int i = 0; i < 4; ++i) Comments.push_back(doc.ReadCountedText(in, 40));
    doc.ReadDouble(in);
    const double excitation = doc.ReadDouble(in);
    for (auto& root : RootSettingsList) root.Excitation = std::isfinite(excitation) ? ToFloat(excitation) : -1.0f;
    doc.ReadDouble(in);
    // This is the point count that CanRead has already read at the same position; two more doubles
    // follow before the counts.
    doc.ReadInt16(in);
    doc.ReadDouble(in);
    doc.ReadDouble(in);
    // Turns the axis round by starting at its other end: start 100, step -0.5 and 5 points become
    // start 98 and step 0.5. With binding energies a positive step becomes negative in the same
    // way. The counts stay in file order, so the first one gets the new start.
    if (r.Step < 0 || EnergiesAreBinding) {
        r.Start = ToFloat(static_cast<double>(r.Start) + (PointCount - 1) * static_cast<double>(r.Step));
        r.Step = -r.Step;
    }
    for (int i = 0; i < PointCount; ++i) {
        StoreCount(i, doc.ReadInt32(in));
        EnergyTable[i] = ToFloat(r.Start + static_cast<double>(i) * r.Step);
    }
    return !doc.BinaryFailed;
}

}  // namespace kiv
