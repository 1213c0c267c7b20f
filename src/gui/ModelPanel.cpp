/*
 * Shows a spectrum window's model as two grid pages and turns edits of the parameter grid into
 * model changes. RefreshTables reads the parameter rows and either rewrites the changed texts or
 * refills the whole grid; the peak page is filled through FillWhenShown. An edit passes through
 * OnParameterChanged, which checks it, applies it between the onBeforeEdit and onEdited callbacks
 * and schedules another refresh. rows_ links grid rows to components and parameters, and filling_
 * keeps the panel's own cell writes from counting as edits. RunBatchLines stands apart and steps
 * batch lines on a model.
 */
#include "ModelPanel.h"

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/grid.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

#include "FillWhenShown.h"
#include "GridTextRenderer.h"
#include "WxText.h"
#include "WxUi.h"
#include "batch/BatchProcessor.h"
#include "commands/SpectrumFrameModel.h"
#include "commands/model/AdjustCommand.h"
#include "components/ComponentBase.h"
#include "menus/CommandIds.h"
#include "params/Parameters.h"
#include "spectrum/SpectrumBase.h"

namespace kivgui {

namespace {

// The order is shared with kParameterTitles and ParameterCells, so a new column has to go into all
// three at the same place, before ColCount.
enum ParameterColumn { ColComponent, ColName, ColValue, ColError, ColLow, ColHigh, ColFixed, ColLink, ColUnit, ColCount };
const char* const kParameterTitles[ColCount] = {"Component", "Parameter", "Value", "+/-", "Low limit",
                                                "High limit", "Fixed", "Link", "Unit"};

// Adds or removes rows at the bottom only, so the rows that remain keep their contents: going from
// 5 rows to 3 deletes 2 rows starting at index 3.
void Resize(wxGrid* grid, int rows) {
    const int now = grid->GetNumberRows();
    if (now < rows) grid->AppendRows(rows - now);
    if (now > rows) grid->DeleteRows(rows, now - rows);
}

void InputError(const std::string& text) {
    wxMessageBox(Wx(text), "Parameter input error", wxOK | wxCENTRE, DialogParent());
}

}  // namespace

ModelPanel::ModelPanel(wxWindow* parent, kiv::SpectrumFrameModel& model)
    : wxNotebook(parent, wxID_ANY, wxDefaultPosition, wxSize(430, -1)), model_(model) {
    AddPage(MakeParameterPage(), "Parameters", true);
    AddPage(MakePeakPage(), "Peaks");
    // The fill may run long after RefreshTables has returned, when the page comes up, so it sets
    // filling_ itself. It puts the former value back rather than false, because it may also run
    // inside RefreshTables, which still needs the flag.
    peakFill_ = std::make_unique<FillWhenShown>(this, peakPage_, [this] {
        const bool filling = filling_;
        filling_ = true;
        FillPeaks();
        filling_ = filling;
    });
    // Has to come last: it uses both the parameter grid and peakFill_.
    RefreshTables();
}

// Defined here because the header only declares FillWhenShown, and unique_ptr needs the complete
// type to delete it.
ModelPanel::~ModelPanel() = default;

wxWindow* ModelPanel::MakeParameterPage() {
    parameters_ = new wxGrid(this, wxID_ANY);
    parameters_->CreateGrid(0, ColCount);
    parameters_->SetRowLabelSize(0);
    for (int c = 0; c < ColCount; ++c) parameters_->SetColLabelValue(c, kParameterTitles[c]);
    UseGridTextRenderer(*parameters_);
    // The grid's bool format takes "1" as ticked and an empty text as not ticked, which is what
    // ParameterCells and the click handler write.
    parameters_->SetColFormatBool(ColFixed);
    // The columns are sized to their texts, so none spills into the next
    // cell: no need to measure each text once more on every paint to see.
    parameters_->SetDefaultCellOverflow(false);
    parameters_->Bind(wxEVT_GRID_CELL_CHANGED, &ModelPanel::OnParameterChanged, this);
    // A click on the check box toggles it at once.
    parameters_->Bind(wxEVT_GRID_CELL_LEFT_CLICK, [this](wxGridEvent& event) {
        if (event.GetCol() == ColFixed && !parameters_->IsReadOnly(event.GetRow(), ColFixed)) {
            parameters_->SetGridCursor(event.GetRow(), ColFixed);
            const bool on = parameters_->GetCellValue(event.GetRow(), ColFixed) == "1";
            parameters_->SetCellValue(event.GetRow(), ColFixed, on ? "" : "1");
            // SetCellValue sends no change event, so one is made by hand to take the same path as
            // a typed edit.
            wxGridEvent changed(parameters_->GetId(), wxEVT_GRID_CELL_CHANGED, parameters_, event.GetRow(), ColFixed);
            OnParameterChanged(changed);
            // Returning without Skip keeps the grid from handling the same click again.
            return;
        }
        event.Skip();
    });
    return parameters_;
}

wxWindow* ModelPanel::MakePeakPage() {
    auto* page = new wxPanel(this, wxID_ANY);
    peakPage_ = page;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    peaks_ = new wxGrid(page, wxID_ANY);
    // The 8 columns match the cells array in FillPeaks.
    peaks_->CreateGrid(0, 8);
    peaks_->SetRowLabelSize(0);
    peaks_->EnableEditing(false);
    UseGridTextRenderer(*peaks_);
    sizer->Add(peaks_, 1, wxEXPAND | wxALL, 2);
    auto* copy = new wxButton(page, wxID_ANY, "&Copy table");
    copy->SetToolTip("Copy the peak table as tab-separated text, for a spreadsheet");
    copy->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CopyPeakTable(); });
    sizer->Add(copy, 0, wxALL, 4);
    page->SetSizer(sizer);
    peaks_->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        if (event.ControlDown() && event.GetKeyCode() == 'C')
            CopyPeakTable();
        else
            event.Skip();
    });
    return page;
}

void ModelPanel::RefreshTables() {
    // An open cell editor keeps its text; the table is read again after it.
    if (parameters_->IsCellEditControlEnabled()) return;
    filling_ = true;
    FillParameters();
    peakFill_->Request();
    filling_ = false;
}

namespace {

std::array<wxString, ColCount> ParameterCells(const kiv::ParameterRow& row) {
    return {Wx(row.componentLabel), Wx(row.name), Wx(row.value), Wx(row.uncertainty), Wx(row.low),
            Wx(row.high), row.fixed ? "1" : "", Wx(row.link), Wx(row.unit)};
}

// Counts characters, not pixels, to be compared with the text lengths in UpdateParameterTexts.
std::size_t LongestText(wxGridTableBase& table, int column) {
    std::size_t longest = 0;
    for (int r = 0; r < table.GetNumberRows(); ++r) longest = std::max(longest, table.GetValue(r, column).length());
    return longest;
}

// The same rows in the same places, each as editable and as highlighted as
// before: only texts may differ.
bool SameLayout(const std::vector<kiv::ParameterRow>& a, int currentA, const std::vector<kiv::ParameterRow>& b,
                int currentB) {
    // The sizes are compared first, which keeps b[r] in range in the loop below.
    if (a.size() != b.size()) return false;
    for (std::size_t r = 0; r < a.size(); ++r)
        if (a[r].component != b[r].component || a[r].index != b[r].index ||
            a[r].link.empty() != b[r].link.empty() || (a[r].component == currentA) != (b[r].component == currentB))
            return false;
    return true;
}

}  // namespace

void ModelPanel::FillParameters() {
    std::vector<kiv::ParameterRow> rows = kiv::ParameterTable(model_.Spectrum());
    const int current = model_.CurrentIndex();
    // Compares with the old rows_ and shownCurrent_, so neither may be replaced earlier. If the
    // current component moves from 0 to 1 while both have rows, the highlight differs and the grid
    // is refilled. A link that only changes its text keeps the layout; one that appears or goes
    // does not, as it changes which cells are editable.
    if (SameLayout(rows, current, rows_, shownCurrent_)) {
        UpdateParameterTexts(std::move(rows));
    } else {
        rows_ = std::move(rows);
        // Set before the refill, which reads it for the row colours.
        shownCurrent_ = current;
        FillParameterGrid();
    }
}

wxColour ModelPanel::ValueBackground(const kiv::ParameterRow& row) const {
    // The limit mark wins over the highlight of the current component.
    if (row.atLimit) return wxColour(255, 200, 140);
    return row.component == shownCurrent_ ? wxColour(232, 240, 250) : *wxWHITE;
}

void ModelPanel::UpdateParameterTexts(std::vector<kiv::ParameterRow> rows) {
    // A fit changes values and uncertainties only: the cells that changed
    // are repainted, where refilling the whole grid would measure and paint
    // every cell. A column is sized again only when a text grew longer than
    // any it was sized for (the numbers' digits are equally wide), so new
    // values of the same length do not measure the column nor repaint the
    // grid beside it.
    rows_ = std::move(rows);
    wxGridTableBase* table = parameters_->GetTable();
    std::array<bool, ColCount> longer{};
    for (int r = 0; r < int(rows_.size()); ++r) {
        const std::array<wxString, ColCount> cells = ParameterCells(rows_[std::size_t(r)]);
        for (int c = 0; c < ColCount; ++c) {
            const wxString& text = cells[std::size_t(c)];
            // Compared with the text in the grid, not with the previous rows, so a typed text that
            // the model did not take is overwritten as well.
            if (table->GetValue(r, c) == text) continue;
            table->SetValue(r, c, text);
            // Writing straight to the table repaints nothing, so the cell is invalidated here.
            parameters_->RefreshBlock(r, c, r, c);
            // With a column sized for 6 characters, "12.345" leaves the width alone and "12.3456"
            // marks the column for sizing. With no rows this is not reached, so sizedLength_ may
            // still be empty then.
            if (text.length() > sizedLength_[std::size_t(c)]) longer[std::size_t(c)] = true;
        }
    }
    // A value the last fit left on a limit is marked where it is read.
    for (int r = 0; r < int(rows_.size()); ++r) {
        const wxColour wanted = ValueBackground(rows_[std::size_t(r)]);
        if (parameters_->GetCellBackgroundColour(r, ColValue) == wanted) continue;
        parameters_->SetCellBackgroundColour(r, ColValue, wanted);
        parameters_->RefreshBlock(r, ColValue, r, ColValue);
    }
    for (int c = 0; c < ColCount; ++c)
        if (longer[std::size_t(c)]) {
            // The false keeps the new width from becoming the column's minimum, so the user can
            // still make it narrower.
            parameters_->AutoSizeColumn(c, false);
            sizedLength_[std::size_t(c)] = LongestText(*table, c);
        }
}

void ModelPanel::FillParameterGrid() {
    wxGridUpdateLocker lock(parameters_);
    Resize(parameters_, int(rows_.size()));
    const wxColour currentBackground(232, 240, 250);
    for (int r = 0; r < int(rows_.size()); ++r) {
        const kiv::ParameterRow& row = rows_[std::size_t(r)];
        const std::array<wxString, ColCount> cells = ParameterCells(row);
        for (int c = 0; c < ColCount; ++c) {
            parameters_->SetCellValue(r, c, cells[std::size_t(c)]);
            // Value and limits can be edited only in a row without a link; the fixed box can be
            // edited in either case.
            const bool editable = (c == ColValue || c == ColLow || c == ColHigh || c == ColFixed) &&
                                  (row.link.empty() || c == ColFixed);
            parameters_->SetReadOnly(r, c, !editable);
            parameters_->SetCellBackgroundColour(r, c, row.component == shownCurrent_ ? currentBackground : *wxWHITE);
            // Overrides the row colour set just above, so it has to follow it.
            if (c == ColValue && row.atLimit) parameters_->SetCellBackgroundColour(r, c, ValueBackground(row));
            if (c == ColValue || c == ColError || c == ColLow || c == ColHigh)
                parameters_->SetCellAlignment(r, c, wxALIGN_RIGHT, wxALIGN_CENTRE);
        }
    }
    parameters_->AutoSizeColumns(false);
    sizedLength_.resize(ColCount);
    for (int c = 0; c < ColCount; ++c) sizedLength_[std::size_t(c)] = LongestText(*parameters_->GetTable(), c);
}

void ModelPanel::FillPeaks() {
    const kiv::PeakTableData table = kiv::PeakTable(model_.Spectrum());
    wxGridUpdateLocker lock(peaks_);
    for (int c = 0; c < int(table.header.size()); ++c) peaks_->SetColLabelValue(c, Wx(table.header[std::size_t(c)]));
    Resize(peaks_, int(table.rows.size()));
    for (int r = 0; r < int(table.rows.size()); ++r) {
        const kiv::PeakRow& p = table.rows[std::size_t(r)];
        const std::string cells[8] = {p.label, p.position, p.positionError, p.fwhm, p.fwhmError, p.area, p.areaError,
                                      p.areaPercent};
        for (int c = 0; c < 8; ++c) {
            peaks_->SetCellValue(r, c, Wx(cells[c]));
            if (c > 0) peaks_->SetCellAlignment(r, c, wxALIGN_RIGHT, wxALIGN_CENTRE);
            // A peak the last fit doubts: its label says so.
            peaks_->SetCellBackgroundColour(r, c, c == 0 && !p.flags.empty() ? wxColour(255, 200, 140) : *wxWHITE);
        }
        // The flags are added in the grid only: a label "A" with flags "x" shows as "A (x)". Once
        // the flags are gone, the next fill writes the plain label and a white cell.
        if (!p.flags.empty()) peaks_->SetCellValue(r, 0, Wx(p.label + " (" + p.flags + ")"));
    }
    peaks_->AutoSizeColumns(false);
}

void ModelPanel::CopyPeakTable() {
    // Built from the model rather than the grid, so it is complete even when the hidden peak page
    // has not been filled yet.
    const std::string text = kiv::PeakTableTsv(kiv::PeakTable(model_.Spectrum()));
    if (wxTheClipboard->Open()) {
        // The clipboard takes ownership of the data object, so it is not deleted here.
        wxTheClipboard->SetData(new wxTextDataObject(Wx(text)));
        wxTheClipboard->Flush();  // stays after the program ends
        wxTheClipboard->Close();
    }
    // A copy of the text for scripts that watch the program (tests).
    if (const char* path = std::getenv("KIV_CLIPBOARD_LOG"); path && *path)
        if (std::FILE* f = std::fopen(path, "w")) {
            std::fputs(text.c_str(), f);
            std::fclose(f);
        }
}

void ModelPanel::OnParameterChanged(wxGridEvent& event) {
    if (filling_) return;
    const int r = event.GetRow(), c = event.GetCol();
    if (r < 0 || r >= int(rows_.size())) return;
    // A copy, so that the indices used below do not depend on rows_ staying unchanged while the
    // callbacks run.
    const kiv::ParameterRow row = rows_[std::size_t(r)];
    const auto& list = model_.Spectrum().CurrentComponents();
    // The grid may show older rows than the model now has; an edit whose component or parameter is
    // gone is dropped.
    if (row.component >= int(list.size()) || row.index >= list[std::size_t(row.component)]->Count()) return;
    const kiv::ComponentBase& component = *list[std::size_t(row.component)];
    const std::string text = Std(parameters_->GetCellValue(r, c).Trim().Trim(false));

    std::optional<kiv::AdjustArgs> args;
    if (c == ColFixed) {
        // An empty text or "0" frees the parameter, any other text fixes it.
        args = kiv::FixedArgs(component, row.index, !text.empty() && text != "0");
    } else {
        // A number as the adjusting dialog reads it, under the dialog's rules.
        char* end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        // strtod leaves end at the first character it could not read: "1.5x" stops at "x", which
        // the message then shows. An empty text is refused too, with an empty message.
        if (text.empty() || (end && *end)) {
            wxMessageBox(end && *end ? wxString(end) : wxString(), "problem at", wxOK | wxCENTRE, DialogParent());
            RefreshTables();
            return;
        }
        // The remaining columns are read-only, so what is neither value nor low limit is the high
        // limit.
        const int field = c == ColValue ? kiv::FieldValue : c == ColLow ? kiv::FieldLowLimit : kiv::FieldHighLimit;
        std::vector<std::string> refusals;
        args = kiv::EditedArgs(component, row.index, field, v, refusals);
        // Refusals are shown even when args came back; only missing args end the edit.
        for (const std::string& refusal : refusals) InputError(refusal);
        if (!args) {
            RefreshTables();
            return;
        }
    }
    if (model_.GetBatch().Executing()) return;  // a running batch file owns the window
    // Called while the model still holds the old values, which an undo history needs.
    if (onBeforeEdit) onBeforeEdit();
    kiv::AdjustComponent(model_, row.component, *args);
    if (onEdited) onEdited();
    // Put off until the grid has finished its change event: RefreshTables returns without reading
    // while a cell editor is open.
    CallAfter([this] { RefreshTables(); });
}

// Borrows the window's batch processor: the target is switched to this model for the run and set
// back afterwards, or left on the model if there was none. The lines run before the function
// returns, for at most 1000 steps, so a batch that does not end cannot hold the window forever.
void RunBatchLines(kiv::SpectrumFrameModel& model, std::vector<std::string> lines) {
    kiv::BatchProcessor& batch = model.GetBatch();
    if (batch.Executing()) return;  // a running batch file owns the window
    kiv::CommandFrame* target = batch.Target();
    batch.SetTarget(&model);
    if (batch.PushInput("window", std::move(lines)))
        for (int guard = 0; batch.Executing() && guard < 1000; ++guard) batch.Step();
    batch.SetTarget(target ? target : &model);
}

}  // namespace kivgui
