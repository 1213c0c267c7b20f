/*
 * Turns a path into a set of ready spectra, or into a failure with its caption and message. The
 * path is checked first, then the registry hands back the reader object that recognised the file,
 * and that same object is allocated, filled and set up, so what it learnt during recognition is
 * there for the read. Failures leave through one lambda that empties the outcome, so a caller
 * never gets part of a file. Allocation uses a document local to the load, and the spectra's
 * pointers to it are cleared before they are handed out.
 */
#include "spectrum/SpectrumLoader.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "format/Utf8.h"
#include "settings/EvaluationSettings.h"
#include "spectrum/ReaderRegistry.h"
#include "spectrum/SpectrumDocument.h"
#include "ui/Ui.h"

namespace kiv {

namespace {
// Index of the first character of the file name; both kinds of slash count on every platform.
// "C:\data\a.txt" gives 8, a bare "a.txt" gives 0.
size_t NameStart(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? 0 : slash + 1;
}
}  // namespace

std::string DirectoryOf(const std::string& path) {
    const size_t start = NameStart(path);
    if (start == 0) return ".";
    // The single leading separator is the root itself: for "/a.txt" cutting it off would leave an
    // empty directory.
    if (start == 1) return path.substr(0, 1);
    return path.substr(0, start - 1);
}

std::string ExtensionOf(const std::string& path) {
    // The directory goes first, so that a dot in it is not taken for the extension's: "run.1/scan"
    // has none. "a.tar.gz" gives "gz".
    const std::string name = path.substr(NameStart(path));
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// Why a path cannot be read at all, or empty when it can.
std::string UnreadablePath(const std::string& path) {
    if (path.empty()) return "no file name";
    // With an error_code the status call reports through ec instead of throwing.
    std::error_code ec;
    const auto st = std::filesystem::status(path, ec);
    if (ec) {
        if (ec == std::errc::too_many_symbolic_link_levels) return "a loop of symbolic links";
        if (ec == std::errc::no_such_file_or_directory) return "no such file";
        return "not readable (" + ec.message() + ")";
    }
    if (std::filesystem::is_directory(st)) return "a directory, not a file";
    if (!std::filesystem::is_regular_file(st)) return "not a regular file";
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::string("not readable (") + std::strerror(errno) + ")";
    // Peeking tries to read one byte, so a file that opens but has nothing in it is told here and
    // not by a reader.
    if (in.peek() == std::char_traits<char>::eof()) return "the file is empty";
    return {};
}

namespace {

// Names and comments as the file had them, in UTF-8 whatever the file's
// encoding (a Latin-1 degree sign in a region name, say).
void TextsToUtf8(SpectrumBase& s) {
    auto fix = [](std::string& text) {
        if (!IsUtf8(text)) text = Latin1ToUtf8(text);
    };
    for (std::string& c : s.Comments) fix(c);
    for (Region& r : s.Regions) {
        fix(r.Name);
        fix(r.Species);
        fix(r.Transition);
    }
    for (AxisCalibration* axis : {&s.EnergyAxis, &s.CountAxis}) {
        fix(axis->Unit);
        fix(axis->Name);
    }
    fix(s.SpectrumId);
    fix(s.ReadError);
}

}  // namespace

LoadOutcome LoadSpectrumFile(const std::string& path, Ui* ui) {
    LoadOutcome out;
    SpectrumDocument document;
    document.FileName = path;
    // The lambda works on the outer outcome and moves it out, so its result must be returned at
    // once. Clearing Spectra matters when a further spectrum fails after earlier ones were already
    // added.
    auto fail = [&](const std::string& caption, const std::string& message) {
        out.Ok = false;
        out.Spectra.clear();
        out.Caption = caption;
        out.Message = AsUtf8(message);
        if (ui) ui->Message(caption, message, Icon::Error, false);
        return std::move(out);
    };
    const std::string readError = "Error reading data from file " + path + ": ";
    if (const std::string why = UnreadablePath(path); !why.empty())
        return fail(document.TypeName, "Cannot open spectrum file " + path + ": " + why);
    const ReaderRegistry& registry = ReaderRegistry::Instance();
    auto found = registry.Recognise(path, ui);
    if (!found.Reader) {
        // A claim comes with the reader that made it and says what is wrong with the file, which
        // helps more than the list of known formats.
        if (!found.Claim.empty()) return fail(path, readError + found.Claim + " (" + found.ClaimedBy + " file)");
        return fail(document.TypeName, "Cannot interpret spectrum file " + path +
                                           ": not a spectrum of any known format (" + registry.FormatList() + ")");
    }
    out.View = found.View;
    std::unique_ptr<SpectrumBase> spectrum = std::move(found.Reader);
    // The sizes come from recognition; the message quotes the same two numbers that the allocation
    // was asked for.
    if (!spectrum->Allocate(&document))
        return fail(path, readError + "too large (" + std::to_string(spectrum->PointCount) + " channels, " +
                              std::to_string(spectrum->DatasetCount) + " datasets)");
    if (!spectrum->ReadData(path))
        return fail(path, readError + (spectrum->ReadError.empty() ? "the data could not be read" : spectrum->ReadError));
    // Taken only after ReadData, because that is where the readers build their further spectra.
    std::vector<std::unique_ptr<SpectrumBase>> further = spectrum->TakeFurtherSpectra();
    TextsToUtf8(*spectrum);
    for (auto& sp : further) TextsToUtf8(*sp);
    const std::string setUpError = "Error when setting up spectrum document " + path;
    if (!spectrum->SetUp()) return fail(path, setUpError);
    // The document is a local of this function, so the pointer would dangle in the caller's hands.
    spectrum->Document = nullptr;
    out.Spectra.push_back(LoadedSpectrum{path, std::move(spectrum)});
    // The first spectrum keeps the plain path, so numbering starts with the second: "a.xy",
    // "a.xy_1", "a.xy_2".
    int index = 1;
    for (auto& sp : further) {
        if (!sp->SetUp()) return fail(path, setUpError);
        sp->Document = nullptr;
        out.Spectra.push_back(LoadedSpectrum{path + "_" + std::to_string(index++), std::move(sp)});
    }
    out.Ok = true;
    out.DataDirectory = DirectoryOf(path);
    out.DataExtension = ExtensionOf(path);
    // Settings change only here, after the last possible failure. A name without an extension
    // leaves the remembered one as it was.
    Settings().DataDirectory = out.DataDirectory;
    if (!out.DataExtension.empty()) Settings().DataExtension = out.DataExtension;
    return out;
}

}  // namespace kiv
