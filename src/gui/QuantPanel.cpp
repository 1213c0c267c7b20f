/*
 * Fills a list with the quantification of one spectrum window and writes notes below it. A panel
 * joins a shared list when built and leaves it when destroyed; the static functions walk that
 * list, ShowFor to bring up the panel of a given model and RefreshAll to ask for a refill
 * everywhere. Refill does the work: it has QuantifyFrame compute the result and turns its rows
 * into text. The model is borrowed, so Refill must find it among the open frames before it touches
 * it.
 */
#include "QuantPanel.h"
#include "KIVApp.h"
#include "FillWhenShown.h"

#include <wx/bookctrl.h>
#include <wx/notebook.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <vector>

#include "WxText.h"
#include "commands/quant/QuantCommands.h"
#include "commands/SpectrumFrameModel.h"
#include "format/FormatNumber.h"
#include "spectrum/SpectrumBase.h"

namespace kivgui {

namespace {

// The pointers are borrowed: the constructor adds one and the destructor removes it, so no entry
// outlives its panel.
std::vector<QuantPanel*>& Panels() {
    static std::vector<QuantPanel*> panels;
    return panels;
}

const char* const kColumns[] = {"Assignment", "Energy", "Area", "+/-", "RSF", "Corrected", "At%", "+/-", "Label"};

std::string Cell(double v, int precision, int width) { return kiv::FormatNumber(v, precision, width, false); }

// Compares addresses without reading through the pointer, so it can be asked about a model that is
// already gone.
bool IsOpen(const kiv::SpectrumFrameModel* model) {
    const auto frames = TheContext().SpectrumFrames();
    return std::find(frames.begin(), frames.end(), model) != frames.end();
}

}  // namespace

QuantPanel::QuantPanel(wxWindow* parent, kiv::SpectrumFrameModel& model) : wxPanel(parent), model_(&model) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    list_ = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxSize(620, 220), wxLC_REPORT | wxLC_SINGLE_SEL);
    for (int c = 0; c < 9; ++c) list_->AppendColumn(kColumns[c], c == 0 || c == 8 ? wxLIST_FORMAT_LEFT : wxLIST_FORMAT_RIGHT);
    notes_ = new wxStaticText(this, wxID_ANY, wxEmptyString);
    sizer->Add(list_, 1, wxEXPAND | wxALL, 4);
    sizer->Add(notes_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 4);
    SetSizer(sizer);
    Panels().push_back(this);
    // The cast gives null when the parent is no book control.
    fill_ = std::make_unique<FillWhenShown>(dynamic_cast<wxBookCtrlBase*>(parent), this, [this] { Refill(); });
    Refill();
}

QuantPanel::~QuantPanel() {
    auto& panels = Panels();
    panels.erase(std::remove(panels.begin(), panels.end(), this), panels.end());
}

void QuantPanel::Refill() {
    list_->DeleteAllItems();
    if (!IsOpen(model_) || !model_->Data()) {
        notes_->SetLabel("No spectrum");
        return;
    }
    const kiv::QuantResult r = kiv::QuantifyFrame(*model_);
    const kiv::AxisCalibration& ea = model_->Spectrum().EnergyAxis;
    // Cells stay blank where no value is given: Energy and RSF on an element row; RSF, corrected
    // area and the uncertainty of At% on a skipped row, whose At% cell names the reason instead.
    auto add = [&](const kiv::QuantRow& row) {
        const long i = list_->InsertItem(list_->GetItemCount(), Wx(row.Assignment));
        std::vector<std::string> cells(9);
        if (!row.IsElement) cells[1] = Cell(row.Energy, ea.Precision, ea.Width);
        cells[2] = Cell(row.Area, 1, 12);
        cells[3] = Cell(row.AreaUncertainty, 1, 12);
        if (row.Skip == kiv::QuantSkip::None) {
            if (!row.IsElement) cells[4] = Cell(row.Rsf, 3, 7);
            cells[5] = Cell(row.CorrectedArea, 1, 12);
            cells[6] = Cell(row.AtomicPercent, 2, 6);
            cells[7] = Cell(row.AtomicPercentUncertainty, 2, 5);
        } else {
            cells[6] = std::string("excluded: ") + kiv::SkipText(row.Skip);
        }
        cells[8] = row.Label;
        for (int c = 1; c < 9; ++c) list_->SetItem(i, c, Wx(cells[static_cast<std::size_t>(c)]));
    };
    for (const kiv::QuantRow& row : r.Peaks) add(row);
    for (const kiv::QuantRow& row : r.Elements) add(row);
    std::string notes = r.error();
    // The error text comes first; a line break is added only when something stands before it, so
    // an empty error leaves no blank line.
    for (const std::string& n : r.Notes) notes += (notes.empty() ? "" : "\n") + n;
    notes_->SetLabel(Wx(notes));
    for (int c = 0; c < 9; ++c) list_->SetColumnWidth(c, wxLIST_AUTOSIZE_USEHEADER);
    Layout();
}

void QuantPanel::ShowFor(kiv::SpectrumFrameModel& model) {
    for (QuantPanel* p : Panels()) {
        if (p->model_ != &model) continue;
        p->Refill();
        // The panel is a page of the window's side notebook.
        if (auto* book = dynamic_cast<wxBookCtrlBase*>(p->GetParent())) {
            const int page = book->FindPage(p);
            if (page != wxNOT_FOUND) book->SetSelection(static_cast<size_t>(page));
        }
        if (wxWindow* top = wxGetTopLevelParent(p)) top->Raise();
        return;
    }
}

void QuantPanel::RefreshAll() {
    // A hidden page would be filled for nothing after every command.
    for (QuantPanel* p : Panels()) p->fill_->Request();
}

}  // namespace kivgui
