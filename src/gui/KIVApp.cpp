#include <wx/wx.h>

// Placeholder until the application shell lands.
class KIVApp : public wxApp {
public:
    bool OnInit() override {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Spectrum evaluation program wxKIV V0.27b");
        frame->Show();
        return true;
    }
};

wxIMPLEMENT_APP(KIVApp);
