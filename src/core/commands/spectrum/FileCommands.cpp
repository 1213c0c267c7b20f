// The file and report commands of a spectrum window: the printed reports,
// the plot export and the result files. Members of SpectrumFrameModel, kept
// here beside each other.
#include <algorithm>

#include "batch/Answers.h"
#include "batch/BatchProcessor.h"
#include "commands/SpectrumFrameModel.h"
#include "commands/quant/QuantCommands.h"
#include "commands/spectrum/Reports.h"
#include "commands/spectrum/ResultFiles.h"
#include "components/ComponentBase.h"
#include "menus/CommandIds.h"
#include "plot/SpectrumPlot.h"
#include "settings/EvaluationSettings.h"
#include "spectrum/Spectrum1Dim.h"

namespace kiv {

// ---------------------------------------------------------------- reports

void SpectrumFrameModel::ApplyPrintSpectrum(int, Answers&) { PrintSpectrum(); }

// The lines are collected completely before the first goes to the print output. The quantification
// table comes last and is missing when no peak is assigned.
void SpectrumFrameModel::PrintSpectrum() {
    std::vector<std::string> lines;
    SpectrumReport(*spectrum_, name_, lines);
    AppendQuantReport(*this, lines);
    for (const std::string& l : lines) ui_.AppendPrint(l + "\n");
}

// The root component stands for the whole spectrum and gets its report, here without the
// quantification table; other components describe themselves through GetInfo.
void SpectrumFrameModel::ApplyPrintComponent(int, Answers&) {
    std::vector<std::string> lines;
    ComponentBase& c = Current();
    if (c.IsRoot())
        SpectrumReport(*spectrum_, name_, lines);
    else
        c.GetInfo(lines);
    for (const std::string& l : lines) ui_.AppendPrint(l + "\n");
}

bool SpectrumFrameModel::AskExportPlot(int, Fields& fields) {
    auto chosen = ui_.FileChoice("Export the plot", resultDirectory, "plot.png", "png",
                                 "PNG (*.png)|*.png|SVG (*.svg)|*.svg|PDF (*.pdf)|*.pdf", true);
    if (!chosen) return false;
    fields.push_back(*chosen);
    return true;
}

void SpectrumFrameModel::ApplyExportPlot(int id, Answers& answers) {
    const std::string path = answers.Text();
    if (!answers.Ok()) return;
    // An empty path in a batch is an error that must be reported. In a dialog it just ends the
    // command quietly.
    if (path.empty()) {
        if (answers.FromBatch()) Refuse("No file named to export the plot to");
        return;
    }
    // Permission to overwrite is obtained before the plot is drawn, so a refusal leaves an
    // existing file alone.
    if (Status may = MayWriteOver(GetBatch(), path); !may) return Refuse(may.error());
    ExportResult r = ExportSpectrumPlot(path, *spectrum_);
    if (!r.ok()) {
        // The exporter may fail without giving a reason; the fixed text keeps the message from
        // being empty.
        Refuse(r.error().empty() ? "Cannot export the plot" : r.error());
        return;
    }
    // Reached only after a successful export, so that a failed one does not enter the recorded
    // batch.
    Record(id, answers);
}

// A result file that could not be written is refused and not recorded.
void SpectrumFrameModel::ApplySave(int id, Answers&) {
    // The last name also catches any other command number, but the switch below returns for those
    // before a file is written.
    const char* name = id == kIdSaveComponents ? "comps.dat"
                       : id == kIdSaveParameters ? "params.lrn"
                       : id == kIdSaveModel      ? "model.lrn"
                                                 : "peaks.dat";
    const std::string path = ResultPath(resultDirectory, name);
    // The same variable first holds the permission to write and then the outcome of the writer, so
    // one check after the switch covers the four commands.
    Status written = MayWriteOver(GetBatch(), path);
    if (!written) return Refuse(written.error());
    switch (id) {
        case kIdSaveComponents:
            if (Spectrum1Dim* s = Data()) written = WriteComponentTable(*s, path);
            break;
        case kIdSaveParameters:
            written = WriteParameterFile(*spectrum_, Menus(), path);
            break;
        case kIdSaveModel: {
            // In the modes that span spectra a link names the dataset too.
            int own = -1;
            if (context_.Settings().EvaluationMode >= 2) {
                const auto lists = LinkDatasets(nullptr);
                // The list is found by its address, not by its contents, so two datasets with
                // equal models are not confused. The index stays -1 in modes below 2 or when the
                // list is not among the linked ones.
                const auto it = std::find(lists.begin(), lists.end(), &spectrum_->CurrentComponents());
                if (it != lists.end()) own = static_cast<int>(it - lists.begin());
            }
            written = WriteModelFile(*spectrum_, Menus(), path, own);
            break;
        }
        case kIdSavePeaks: {
            std::vector<std::string> rows;
            if (Spectrum1Dim* s = Data())
                written = WritePeakTable(*s, Menus(), path, &rows);
            // The rows reach the log only if the file was written; a failure leaves the switch
            // here and is refused below.
            if (!written) break;
            for (const std::string& r : rows) ui_.AppendLog(r + "\n");
            break;
        }
        default: return;
    }
    if (!written) return Refuse(written.error());
    GetBatch().Record(this, id);
}

}  // namespace kiv
