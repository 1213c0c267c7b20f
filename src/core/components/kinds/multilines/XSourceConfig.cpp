/*
 * Lets the user edit the lines of an XSatellites set through commands instead of changing it
 * directly. OnInsert and OnDelete check the selection and pass their answers as strings to the
 * Configure command, while Apply turns such a word, position and name into a ChangeLineCount call.
 * The set and the Ui are held by reference and must outlive this object.
 */
#include "components/kinds/multilines/XSourceConfig.h"

#include "components/kinds/multilines/XSatellites.h"
#include "settings/Confirmation.h"
#include "ui/Ui.h"

namespace kiv {

XSourceConfig::XSourceConfig(XSatellites& set, Ui& ui, Commands commands)
    : set_(set), ui_(ui), commands_(std::move(commands)) {}

const std::vector<XSourceConfig::Button>& XSourceConfig::Buttons() {
    static const std::vector<Button> buttons = {
        {"&Insert", 5111, 120, 10}, {"&Delete", 5112, 120, 40}, {"&Adjust", 5113, 120, 70},
        {"&OK", DialogOk, 120, 130},    {"&Cancel", DialogCancel, 120, 160},
    };
    return buttons;
}

std::string XSourceConfig::SetName() const { return set_.SetName(); }

std::vector<std::string> XSourceConfig::ListItems() const {
    std::vector<std::string> items;
    for (int k = 0; k < set_.LineCount; ++k) items.push_back(set_.LineName(k));
    return items;
}

bool XSourceConfig::Apply(XSatellites& set, const std::string& word, int position, const std::string& name) {
    // The empty name is refused here because ChangeLineCount itself would accept it.
    if (word == "Insert") return !name.empty() && set.ChangeLineCount(1, position, name);
    if (word == "Delete") return set.ChangeLineCount(-1, position);
    return false;
}

bool XSourceConfig::OnInsert() {
    const int p = Selection;
    if (p < 0 || p >= set_.LineCount) return false;
    auto typed = ui_.TextEntry("Type name of", "satellite line", set_.LineName(p));
    if (!typed || typed->empty()) return false;
    // Configure returns nothing, so a changed line count is the only sign that it acted. An unset
    // Configure therefore reads as no change.
    const int before = set_.LineCount;
    if (commands_.Configure) commands_.Configure({"Insert", std::to_string(p), *typed});
    return set_.LineCount != before;
}

bool XSourceConfig::OnDelete() {
    const int p = Selection;
    if (p < 0 || p >= set_.LineCount) return false;
    const int before = set_.LineCount;
    if (commands_.Configure) commands_.Configure({"Delete", std::to_string(p)});
    return set_.LineCount != before;
}

void XSourceConfig::OnAdjust() {
    if (commands_.Adjust) commands_.Adjust();
}

int XSourceConfig::OnOk() { return Confirm(ui_, 0, ConfirmText) == Answer::Ok ? DialogOk : 0; }

int XSourceConfig::OnCancel() { return Confirm(ui_, 0, ConfirmText) == Answer::Ok ? DialogCancel : 0; }

}  // namespace kiv
