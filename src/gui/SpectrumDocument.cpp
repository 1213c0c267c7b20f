/*
 * Opens a spectrum file as one or more documents with a view each. OnCreate has the core read the
 * file, keeps the first frame model and passes further ones to OpenWithModel, which builds a
 * document around each and calls OnCreate on it. The model waits in model_ until the view takes it
 * while it is being created.
 */
#include "SpectrumDocument.h"
#include "KIVApp.h"
#include "WxText.h"

#include "KIVDocManager.h"
#include "KIVFrame.h"
#include "WxUi.h"
#include "commands/SpectrumFrameModel.h"

namespace kivgui {

wxIMPLEMENT_DYNAMIC_CLASS(SpectrumDocument, wxDocument);

SpectrumDocument::~SpectrumDocument() = default;

// A second call gives null.
std::unique_ptr<kiv::SpectrumFrameModel> SpectrumDocument::TakeModel() { return std::move(model_); }

bool SpectrumDocument::CreateViewFor(long flags) {
    auto* manager = dynamic_cast<KIVDocManager*>(GetDocumentManager());
    if (!manager || !model_) return false;
    // The content chose the view: template 0 one-dimensional, 1 two-dimensional.
    manager->viewTemplateIndex = model_->IsOneDim() ? 0 : 1;
    return manager->CreateView(this, flags) != nullptr;
}

bool SpectrumDocument::OnCreate(const wxString& path, long flags) {
    // Already set when OpenWithModel made this document: nothing is read again, which also ends
    // the recursion.
    if (model_) return CreateViewFor(flags);
    kiv::CommandFrame* parent = MainFrame() ? MainFrame()->Model() : nullptr;
    // Reads the file, says why when it cannot, records the load line.
    auto frames = kiv::OpenSpectrumFrames(TheContext(), Std(path), TheUi(), parent);
    if (frames.empty()) return false;
    model_ = std::move(frames.front());
    if (!CreateViewFor(flags)) return false;
    for (std::size_t i = 1; i < frames.size(); ++i)
        OpenWithModel(std::move(frames[i]), flags, GetDocumentTemplate());
    return true;
}

bool SpectrumDocument::OpenWithModel(std::unique_ptr<kiv::SpectrumFrameModel> model, long flags,
                                     wxDocTemplate* temp) {
    if (!temp || !model) return false;
    // Read here because the model is moved away below.
    wxString name = wxString::FromUTF8(model->Name());
    auto* doc = new SpectrumDocument;
    doc->model_ = std::move(model);
    doc->SetFilename(name, false);
    doc->SetDocumentTemplate(temp);
    doc->SetDocumentName(temp->GetDocumentName());
    temp->GetDocumentManager()->AddDocument(doc);
    doc->SetCommandProcessor(doc->OnCreateCommandProcessor());
    if (doc->OnCreate(name, flags)) return true;
    // This also deletes the document, even when it has no view yet.
    doc->DeleteAllViews();
    return false;
}

}  // namespace kivgui
