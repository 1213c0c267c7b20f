/*
 * Shows a running fit's progress in gauges and a history plot, and collects the user's wish to
 * abort. ShowProgress stores the newest history and, at a limited rate, updates the gauges and
 * asks for a repaint; OnPaintPlot later draws from the stored copies. An abort is not sent to the
 * fit: OnAbort sets a flag after confirmation, and the fit's side has to fetch it with TakeAbort.
 */
#include "FitProgressDialog.h"

#include <wx/button.h>
#include <wx/font.h>
#include <wx/dcbuffer.h>
#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/stattext.h>

#include <algorithm>

#include "fit/FitHistoryPlot.h"
#include "settings/Confirmation.h"

namespace kivgui {

namespace {
constexpr int kAbortId = 1108;

// Only a change repaints the gauge.
void SetGauge(wxGauge* gauge, int value, int range) {
    // Keeps the range at 1 or more and the value within it: value 7 of range 5 shows as 5, and
    // value 3 of range 0 as 1 of 1. The range is set first so that the value fits it.
    if (range < 1) range = 1;
    if (gauge->GetRange() != range) gauge->SetRange(range);
    value = std::max(0, std::min(value, range));
    if (gauge->GetValue() != value) gauge->SetValue(value);
}
}  // namespace

FitProgressDialog::FitProgressDialog(wxWindow* parent, kiv::Ui& ui)
    : wxDialog(parent, wxID_ANY, "Optimizing parameters", wxDefaultPosition, wxSize(500, 400),
               wxDEFAULT_DIALOG_STYLE, "dialogBox"),
      ui_(ui) {
    parameters_ = new wxGauge(this, wxID_ANY, 1, wxPoint(5, 5), wxSize(400, 20));
    components_ = new wxGauge(this, wxID_ANY, 1, wxPoint(5, 30), wxSize(400, 20));
    iterations_ = new wxGauge(this, wxID_ANY, 1, wxPoint(5, 55), wxSize(400, 20));
    plot_ = new wxPanel(this, wxID_ANY, wxPoint(5, 85), wxSize(400, 275));
    plot_->SetBackgroundColour(*wxWHITE);
    // wxAutoBufferedPaintDC requires this style; the paint handler then clears the background
    // itself.
    plot_->SetBackgroundStyle(wxBG_STYLE_PAINT);
    plot_->Bind(wxEVT_PAINT, &FitProgressDialog::OnPaintPlot, this);
    new wxStaticText(this, wxID_ANY, "Parameters", wxPoint(410, 5));
    new wxStaticText(this, wxID_ANY, "Components", wxPoint(410, 30));
    new wxStaticText(this, wxID_ANY, "Iterations", wxPoint(410, 55));
    // A caption only: the display frequency is a setting, not changed here.
    new wxStaticText(this, wxID_ANY, "Refresh freq", wxPoint(410, 105));
    new wxButton(this, kAbortId, "&Abort", wxPoint(410, 333));
    Bind(wxEVT_BUTTON, &FitProgressDialog::OnAbort, this, kAbortId);
    // The close box asks like Abort does.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        // A made-up button event is enough, since OnAbort doesn't look at its argument.
        wxCommandEvent event(wxEVT_BUTTON, kAbortId);
        OnAbort(event);
    });
}

void FitProgressDialog::ShowProgress(const kiv::FitProgressInfo& info) {
    if (GetTitle() != wxString::FromUTF8(info.Title) && !info.Title.empty())
        SetTitle(wxString::FromUTF8(info.Title));
    // Copied, because the repaint comes later, when info may be gone. This happens before the time
    // check, so a skipped update still leaves the newest data for the next paint.
    chi_.assign(info.ChiSquareHistory.begin(), info.ChiSquareHistory.end());
    ac_.assign(info.AutocorrelationHistory.begin(), info.AutocorrelationHistory.end());
    count_ = info.IterationCount;
    // A fast fit updates hundreds of times a second; about ten repaints a
    // second show the same and leave the time to the fit.
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPaint_ < std::chrono::milliseconds(100)) return;
    lastPaint_ = now;
    SetGauge(parameters_, info.Parameter, info.ParameterRange);
    SetGauge(components_, info.Component, info.ComponentRange);
    SetGauge(iterations_, info.Iteration, info.IterationRange);
    plot_->Refresh();
}

// Reads and clears the flag, so one confirmed abort is reported once and cannot stop a later fit.
bool FitProgressDialog::TakeAbort() {
    bool a = abort_;
    abort_ = false;
    return a;
}

void FitProgressDialog::OnAbort(wxCommandEvent&) {
    if (kiv::Confirm(ui_, 1, "You are about to abort fitting.") != kiv::Answer::Ok) return;
    abort_ = true;
    // Hides the dialog without destroying it, so TakeAbort can still be called.
    Hide();
}

void FitProgressDialog::OnPaintPlot(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(plot_);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    wxSize size = plot_->GetClientSize();
    // Limits the count to the last index that both histories have: with 10 and 8 values and a
    // count of 20 it is 7. If either is empty it is -1.
    int count = std::min<int>(count_, int(std::min(chi_.size(), ac_.size())) - 1);
    // Room for the numbers of the axes on the left and below.
    constexpr int kLeft = 44, kBelow = 16;
    // A panel of 400 by 275 leaves 356 by 259 for the curves; the lower bound of 1 keeps a tiny
    // panel from giving zero or negative sizes.
    const int w = std::max(1, size.x - kLeft), h = std::max(1, size.y - kBelow);
    kiv::FitHistoryLines lines = kiv::ComputeFitHistoryLines(chi_, ac_, count, w, h);
    // Keeps the curves out of the margins. It must be lifted before the axes' labels are drawn, as
    // these lie outside it.
    dc.SetClippingRegion(kLeft, 0, w, h);
    dc.SetPen(*wxBLACK_PEN);
    for (const kiv::PlotSegment& s : lines.ChiSquare) dc.DrawLine(kLeft + s.X1, s.Y1, kLeft + s.X2, s.Y2);
    dc.SetPen(*wxRED_PEN);
    for (const kiv::PlotSegment& s : lines.Autocorrelation) dc.DrawLine(kLeft + s.X1, s.Y1, kLeft + s.X2, s.Y2);
    dc.DestroyClippingRegion();

    dc.SetPen(*wxBLACK_PEN);
    dc.DrawLine(kLeft, 0, kLeft, h);
    dc.DrawLine(kLeft, h, kLeft + w, h);
    dc.SetFont(wxFont(wxFontInfo(7)));
    dc.SetTextForeground(*wxBLACK);
    // Takes the same data, count and size as the curves, so that the ticks line up with them.
    const kiv::FitHistoryTicks ticks = kiv::ComputeFitHistoryTicks(chi_, ac_, count, w, h);
    for (const kiv::AxisTick& t : ticks.ChiSquare) {
        if (t.Position < 0 || t.Position > h) continue;
        dc.DrawLine(kLeft - 4, t.Position, kLeft, t.Position);
        const wxString text = wxString::FromUTF8(t.Text);
        const wxSize extent = dc.GetTextExtent(text);
        // Right-aligned to end 6 pixels left of the axis and centred on the tick, but held inside
        // the panel: a 12 pixel high label at position 2 would start at -4 and is moved to 0.
        dc.DrawText(text, kLeft - 6 - extent.x, std::clamp(t.Position - extent.y / 2, 0, h - extent.y / 2));
    }
    for (const kiv::AxisTick& t : ticks.Iterations) {
        dc.DrawLine(kLeft + t.Position, h, kLeft + t.Position, h + 4);
        const wxString text = wxString::FromUTF8(t.Text);
        // Centres the number under its tick, in the margin below the axis.
        dc.DrawText(text, kLeft + t.Position - dc.GetTextExtent(text).x / 2, h + 4);
    }
}

}  // namespace kivgui
