#include "components/kinds/multilines/XSourceConfig.h"

#include "batch/BatchProcessor.h"
#include "components/kinds/multilines/XSatellites.h"
#include "menus/CommandIds.h"
#include "ui/Confirm.h"
#include "ui/Ui.h"

namespace kiv {

XSourceConfig::XSourceConfig(XSatellites& set, Ui& ui, const CommandFrame* frame, AdjustHost* host)
    : set_(set), ui_(ui), frame_(frame), host_(host) {}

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

bool XSourceConfig::Insert(int position, const std::string& name) {
    if (name.empty()) return false;
    if (!set_.ChangeLineCount(1, position, name)) return false;
    Batch().Record(frame_, kIdConfigureXSource, {"Insert", std::to_string(position), name});
    return true;
}

bool XSourceConfig::Delete(int position) {
    if (!set_.ChangeLineCount(-1, position)) return false;
    Batch().Record(frame_, kIdConfigureXSource, {"Delete", std::to_string(position)});
    return true;
}

bool XSourceConfig::OnInsert() {
    int p;
    std::string name;
    if (Batch().Executing()) {
        p = int(Batch().ReadInt());
        Selection = p;
        name = Batch().ReadText();
    } else {
        p = Selection;
        if (p < 0 || p >= set_.LineCount) return false;
        auto typed = ui_.TextEntry("Type name of", "satellite line", set_.LineName(p));
        if (!typed) return false;
        name = *typed;
    }
    return Insert(p, name);
}

bool XSourceConfig::OnDelete() {
    int p;
    if (Batch().Executing()) {
        p = int(Batch().ReadInt());
        Selection = p;
    } else {
        p = Selection;
    }
    return Delete(p);
}

int XSourceConfig::OnAdjust() { return set_.Adjust(ui_, host_); }

int XSourceConfig::OnOk() { return Confirm(ui_, 0, ConfirmText) == Answer::Ok ? DialogOk : 0; }

int XSourceConfig::OnCancel() { return Confirm(ui_, 0, ConfirmText) == Answer::Ok ? DialogCancel : 0; }

int XSourceConfig::Replay(const std::string& word) {
    if (word == "Insert") OnInsert();
    else if (word == "Delete") OnDelete();
    else if (word == "Cancel") return DialogCancel;
    return DialogOk;
}

}  // namespace kiv
