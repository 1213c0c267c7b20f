/*
 * Runs a fill callback at once or puts it off through stale_ until the page is selected; several
 * requests made meanwhile end in one fill.
 */
#include "FillWhenShown.h"

#include <wx/bookctrl.h>
#include <wx/notebook.h>

namespace kivgui {

FillWhenShown::FillWhenShown(wxBookCtrlBase* book, wxWindow* page, std::function<void()> fill)
    : book_(book), page_(page), fill_(std::move(fill)) {
    if (book_) book_->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &FillWhenShown::OnPageChanged, this);
}

// Unbinding keeps the book, which must still exist here, from calling a destroyed object.
FillWhenShown::~FillWhenShown() {
    if (book_) book_->Unbind(wxEVT_NOTEBOOK_PAGE_CHANGED, &FillWhenShown::OnPageChanged, this);
}

bool FillWhenShown::Showing() const { return !book_ || book_->GetCurrentPage() == page_; }

void FillWhenShown::Request() {
    stale_ = !Showing();
    if (!stale_) fill_();
}

void FillWhenShown::OnPageChanged(wxBookCtrlEvent& event) {
    event.Skip();
    if (stale_ && Showing()) {
        stale_ = false;
        fill_();
    }
}

}  // namespace kivgui
