#pragma once
// The document behind every spectrum window: opening reads the file through
// the core, whose recognition of the content also picks the view.
#include <wx/docview.h>

#include <memory>

namespace kiv {
class SpectrumFrameModel;
}

namespace kivgui {

class SpectrumDocument : public wxDocument {
    wxDECLARE_DYNAMIC_CLASS(SpectrumDocument);

public:
    SpectrumDocument() = default;
    ~SpectrumDocument() override;
    bool OnCreate(const wxString& path, long flags) override;
    // OnCreate has read the file already; the framework's reading is not used.
    bool OnOpenDocument(const wxString&) override { return true; }
    // Nothing is ever written back to a spectrum file.
    bool OnSaveModified() override { return true; }
    bool IsModified() const override { return false; }

    // The spectrum frame made by OnCreate, until the view takes it.
    std::unique_ptr<kiv::SpectrumFrameModel> TakeModel();

private:
    // A further spectrum of the same file (VAMAS blocks) in its own document.
    static bool OpenWithModel(std::unique_ptr<kiv::SpectrumFrameModel> model, long flags,
                              wxDocTemplate* temp);
    bool CreateViewFor(long flags);

    std::unique_ptr<kiv::SpectrumFrameModel> model_;
};

}  // namespace kivgui
