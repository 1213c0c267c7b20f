#include "spectrum/SpectrumLoader.h"

#include "settings/EvaluationSettings.h"
#include "spectrum/ReaderRegistry.h"
#include "spectrum/SpectrumDocument.h"
#include "spectrum/readers/VamasReader.h"
#include "ui/Ui.h"

namespace kiv {

namespace {
size_t NameStart(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? 0 : slash + 1;
}
}  // namespace

std::string DirectoryOf(const std::string& path) {
    const size_t start = NameStart(path);
    if (start == 0) return ".";
    if (start == 1) return path.substr(0, 1);
    return path.substr(0, start - 1);
}

std::string ExtensionOf(const std::string& path) {
    const std::string name = path.substr(NameStart(path));
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

LoadOutcome LoadSpectrumFile(const std::string& path, Ui* ui) {
    LoadOutcome out;
    SpectrumDocument document;
    document.FileName = path;
    auto fail = [&](const std::string& caption, const std::string& message) {
        out.Ok = false;
        out.Spectra.clear();
        out.Caption = caption;
        out.Message = message;
        if (ui) ui->Message(caption, message, Icon::None, false);
        return std::move(out);
    };
    auto found = ReaderRegistry::Instance().Recognise(path, ui);
    if (!found.Reader) return fail(document.TypeName, "Cannot interpret spectrum file ");
    out.View = found.View;
    std::unique_ptr<SpectrumBase> spectrum = std::move(found.Reader);
    if (!spectrum->Allocate(&document)) {
        out.Ok = false;
        return out;
    }
    if (!spectrum->ReadData(path)) return fail(path, "Error reading data from file ");
    std::vector<std::unique_ptr<SpectrumBase>> further;
    if (auto* vamas = dynamic_cast<VamasReader*>(spectrum.get())) further = vamas->TakeFurtherSpectra();
    if (!spectrum->SetUp()) return fail(path, "Error when setting up spectrum document ");
    spectrum->Document = nullptr;
    out.Spectra.push_back(LoadedSpectrum{path, std::move(spectrum)});
    int index = 1;
    for (auto& sp : further) {
        if (!sp->SetUp()) return fail(path, "Error when setting up spectrum document ");
        sp->Document = nullptr;
        out.Spectra.push_back(LoadedSpectrum{path + "_" + std::to_string(index++), std::move(sp)});
    }
    out.Ok = true;
    out.DataDirectory = DirectoryOf(path);
    out.DataExtension = ExtensionOf(path);
    Settings().DataDirectory = out.DataDirectory;
    if (!out.DataExtension.empty()) Settings().DataExtension = out.DataExtension;
    return out;
}

}  // namespace kiv
