#pragma once
// Views of a spectrum: one child frame each, with tool bar, drawing canvas and
// status fields; every command goes to the core's spectrum frame model.
#include <wx/docview.h>
#include <wx/scrolwin.h>
#include <wx/weakref.h>

#include <memory>
#include <vector>

#include "commands/model/UndoHistory.h"
#include "plot/Plot1D.h"
#include "plot/Plot2D.h"
#include "plot/PlotData.h"
#include "PlotLayers.h"

namespace kiv {
class CommandFrame;
class SpectrumFrameModel;
}

namespace kivgui {

class ModelPanel;
class SpectrumView;

// The drawing area: paints through the view and hands mouse events to it.
class SpectrumCanvas : public wxScrolledWindow {
public:
    SpectrumCanvas(SpectrumView* view, wxWindow* parent);
    void OnDraw(wxDC& dc) override;
    // The view is going: events from now on reach nothing.
    void Detach() { view_ = nullptr; }

private:
    void OnMouse(wxMouseEvent& event);
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnWheel(wxMouseEvent& event);
    SpectrumView* view_;
};

class SpectrumView : public wxView {
    wxDECLARE_ABSTRACT_CLASS(SpectrumView);

public:
    SpectrumView();
    ~SpectrumView() override;

    bool OnCreate(wxDocument* doc, long flags) override;
    bool OnClose(bool deleteWindow) override;
    void OnDraw(wxDC* dc) override;
    void OnUpdate(wxView* sender, wxObject* hint) override;
    void OnActivateView(bool activate, wxView* activeView, wxView* deactiveView) override;

    kiv::SpectrumFrameModel* Model() const { return model_.get(); }
    wxDocChildFrame* Frame() const { return frame_; }

    // Status fields and title from the model.
    void UpdateStatus();
    void UpdateTitle();

    virtual void CanvasMouse(wxMouseEvent& event) {}
    virtual void CanvasWheel(wxMouseEvent& event) {}
    virtual void CanvasResized() {}
    // After any change of the model: the side tables are refilled once the
    // command is over (RefreshTablesIfDue), once for all its changes.
    void ModelChanged();
    void RefreshTablesIfDue();

    // Undo and redo of the changes made in this window (commands, table
    // edits, mouse zooms and marker moves).
    kiv::UndoHistory& History() { return history_; }
    void Undo();
    void Redo();
    ModelPanel* Panel() const { return panel_; }
    void MouseEntered();
    void MouseLeft();

    // Every open spectrum view, in opening order.
    // The view showing a core frame, or null.
    static SpectrumView* ViewOf(const kiv::CommandFrame* model);

protected:
    virtual bool OneDim() const = 0;
    // Further panes beside the canvas.
    virtual void AddPanes(wxWindow* panel, wxSizer* sizer) {}
    void OnMenu(wxCommandEvent& event);
    void OnMenuOpen(wxMenuEvent& event);
    void OnFrameActivate(wxActivateEvent& event);
    void AddEditAndHelp();
    void PlaceFrame();

    std::unique_ptr<kiv::SpectrumFrameModel> model_;
    kiv::UndoHistory history_;
    ModelPanel* panel_ = nullptr;
    bool tablesDue_ = false;
    wxDocChildFrame* frame_ = nullptr;
    // Everything in the frame that reaches this view or its model: it goes
    // with the view, not later with the frame (whose deletion waits for the
    // next idle time, while the pointer may still leave the canvas).
    wxWeakRef<wxWindow> content_;
    SpectrumCanvas* canvas_ = nullptr;
    kiv::PlotLayout layout_;
    bool closing_ = false;
};

class SpectrumView1Dim : public SpectrumView {
    wxDECLARE_DYNAMIC_CLASS(SpectrumView1Dim);

public:
    void OnDraw(wxDC* dc) override;
    void CanvasMouse(wxMouseEvent& event) override;
    void CanvasWheel(wxMouseEvent& event) override;
    void CanvasResized() override;

protected:
    bool OneDim() const override { return true; }
    void AddPanes(wxWindow* panel, wxSizer* sizer) override;

private:
    void ZoomTo(const wxPoint& end);
    void DrawDragGuide(wxDC& dc);

    // Mouse drag state.
    bool dragging_ = false;
    bool rightAtStart_ = false;
    bool markerHit_ = false;
    bool firstMarkerHit_ = false;
    bool zoomMode_ = false;
    wxPoint start_, last_;
    double startEnergy_ = 0, startIntensity_ = 0;
    kiv::PlotData data_;
    PlotLayers layers_;
};

class SpectrumView2Dim : public SpectrumView {
    wxDECLARE_DYNAMIC_CLASS(SpectrumView2Dim);

public:
    void OnDraw(wxDC* dc) override;
    void CanvasMouse(wxMouseEvent& event) override;
    void CanvasResized() override;

protected:
    bool OneDim() const override { return false; }
    void AddPanes(wxWindow* panel, wxSizer* sizer) override;

private:
    int Side() const;

    wxScrolledWindow* legend_ = nullptr;
    std::vector<double> thresholds_;
    kiv::CrossHair cross_;
    wxPoint start_;
    int zoom_ = 2;
};

}  // namespace kivgui
