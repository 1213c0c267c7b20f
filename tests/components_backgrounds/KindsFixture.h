#pragma once
// Test support: small spectra built in memory, a quiet Ui, batch fields fed
// from memory, and windows filled with a kind the way the creation command
// does it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "batch/BatchProcessor.h"
#include "components/Component1Dim.h"
#include "components/ComponentTree.h"
#include "spectrum/Spectrum1Dim.h"
#include "ui/TermsDialog.h"
#include "../support/KindChoice.h"
#include "../support/StubUi.h"

namespace kiv::test {

class QuietUi : public StubUi {
public:
    Answer Message(const std::string& caption, const std::string&, Icon, bool) override {
        messages.push_back(caption);
        return Answer::Ok;
    }
    std::optional<std::string> TextEntry(const std::string&, const std::string&, const std::string& def) override {
        if (typed) return *typed;
        return def;
    }
    int SingleChoice(const std::string&, const std::string&, const std::vector<std::string>&, int) override {
        return choice;
    }
    void AppendLog(const std::string& text) override { log.push_back(text); }
    int AdjustParameters(ParameterSet& set, AdjustHost*, const std::string&) override {
        if (adjust) adjust(set);
        return 5100;
    }
    bool ChooseTerms(TermsDialogSpec& dialog) override {
        if (editTerms) editTerms(dialog);
        return true;
    }
    bool Interactive() const override { return true; }

    std::vector<std::string> messages, log;
    std::optional<std::string> typed;
    int choice = 0;
    void (*adjust)(ParameterSet&) = nullptr;
    void (*editTerms)(TermsDialogSpec&) = nullptr;
};

// Feeds one batch line's fields to the readers while it lives.
class Fields {
public:
    explicit Fields(const std::string& line) { Batch().PushInput("fields", {line}); }
    ~Fields() {
        while (Batch().Level() > 0) Batch().Abort(kAbortStopped);
    }
};

inline std::unique_ptr<Spectrum1Dim> MakeSpectrum(const std::vector<double>& energy, const std::vector<double>& counts,
                                                  bool binding = false, float excitation = -1.0f) {
    InstallComponentHooks();
    auto s = std::make_unique<Spectrum1Dim>();
    s->PointCount = int(energy.size());
    s->EnergyScaleKnown = true;
    if (!s->Allocate(nullptr)) return nullptr;
    for (size_t i = 0; i < energy.size(); ++i) {
        s->StoreCount(int(i), counts[i]);
        s->EnergyTable[i] = float(energy[i]);
    }
    s->SetUp();
    // A kinetic-energy table shown on the binding scale.
    if (auto* root = s->CurrentComponents().front()->As1Dim()) {
        if (binding) root->ScaleFlags |= ScaleFlagBinding;
        if (excitation > 0) root->Excitation = excitation;
    }
    return s;
}

// A new empty window with the given markers (-1: at the shown range).
inline Component1Dim* AddWindow(Spectrum1Dim& s, int firstMarker = -1, int lastMarker = -1) {
    auto& list = s.CurrentComponents();
    list.push_back(std::make_unique<Component1Dim>(&s, FreeWindowNumber(s), ""));
    s.CurrentComponent = int(list.size()) - 1;
    auto* w = list.back()->As1Dim();
    if (firstMarker >= 0) w->FirstMarker = firstMarker;
    if (lastMarker >= 0) w->LastMarker = lastMarker;
    return w;
}

// Fills a new window with the prototype's kind: subtype, terms and option as
// a batch line would give them ("Shirley|0x3|0x0").
inline Component1Dim* Create(Spectrum1Dim& s, const std::vector<Component1Dim*>& prototypes, const std::string& fields,
                             int firstMarker = -1, int lastMarker = -1) {
    AddWindow(s, firstMarker, lastMarker);
    return CreateKindFrom(s, prototypes, fields);
}

}  // namespace kiv::test
