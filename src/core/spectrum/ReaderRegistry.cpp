/*
 * Keeps the readers in their order of trial and finds the one that takes a file. Instance fills
 * the list once; Recognise walks it, probes with new reader objects and hands the accepting one to
 * the caller. During the walk the caller's Ui stands in a file-wide pointer that RecognitionUi
 * returns to the probes, so two recognitions must not run on different threads at once.
 */
#include "spectrum/ReaderRegistry.h"

#include "spectrum/readers/BlockBinaryReader.h"
#include "spectrum/readers/ColumnReader.h"
#include "spectrum/readers/ExportReaders.h"
#include "spectrum/readers/HeaderReaders.h"
#include "spectrum/readers/MatrixReader.h"
#include "spectrum/readers/ScientaReader.h"
#include "spectrum/readers/ScientaTextReader.h"
#include "spectrum/readers/Trv21Reader.h"
#include "spectrum/readers/VamasReader.h"

namespace kiv {

namespace {
Ui* g_recognitionUi = nullptr;

template <typename T>
ReaderEntry Entry(const char* name) {
    return ReaderEntry{name, [] { return std::make_unique<T>(); }};
}
}  // namespace

Ui* RecognitionUi() { return g_recognitionUi; }

ReaderRegistry& ReaderRegistry::Instance() {
    static ReaderRegistry registry = [] {
        ReaderRegistry r;
        r.Add(Entry<IsotopReader>("Isotop"));
        r.Add(Entry<VamasReader>("VAMAS"));
        r.Add(Entry<ScientaReader>("Scienta V6.0"));
        r.Add(Entry<Trv11Reader>("TRV-11"));
        r.Add(Entry<Trv13Reader>("TRV-13"));
        r.Add(Entry<Trv21Reader>("TRV-21"));
        r.Add(Entry<Isotop2Reader>("Isotop 2"));
        r.Add(Entry<BlockBinaryReader>("Block binary"));
        r.Add(Entry<LeyboldReader>("Leybold"));
        r.Add(Entry<SpecsXyReader>("SPECS xy"));
        r.Add(Entry<VamasTextExportReader>("VAMAS text export"));
        // Before the column reader, which would take a 1-D region's rows.
        r.Add(Entry<ScientaTextReader>("Scienta SES text"));
        r.Add(Entry<ScientaText2DReader>("Scienta SES text (2-D)"));
        r.Add(Entry<ColumnReader>("Column text"));
        r.Add(Entry<MatrixReader>("2-D matrix"));
        return r;
    }();
    return registry;
}

ReaderRegistry::Recognition ReaderRegistry::Recognise(const std::string& path, Ui* ui) const {
    Recognition result;
    // Put back on both returns, so that a recognition started from within a probe leaves the outer
    // one's Ui in place.
    Ui* saved = g_recognitionUi;
    g_recognitionUi = ui;
    for (const auto& entry : entries_) {
        for (ViewKind view : {ViewKind::OneDim, ViewKind::TwoDim}) {
            // Made anew for each view kind too, so nothing a refused probe left in its object
            // reaches the next one.
            auto reader = entry.Make();
            if (reader->CanRead(path, view)) {
                result.Reader = std::move(reader);
                result.View = view;
                result.ReaderName = entry.Name;
                // A claim noted from an earlier reader is dropped once another accepts the file.
                result.ClaimedBy.clear();
                result.Claim.clear();
                g_recognitionUi = saved;
                return result;
            }
            // The first error text stays: neither the same entry's second view nor a later entry
            // replaces it.
            if (result.Claim.empty() && !reader->ReadError.empty()) {
                result.ClaimedBy = entry.Name;
                result.Claim = reader->ReadError;
            }
        }
    }
    g_recognitionUi = saved;
    return result;
}

std::string ReaderRegistry::FormatList() const {
    std::string list;
    for (const auto& entry : entries_) list += (list.empty() ? "" : ", ") + entry.Name;
    return list;
}

}  // namespace kiv
