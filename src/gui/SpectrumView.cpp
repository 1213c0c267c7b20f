/*
 * Shows a spectrum in a child window and turns mouse, wheel and menu input into changes of its
 * model. OnCreate takes the model from the document, builds the frame, canvas and side panes and
 * registers them; the destructor takes them down again. The canvas forwards its events to the
 * view, whose one- and two-dimensional classes draw and read the pointer. Painting stores the
 * layout with which the mouse handlers later convert pixels to energies. Menu commands, drags,
 * wheel steps and table edits are bracketed by history_.Begin and End, so that Undo and Redo can
 * step through them.
 */
#include "SpectrumView.h"

#include "DefaultAttributes.h"
#include "QuantPanel.h"
#include "WxText.h"

#include <wx/accel.h>
#include <wx/dcbuffer.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "KIVApp.h"
#include "HelpWindow.h"
#include "KIVFrame.h"
#include "ModelPanel.h"
#include "MenuBuilder.h"
#include "Resources.h"
#include "SpectrumDocument.h"
#include "StatusBar.h"
#include "WxCanvas.h"
#include "WxUi.h"
#include "batch/BatchProcessor.h"
#include "commands/model/ComponentCommands.h"
#include "commands/SpectrumFrameModel.h"
#include "components/Component1Dim.h"
#include "format/FormatNumber.h"
#include "menus/CommandIds.h"
#include "menus/MenuTables.h"
#include "plot/SpectrumPlot.h"
#include "spectrum/Spectrum1Dim.h"
#include "spectrum/Spectrum2Dim.h"
#include "settings/Confirmation.h"

namespace kivgui {

namespace {

// Views add themselves in OnCreate and leave in the destructor; the size of the list also sets the
// cascade step in PlaceFrame.
std::vector<SpectrumView*>& OpenViews() {
    static std::vector<SpectrumView*> views;
    return views;
}

// Window commands of the spectrum frames outside the command table: they
// act on the window, not on the spectrum, and are not recorded.
constexpr int kIdUndoChange = 6100;
constexpr int kIdRedoChange = 6101;
constexpr int kIdCopyPeakTable = 6102;
constexpr int kIdSaveResults = 6103;

// Side area width: the parameter table's columns readable without scrolling.
constexpr int kPanelWidth = 520;


}  // namespace

// ---------------------------------------------------------------- canvas

SpectrumCanvas::SpectrumCanvas(SpectrumView* view, wxWindow* parent)
    : wxScrolledWindow(parent, wxID_ANY, wxPoint(0, 0), wxSize(640, 550),
                       wxVSCROLL | wxHSCROLL | wxSUNKEN_BORDER, "panel"),
      view_(view) {
    SetBackgroundColour(wxColour("white"));
    // wxAutoBufferedPaintDC needs this style. The background is not erased beforehand, so the
    // paint handler clears it itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_MOTION, &SpectrumCanvas::OnMouse, this);
    Bind(wxEVT_LEFT_DOWN, &SpectrumCanvas::OnMouse, this);
    Bind(wxEVT_LEFT_UP, &SpectrumCanvas::OnMouse, this);
    Bind(wxEVT_RIGHT_DOWN, &SpectrumCanvas::OnMouse, this);
    Bind(wxEVT_RIGHT_UP, &SpectrumCanvas::OnMouse, this);
    Bind(wxEVT_MIDDLE_DOWN, &SpectrumCanvas::OnMouse, this);
    Bind(wxEVT_MIDDLE_UP, &SpectrumCanvas::OnMouse, this);
    Bind(wxEVT_ENTER_WINDOW, &SpectrumCanvas::OnEnter, this);
    Bind(wxEVT_LEAVE_WINDOW, &SpectrumCanvas::OnLeave, this);
    Bind(wxEVT_SIZE, &SpectrumCanvas::OnSize, this);
    Bind(wxEVT_MOUSEWHEEL, &SpectrumCanvas::OnWheel, this);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxAutoBufferedPaintDC dc(this);
        // Shifts the origin by the scroll position, so the drawing code works in the same
        // unscrolled coordinates that CalcUnscrolledPosition gives the mouse handlers.
        DoPrepareDC(dc);
        dc.SetBackground(wxBrush(GetBackgroundColour()));
        dc.Clear();
        OnDraw(dc);
    });
}

void SpectrumCanvas::OnDraw(wxDC& dc) {
    if (view_) view_->OnDraw(&dc);
}

void SpectrumCanvas::OnMouse(wxMouseEvent& event) {
    if (view_) view_->CanvasMouse(event);
    // Skipping lets the default handling run too, such as taking the focus on a click.
    event.Skip();
}

void SpectrumCanvas::OnEnter(wxMouseEvent& event) {
    if (view_) view_->MouseEntered();
    event.Skip();
}

void SpectrumCanvas::OnLeave(wxMouseEvent& event) {
    if (view_) view_->MouseLeft();
    event.Skip();
}

void SpectrumCanvas::OnWheel(wxMouseEvent& event) {
    // The event is not skipped here, so the view's CanvasWheel decides whether default scrolling
    // still follows.
    if (view_) view_->CanvasWheel(event);
}

void SpectrumCanvas::OnSize(wxSizeEvent& event) {
    event.Skip();
    if (view_) view_->CanvasResized();
}

// ---------------------------------------------------------------- view

wxIMPLEMENT_ABSTRACT_CLASS(SpectrumView, wxView);
wxIMPLEMENT_DYNAMIC_CLASS(SpectrumView1Dim, SpectrumView);
wxIMPLEMENT_DYNAMIC_CLASS(SpectrumView2Dim, SpectrumView);

// A null model matches nothing; without that test it would find a view whose own model_ is still
// null.
SpectrumView* SpectrumView::ViewOf(const kiv::CommandFrame* model) {
    for (SpectrumView* v : OpenViews())
        if (model && v->model_.get() == model) return v;
    return nullptr;
}

SpectrumView::SpectrumView() = default;

SpectrumView::~SpectrumView() {
    auto& views = OpenViews();
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
    if (content_) {
        // The order matters: the canvas is detached first, then the window tree goes with the
        // panels that refer to the model, and model_ itself is released after this body.
        if (canvas_) canvas_->Detach();
        content_->Destroy();
    }
    canvas_ = nullptr;
    panel_ = nullptr;
    if (model_) {
        // Both calls are given the model's address, so they come while the model still exists.
        UnregisterFrame(model_.get());
        model_->GetBatch().FrameClosed(model_.get());
    }
}

bool SpectrumView::OnCreate(wxDocument* doc, long flags) {
    // Added before anything can fail, as the destructor removes it in either case. PlaceFrame
    // relies on this window being counted already.
    OpenViews().push_back(this);
    auto* document = dynamic_cast<SpectrumDocument*>(doc);
    // Ownership moves from the document to the view. Without a model the creation fails before a
    // frame is made.
    model_ = document ? document->TakeModel() : nullptr;
    if (!model_) return false;

    frame_ = wxGetApp().CreateChildFrame(doc, this, true);
    SetFrame(frame_);
    auto* panel = new wxPanel(frame_, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    content_ = panel;
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);

    frame_->SetClientSize(640, 550);

    wxToolBar* bar = frame_->CreateToolBar(wxTB_HORIZONTAL | wxTB_DOCKABLE | wxNO_BORDER,
                                           kiv::kIdMainToolBar, "toolbar");
    bar->SetMargins(2, 2);
    struct Tool {
        int id;
        const char* bitmap;
        const char* tip;
    };
    const Tool tools[] = {
        {kiv::kIdNewComponent, "bmp_compnew", "Create comp"},
        {kiv::kIdBackground, "bmp_compbgnd", "Change background"},
        {kiv::kIdPeak, "bmp_comppeak", "Change peak"},
        {kiv::kIdAdjust, "bmp_compadj", "Adjust component"},
        {kiv::kIdPrevious, "bmp_prevcomp", "Previous comp"},
        {kiv::kIdSelectComponent, "bmp_compslct", "Select comp"},
        {kiv::kIdNext, "bmp_nextcomp", "Next comp"},
    };
    for (int i = 0; i < 7; ++i) {
        bar->AddTool(tools[i].id, wxEmptyString, ResourceBitmap(tools[i].bitmap), tools[i].tip);
        if (i == 3 || i == 6) bar->AddSeparator();
    }
    bar->Realize();

    canvas_ = new SpectrumCanvas(this, panel);
    canvas_->SetScrollbars(66, 51, 10, 10);
    canvas_->SetCursor(wxCursor(wxCURSOR_CROSS));
    UpdateTitle();

    sizer->Add(canvas_, 1, wxEXPAND | wxALL, 2);
    panel->SetSizer(sizer);
    panel->SetAutoLayout(true);
    sizer->Fit(panel);

    // The fourth field of a two-dimensional window takes the count under the pointer, written by
    // CanvasMouse.
    if (OneDim()) {
        const int widths[3] = {-1, 150, 100};
        AddStatusBar(*frame_, widths);
    } else {
        const int widths[4] = {-1, 100, 100, 100};
        AddStatusBar(*frame_, widths);
    }
    // The one-dimensional AddPanes sets panel_, so it must run before the client size is chosen
    // below: 640 + 520 = 1160 wide with the tables, 640 without.
    AddPanes(panel, sizer);
    panel->Layout();
    // The bars take their room from the frame: the drawing keeps 640 by 550,
    // the side tables come beside it.
    frame_->SetClientSize(640 + (panel_ ? kPanelWidth : 0), 550);

    const kiv::MenuBar& menus = model_->Menus();
    wxMenuBar* old = frame_->GetMenuBar();
    frame_->SetMenuBar(BuildMenuBar(menus));
    // Deleted after the swap, so the frame does not point at a deleted bar in between.
    delete old;
    // Adds to the bar the frame has now, so it must come after SetMenuBar.
    AddEditAndHelp();
    model_->GetBatch().InitBatchMenu(*model_);

    frame_->Bind(wxEVT_MENU, &SpectrumView::OnMenu, this);
    frame_->Bind(wxEVT_MENU_OPEN, &SpectrumView::OnMenuOpen, this);
    frame_->Bind(wxEVT_ACTIVATE, &SpectrumView::OnFrameActivate, this);
    // The close is queued, not made at once: the request comes from the model, and closing the
    // frame right there could destroy the model while its code still runs.
    model_->onClose = [this] {
        wxDocChildFrame* frame = frame_;
        frame->CallAfter([frame] { frame->Close(); });
    };

    RegisterFrame(model_.get(), frame_, canvas_);
    model_->GetBatch().FrameOpened(model_.get());
    model_->RefreshView();
    UpdateStatus();
    PlaceFrame();
    PinDefaultAttributes(*frame_);
    frame_->Show(true);
    // In front and focused, also when the main frame took the focus back
    // while the file was read.
    frame_->Raise();
    canvas_->SetFocus();
    // Captures the window pointers, not the view. A queued call is dropped if its frame is
    // destroyed first.
    frame_->CallAfter([frame = frame_, canvas = canvas_] {
        frame->Raise();
        canvas->SetFocus();
    });
    Activate(true);
    return true;
}

void SpectrumView::PlaceFrame() {
    // Beside the main frame when the screen has room, else cascading from
    // its top-left corner; successive windows step 20 right and 10 down.
    const int n = int(OpenViews().size());
    const wxSize size = frame_->GetSize();
    wxRect screen = wxDisplay(0u).GetClientArea();
    // With n = 1 both offsets are zero, so without a main frame the first window starts in the
    // screen's corner.
    wxPoint at(screen.x + 20 * n - 20, screen.y + 10 * n - 10);
    if (KIVFrame* main = MainFrame()) {
        const wxRect m = main->GetRect();
        const int x = m.GetRight() + 8 + 20 * (n - 1);
        // GetRight is the last pixel inside, hence the + 1. On a screen 1920 wide that starts at
        // 0, a window 1160 wide fits beside the main frame when x is at most 760.
        if (x + size.x <= screen.GetRight() + 1)
            at = wxPoint(x, m.y + 10 * (n - 1));
        else
            at = wxPoint(m.x + 20 * n, m.y + 10 * n);
    }
    // The outer max wins: a window larger than the screen keeps its top-left corner visible and
    // runs off at the right or bottom.
    at.x = std::max(screen.x, std::min(at.x, screen.GetRight() + 1 - size.x));
    at.y = std::max(screen.y, std::min(at.y, screen.GetBottom() + 1 - size.y));
    frame_->Move(at);
}

void SpectrumView::AddEditAndHelp() {
    wxMenuBar* bar = frame_->GetMenuBar();
    if (!bar) return;
    auto* edit = new wxMenu;
    edit->Append(kIdUndoChange, "&Undo\tCtrl+Z", "Undo the last change of this window");
    edit->Append(kIdRedoChange, "&Redo\tCtrl+Y", "Redo the change undone last");
    if (OneDim()) {
        edit->AppendSeparator();
        edit->Append(kIdCopyPeakTable, "Copy &peak table\tCtrl+Shift+C",
                     "Copy the peak table as tab-separated text, for a spreadsheet");
        edit->Append(kIdSaveResults, "&Save result files\tCtrl+S",
                     "Save the parameter, component and peak files");
    }
    bar->Insert(1, edit, "&Edit");
    const int help = bar->FindMenu("&Help");
    if (help != wxNOT_FOUND)
        bar->GetMenu(help)->Insert(0, kIdUserGuide, "&User guide\tF1", "Open the user guide");
    // Ctrl+Shift+Z redoes too, as in most programs.
    wxAcceleratorEntry keys[] = {{wxACCEL_CTRL | wxACCEL_SHIFT, 'Z', kIdRedoChange}};
    frame_->SetAcceleratorTable(wxAcceleratorTable(1, keys));
    // Undo and Redo are enabled from history_ whenever the interface updates, so no code has to
    // switch them after a change.
    frame_->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(history_.CanUndo()); }, kIdUndoChange);
    frame_->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(history_.CanRedo()); }, kIdRedoChange);
}

// Marks the tables as outdated and does no more; several changes in a row then cost one refill,
// made by RefreshTablesIfDue. Without a panel nothing falls due.
void SpectrumView::ModelChanged() { tablesDue_ = panel_ != nullptr; }

void SpectrumView::RefreshTablesIfDue() {
    if (!tablesDue_) return;
    // Cleared before the refill, so a change reported during it stays marked for the next call.
    tablesDue_ = false;
    if (panel_) panel_->RefreshTables();
}

// OnMenu returns right after this call, before its Begin, so an undo is not itself taken as a new
// change. When history_ has nothing to give back, nothing is redrawn.
void SpectrumView::Undo() {
    if (!model_ || !history_.Undo(*model_)) return;
    model_->RefreshView();
    if (panel_) panel_->RefreshTables();
}

void SpectrumView::Redo() {
    if (!model_ || !history_.Redo(*model_)) return;
    model_->RefreshView();
    if (panel_) panel_->RefreshTables();
}

void SpectrumView::UpdateTitle() {
    if (frame_ && model_) frame_->SetTitle(Wx(model_->Title()));
}

void SpectrumView::UpdateStatus() {
    if (!frame_ || !model_) return;
    for (int f = 0; f < 3; ++f) ShowStatus(frame_, f, Wx(model_->StatusText(f)));
}

void SpectrumView::MouseEntered() {
    if (frame_ && model_) ShowStatus(frame_, 0, Wx(model_->StatusText(0)));
    if (canvas_) canvas_->SetCursor(wxCursor(wxCURSOR_CROSS));
}

void SpectrumView::MouseLeft() {
    // Puts the model's own texts back over the pointer readings that CanvasMouse wrote.
    UpdateStatus();
    if (canvas_) canvas_->SetCursor(wxCursor(wxCURSOR_ARROW));
}

bool SpectrumView::OnClose(bool deleteWindow) {
    // A running fit works on the models from within its event pumping.
    if (TheUi().Fitting()) return false;
    // No question is asked when the whole program is closing. Once answered with Ok, closing_
    // stays set, so a further OnClose for the same window neither asks again nor records the close
    // twice.
    if (!closing_ && !(MainFrame() && MainFrame()->IsClosing())) {
        wxString name = GetDocument() ? GetDocument()->GetUserReadableName() : wxString();
        std::string text = "About deleting window " + Std(name);
        if (kiv::Confirm(TheUi(), 1, text) != kiv::Answer::Ok) return false;
        closing_ = true;
        // A window closed from its menu, its title bar or a batch line: the
        // lines after it reach another window, on replay too.
        if (model_) model_->GetBatch().Record(model_.get(), kiv::kIdClose);
    }
    return wxView::OnClose(deleteWindow);
}

void SpectrumView::OnDraw(wxDC*) {}

void SpectrumView::OnUpdate(wxView*, wxObject*) {
    if (canvas_) canvas_->Refresh();
}

void SpectrumView::OnActivateView(bool activate, wxView*, wxView*) {
    if (activate && model_) kiv::SpectrumFrameActivated(model_->GetBatch(), *model_);
}

void SpectrumView::OnFrameActivate(wxActivateEvent& event) {
    if (model_) {
        if (event.GetActive())
            kiv::SpectrumFrameActivated(model_->GetBatch(), *model_);
        else
            model_->GetBatch().FrameDeactivated(model_.get());
    }
    // The document framework's own activation handling still has to see the event.
    event.Skip();
}

void SpectrumView::OnMenu(wxCommandEvent& event) {
    if (!model_) {
        event.Skip();
        return;
    }
    // The document framework acts on the current view: this one.
    Activate(true);
    // The commands of the window itself return from this switch, so they stay outside the history
    // bracket below. Saving the results runs three model commands one after the other.
    switch (event.GetId()) {
    case kIdUndoChange: Undo(); return;
    case kIdRedoChange: Redo(); return;
    case kIdCopyPeakTable:
        if (panel_) panel_->CopyPeakTable();
        return;
    case kIdUserGuide: ShowUserGuide(frame_); return;
    case kIdSaveResults:
        for (int id : {kiv::kIdSaveParameters, kiv::kIdSaveComponents, kiv::kIdSavePeaks}) model_->HandleCommand(id);
        return;
    default: break;
    }
    // Begin and End enclose the command, so whatever it changes in the model belongs to one undo
    // step.
    history_.Begin(*model_);
    const bool handled = RunMenuCommand(*model_, event);
    if (model_) history_.End(*model_);
    // An id the model does not know travels on to the next handlers; after a handled one the
    // menu's state is matched to the model.
    if (!handled)
        event.Skip();
    else if (frame_ && model_)
        SyncMenuState(frame_->GetMenuBar(), *model_);
}

void SpectrumView::OnMenuOpen(wxMenuEvent& event) {
    if (frame_ && model_) {
        // Brought up to date as a menu opens, so the entries are right when they are seen,
        // whatever changed the model since the last command.
        kiv::UpdateComponentMenus(*model_, model_->Current());
        SyncMenuState(frame_->GetMenuBar(), *model_);
    }
    event.Skip();
}

// ---------------------------------------------------------------- one-dimensional

void SpectrumView1Dim::OnDraw(wxDC* dc) {
    if (!model_ || !dc) return;
    dc->SetPen(*wxBLACK_PEN);
    dc->SetFont(wxFont(10, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    dc->SetBackgroundMode(wxTRANSPARENT);
    kiv::Spectrum1Dim* spectrum = model_->Data();
    if (!spectrum) return;
    // data_ and layout_ are kept beyond the paint: the mouse and wheel handlers convert pixels
    // with them, so positions are read against the plot as it was last drawn.
    data_ = kiv::CollectPlotData(*spectrum);
    kiv::PlotLayout layout;
    const wxSize area = canvas_ ? canvas_->GetVirtualSize() : wxSize();
    if (canvas_) layout.FitTo(area.x, area.y);
    layout_ = layers_.Draw(*dc, data_, layout, area);
    // The plot's size for scripts that watch the program (tests).
    static const char* plotLog = std::getenv("KIV_PLOT_LOG");
    // The variable is read once per run, but the file is opened and closed for each paint, so the
    // line is written out as soon as the plot is drawn.
    if (plotLog && *plotLog)
        if (std::FILE* f = std::fopen(plotLog, "a")) {
            std::fprintf(f, "%d %d\n", layout_.plotWidth, layout_.plotHeight);
            std::fclose(f);
        }
    // Drawn last and on the context itself, so it lies over the plot and stays out of the
    // background kept by layers_.
    DrawDragGuide(*dc);
}

void SpectrumView1Dim::CanvasResized() {
    if (!canvas_) return;
    // The plot fills the window; below a readable minimum the window scrolls.
    const wxSize client = canvas_->GetClientSize();
    // A client area of 300 by 400 gives a virtual size of 340 by 400, and since 340 exceeds 300
    // both scroll rates become 10. At 800 by 600 nothing exceeds the client and both are 0.
    const int width = std::max(client.x, 340), height = std::max(client.y, 250);
    canvas_->SetScrollRate(width > client.x || height > client.y ? 10 : 0,
                           width > client.x || height > client.y ? 10 : 0);
    canvas_->SetVirtualSize(width, height);
    canvas_->Refresh();
}

void SpectrumView1Dim::AddPanes(wxWindow* panel, wxSizer* sizer) {
    panel_ = new ModelPanel(panel, *model_);
    panel_->AddPage(new QuantPanel(panel_, *model_), "Quantification");
    panel_->SetMinSize(wxSize(kPanelWidth - 8, -1));
    // These give an edit in the side tables the same history bracket as a menu command.
    panel_->onBeforeEdit = [this] { history_.Begin(*model_); };
    panel_->onEdited = [this] { history_.End(*model_); };
    sizer->Add(panel_, 0, wxEXPAND | wxALL, 2);
    CanvasResized();
}

// The wheel zooms the energy axis about the pointer (up: in, down: out), as
// an axis range change: the shown channels and the model stay as they are.
void SpectrumView1Dim::CanvasWheel(wxMouseEvent& event) {
    kiv::Component1Dim* c = model_ ? model_->Current1D() : nullptr;
    kiv::Spectrum1Dim* s = model_ ? model_->Data() : nullptr;
    // Refused while batch lines execute, since this handler runs a batch line of its own.
    if (!c || !s || !canvas_ || data_.textMode || event.GetWheelRotation() == 0 || model_->GetBatch().Executing()) return;
    const wxPoint p = canvas_->CalcUnscrolledPosition(event.GetPosition());
    if (!layout_.Region().Contains(p.x, p.y)) return;
    const double at = layout_.EnergyAt(p.x);
    const double factor = event.GetWheelRotation() > 0 ? 0.8 : 1.25;
    // Scales both ends about the pointer's energy, which keeps its place. With an axis from 280 to
    // 300 and the pointer at 285, a step in gives 281 to 297 and a step out 278.75 to 303.75. The
    // factors are reciprocal, so a step out undoes a step in as long as no end is clamped.
    double e1 = at + (c->EnergyAxisStart - at) * factor, e2 = at + (c->EnergyAxisEnd - at) * factor;
    // Not beyond the measured range when zooming out.
    const double lo = std::min(c->GetEnergy(0), c->GetEnergy(s->PointCount - 1));
    // Energy may rise or fall with the channel number, and std::clamp needs its lower limit first,
    // hence min and max.
    const double hi = std::max(c->GetEnergy(0), c->GetEnergy(s->PointCount - 1));
    auto clamp = [&](double e) { return std::clamp(e, lo, hi); };
    e1 = clamp(e1);
    e2 = clamp(e2);
    // After clamping both ends can fall together; such an empty axis is refused. For a measured
    // range of 100 the limit is 0.0001.
    if (std::fabs(e2 - e1) < 1e-6 * std::max(1.0, std::fabs(hi - lo))) return;
    const kiv::AxisCalibration& ea = s->EnergyAxis;
    const kiv::AxisCalibration& ca = s->CountAxis;
    // The energies get two more digits than the axis precision, so that a small step is not
    // rounded away. The intensity limits are passed as they are, because the command takes all
    // four.
    const std::string line = model_->GetBatch().MenuPath(model_.get(), kiv::kIdAxisRange) + "|" +
                             kiv::FormatNumber(e1, ea.Precision + 2, ea.Width + 2, false) + "|" +
                             kiv::FormatNumber(e2, ea.Precision + 2, ea.Width + 2, false) + "|" +
                             kiv::FormatNumber(c->IntensityAxisStart, ca.Precision, ca.Width, false) + "|" +
                             kiv::FormatNumber(c->IntensityAxisEnd, ca.Precision, ca.Width, false);
    history_.Begin(*model_);
    // The change is made by the line, not by setting the axis fields here, so the wheel takes the
    // same path as a batch line for the axis range.
    RunBatchLines(*model_, {line});
    history_.End(*model_);
    canvas_->Refresh();
}

// ---------------------------------------------------------------- two-dimensional

void SpectrumView2Dim::OnDraw(wxDC* dc) {
    if (!model_ || !dc) return;
    auto* spectrum = dynamic_cast<kiv::Spectrum2Dim*>(&model_->Spectrum());
    if (!spectrum) return;
    // Computed when still empty and then kept. The legend paints from the same thresholds, so its
    // colours agree with the image.
    if (thresholds_.empty()) thresholds_ = kiv::SpectrumThresholds(*spectrum);
    kiv::Image2D image = kiv::SpectrumImage(*spectrum, thresholds_);
    WxCanvas canvas(*dc);
    kiv::DrawImage2D(canvas, image, zoom_, cross_);
}

// The longer side counts, so a matrix that is not square still fits. Without data 256 stands in,
// which keeps the result positive for the zoom and the cross-hair.
int SpectrumView2Dim::Side() const {
    auto* spectrum = model_ ? dynamic_cast<kiv::Spectrum2Dim*>(&model_->Spectrum()) : nullptr;
    int side = spectrum ? std::max(spectrum->Columns, spectrum->Rows) : 0;
    return side > 0 ? side : 256;
}

void SpectrumView2Dim::CanvasResized() {
    if (!canvas_) return;
    // The matrix is laid out by its own side: zoom from the client size.
    wxSize client = canvas_->GetClientSize();
    const int side = Side();
    zoom_ = kiv::ZoomFactor(client.x, client.y, side);
    // One scroll unit is one matrix cell: zoom 3 and side 256 give a drawing area of 768 by 768
    // pixels.
    canvas_->SetScrollbars(zoom_, zoom_, side, side);
    canvas_->Refresh();
}

void SpectrumView2Dim::AddPanes(wxWindow* panel, wxSizer* sizer) {
    legend_ = new wxScrolledWindow(panel, wxID_ANY, wxDefaultPosition, wxSize(160, 550),
                                   wxVSCROLL | wxHSCROLL | wxSUNKEN_BORDER);
    legend_->SetBackgroundColour(wxColour("white"));
    legend_->SetCursor(wxCursor(wxCURSOR_CROSS));
    legend_->SetScrollbars(15, kiv::ColourCount, 10, 20);
    legend_->SetBackgroundStyle(wxBG_STYLE_PAINT);
    legend_->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxAutoBufferedPaintDC dc(legend_);
        legend_->DoPrepareDC(dc);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetFont(wxFont(10, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
        dc.SetBackgroundMode(wxTRANSPARENT);
        WxCanvas canvas(dc);
        // The thresholds are read at paint time, so it is enough that they are set further below,
        // after this handler is bound.
        kiv::DrawLegend(canvas, kiv::LegendGeometry(thresholds_, legend_->GetClientSize().x));
    });
    sizer->Add(legend_, 0, wxEXPAND | wxALL, 2);
    auto* spectrum = dynamic_cast<kiv::Spectrum2Dim*>(&model_->Spectrum());
    if (spectrum) thresholds_ = kiv::SpectrumThresholds(*spectrum);
    // The cross-hair starts at the centre of the matrix, whatever its size.
    cross_.column = cross_.row = Side() / 2;
    CanvasResized();
}

void SpectrumView1Dim::CanvasMouse(wxMouseEvent& event) {
    kiv::Component1Dim* c = model_ ? model_->Current1D() : nullptr;
    kiv::Spectrum1Dim* s = model_ ? model_->Data() : nullptr;
    if (!c || !s || !canvas_ || !frame_ || data_.textMode || s->PointCount < 1) return;
    const wxPoint p = canvas_->CalcUnscrolledPosition(event.GetPosition());
    const bool held = event.LeftIsDown() || event.MiddleIsDown() || event.RightIsDown();

    // Cursor: magnifier while zooming, hand while dragging or over a marker.
    auto near = [&](int channel) { return kiv::NearChannel(layout_, data_, channel, p.x, p.y); };
    // Judged by the state the previous event left, so a press changes the cursor at the next mouse
    // event, not at once.
    if (zoomMode_)
        canvas_->SetCursor(wxCursor(wxCURSOR_MAGNIFIER));
    else if (dragging_ || near(c->FirstMarker) || near(c->LastMarker))
        canvas_->SetCursor(wxCursor(wxCURSOR_HAND));
    else
        canvas_->SetCursor(wxCursor(wxCURSOR_CROSS));

    double energy = layout_.EnergyAt(p.x), intensity = layout_.IntensityAt(p.y);
    // The first event with a button down starts the drag, and what kind it is gets fixed here: the
    // right button measures, a hit on a marker moves it, anything else zooms. The Begin here is
    // closed by End on release, so the whole drag is one undo step.
    if (held && !dragging_) {
        history_.Begin(*model_);
        dragging_ = true;
        start_ = p;
        startEnergy_ = energy;
        startIntensity_ = intensity;
        rightAtStart_ = event.RightIsDown();
        firstMarkerHit_ = near(c->FirstMarker);
        // This can be true for a right-button drag as well, so the marker branches below also test
        // the button the drag began with.
        markerHit_ = firstMarkerHit_ || near(c->LastMarker);
        zoomMode_ = !markerHit_ && !rightAtStart_;
    }
    if (held && dragging_) {
        last_ = p;
        if (markerHit_ && !rightAtStart_) {
            const int channel = model_->ChannelOfShownEnergy(energy);
            // A channel that already holds either marker is not taken, so the two do not come to
            // share one. With markers at 40 and 60, dragging the first onto 60 leaves it where it
            // was last.
            if (channel != c->FirstMarker && channel != c->LastMarker) {
                (firstMarkerHit_ ? c->FirstMarker : c->LastMarker) = channel;
            }
            // The status field then shows the measured count in the marker's channel instead of
            // the pointer's height.
            if (channel >= 0 && channel < s->PointCount) intensity = s->GetCount(channel);
        }
        canvas_->Refresh();
    } else if (!held && dragging_) {
        const bool wasRight = rightAtStart_;
        // Cleared before the commands run, so the repaint after them draws no drag guide.
        dragging_ = false;
        if (markerHit_ && !wasRight) {
            // The drag moved the markers on screen; the marker command sets
            // and records them, as a replay of its line will.
            model_->MouseMarkers(c->FirstMarker, c->LastMarker);
        } else if (zoomMode_ && !c->IsRoot()) {
            // For a root component the dashed rectangle is drawn during the drag, but no zoom
            // follows.
            ZoomTo(p);
        }
        zoomMode_ = markerHit_ = firstMarkerHit_ = rightAtStart_ = false;
        canvas_->Refresh();
        model_->RefreshView();
        // Comes after the marker or zoom command, so that its change falls into the step opened at
        // the press.
        history_.End(*model_);
    }

    // Differences are shown while a right-button drag lasts: from 284.8 to 286.3 the energy
    // reading is 1.5. On release dragging_ is already false, so absolute values return with that
    // same event.
    const bool difference = dragging_ && rightAtStart_;
    if (difference) {
        energy -= startEnergy_;
        intensity -= startIntensity_;
    }
    kiv::PointerReadings r = kiv::PointerReadings1D(data_, energy, intensity, difference);
    ShowStatus(frame_, 1, Wx(r.energy));
    ShowStatus(frame_, 2, Wx(r.count));
}

void SpectrumView1Dim::ZoomTo(const wxPoint& end) {
    kiv::Component1Dim* c = model_->Current1D();
    kiv::Spectrum1Dim* s = model_->Data();
    const int last = s->PointCount - 1;
    double e1, e2, i1, i2;
    const int dx = end.x - start_.x, dy = end.y - start_.y;
    // Compares squares, which saves the root: a drag of 60 by 80 pixels gives 3600 + 6400 = 10000,
    // a length of exactly 100, and still counts as short.
    if (dx * dx + dy * dy <= 100 * 100) {
        // A short drag shows the whole spectrum again.
        e1 = c->GetEnergy(0);
        e2 = c->GetEnergy(last);
        i1 = s->MinCount(0, last, false);
        i2 = s->MaxCount(0, last, false);
    } else {
        // The ends are passed as dragged, not sorted: a drag to the left gives the two energies in
        // the opposite order to one to the right.
        e1 = startEnergy_;
        e2 = layout_.EnergyAt(end.x);
        i1 = startIntensity_;
        i2 = layout_.IntensityAt(end.y);
    }
    // One path with the menu's zoom: the command applies and records it.
    model_->MouseZoom(e1, e2, i1, i2);
}

void SpectrumView1Dim::DrawDragGuide(wxDC& dc) {
    if (!dragging_) return;
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    // Two legs from the start point, first vertical and then horizontal, which match the intensity
    // and energy differences in the status bar.
    if (rightAtStart_) {
        dc.SetPen(wxPen(*wxBLUE, 1, wxPENSTYLE_DOT));
        dc.DrawLine(start_.x, start_.y, start_.x, last_.y);
        dc.DrawLine(start_.x, last_.y, last_.x, last_.y);
    } else if (markerHit_) {
        dc.SetPen(wxPen(*wxBLUE, 1, wxPENSTYLE_DOT));
        dc.DrawLine(start_, last_);
    } else if (zoomMode_) {
        dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_SHORT_DASH));
        // wxRect accepts the two corners in any order, so the drag may also go up or to the left.
        dc.DrawRectangle(wxRect(start_, last_));
    }
}

void SpectrumView2Dim::CanvasMouse(wxMouseEvent& event) {
    auto* spectrum = model_ ? dynamic_cast<kiv::Spectrum2Dim*>(&model_->Spectrum()) : nullptr;
    if (!spectrum || !frame_ || !canvas_) return;
    wxPoint p = canvas_->CalcUnscrolledPosition(event.GetPosition());
    const bool right = event.RightIsDown();
    // RightDown holds for the press itself, not for later motion, so start_ stays fixed while the
    // button is held.
    if (right && event.RightDown()) start_ = p;
    const int columns = spectrum->Columns, rows = spectrum->Rows;
    // The readings ask by column and row, while GetMatrixValue takes the row first, so the order
    // is swapped here.
    auto count = [spectrum](int column, int row) { return spectrum->GetMatrixValue(0, row, column); };
    kiv::Readings2D r = kiv::PointerReadings2D(p.x, p.y, zoom_, columns, rows, count, right,
                                               start_.x, start_.y);
    ShowStatus(frame_, 1, Wx(r.column));
    ShowStatus(frame_, 2, Wx(r.row));
    ShowStatus(frame_, 3, Wx(r.count));
    if (event.LeftDown()) {
        // Whole division turns pixels into cells: at zoom 3, pixel 100 lies in column 33. The max
        // prevents a division by zero.
        cross_.column = p.x / std::max(zoom_, 1);
        cross_.row = p.y / std::max(zoom_, 1);
        canvas_->Refresh();
    }
}

}  // namespace kivgui
