#pragma once
// A notebook page that is filled only while it shows: a refill asked for
// while another page is up waits until this one comes up.
#include <functional>

class wxBookCtrlBase;
class wxBookCtrlEvent;
class wxWindow;

namespace kivgui {

class FillWhenShown {
public:
    FillWhenShown(wxBookCtrlBase* book, wxWindow* page, std::function<void()> fill);
    ~FillWhenShown();
    FillWhenShown(const FillWhenShown&) = delete;
    FillWhenShown& operator=(const FillWhenShown&) = delete;

    // Fills now when the page shows (or has no notebook), else later.
    void Request();

private:
    bool Showing() const;
    void OnPageChanged(wxBookCtrlEvent& event);

    wxBookCtrlBase* book_;
    wxWindow* page_;
    std::function<void()> fill_;
    bool stale_ = false;
};

}  // namespace kivgui
