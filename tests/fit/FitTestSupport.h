#pragma once
// Builds a spectrum in memory from a synthetic case and fills windows with
// the program's own kinds, as the creation command would.
#include <memory>
#include <string>
#include <vector>

#include "components/Component1Dim.h"
#include "components/ComponentTree.h"
#include "components/kinds/KindRegistry.h"
#include "fit/Synthetic.h"
#include "spectrum/Spectrum1Dim.h"
#include "ui/TermsDialog.h"
#include "../support/KindChoice.h"
#include "../support/StubUi.h"

namespace kiv::test {

// Remembers the log and the progress calls; PumpEvents answers false (an
// abort) on the calls listed in abortOnPump (1-based call numbers).
class FitUi : public StubUi {
public:
    int SingleChoice(const std::string&, const std::string&, const std::vector<std::string>& list,
                     int) override {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i] == choice) return static_cast<int>(i);
        return -1;
    }
    // Keeps the lines without their line end; counts texts that lack one.
    void AppendLog(const std::string& text) override {
        if (text.empty() || text.back() != '\n') {
            ++unterminated;
            log.push_back(text);
        } else {
            log.push_back(text.substr(0, text.size() - 1));
        }
    }
    void Redraw(CommandFrame*) override { ++redraws; }
    bool PumpEvents() override {
        ++pumps;
        for (int p : abortOnPump)
            if (p == pumps) return false;
        return true;
    }
    void FitBegin(const FitProgressInfo& info) override {
        ++begins;
        titles.push_back(info.Title);
    }
    void FitUpdate(const FitProgressInfo& info) override {
        if (titles.empty() || titles.back() != info.Title) titles.push_back(info.Title);
        last = info;
        history.assign(info.ChiSquareHistory.begin(), info.ChiSquareHistory.end());
    }
    void FitEnd() override { ++ends; }
    bool ChooseTerms(TermsDialogSpec& dialog) override {
        if (termsMask >= 0)
            for (std::size_t k = 0; k < dialog.Boxes.size(); ++k)
                dialog.Boxes[k].Checked = (termsMask >> k) & 1;
        return true;
    }

    bool Has(const std::string& line) const {
        for (const auto& l : log)
            if (l == line) return true;
        return false;
    }

    std::string choice;  // subtype to pick from a single-choice list
    int termsMask = -1;  // boxes to check in a terms dialog; -1 keeps the defaults
    std::vector<std::string> log;
    std::vector<std::string> titles;
    std::vector<int> abortOnPump;
    std::vector<float> history;
    FitProgressInfo last;
    int pumps = 0, redraws = 0, begins = 0, ends = 0;
    int unterminated = 0;  // log texts without their line end
};

inline std::unique_ptr<Spectrum1Dim> MakeSpectrum(const SyntheticSpectrum& synthetic) {
    RegisterKinds();
    auto s = std::make_unique<Spectrum1Dim>();
    s->PointCount = synthetic.Channels;
    if (!s->Allocate(nullptr)) return nullptr;
    for (int i = 0; i < synthetic.Channels; ++i) {
        s->StoreCount(i, synthetic.Counts[i]);
        s->EnergyTable[i] = static_cast<float>(synthetic.Energies[i]);
    }
    s->EnergyScaleKnown = true;
    s->EnergyAxis.Unit = "eV";
    s->CountAxis.Unit = "counts";
    s->SetUp();
    s->EnsureEnvelope();
    return s;
}

// Adds a window, puts its markers on first..last (channels) and fills it with
// the subtype of the given registry. Answers the new component.
inline Component1Dim* AddComponent(Spectrum1Dim& s, KindList& kinds, const std::string& subtype,
                                   int firstMarker, int lastMarker, FitUi& ui, int termsMask = -1) {
    ui.termsMask = termsMask;
    auto& list = s.CurrentComponents();
    auto window = std::make_unique<Component1Dim>(&s, FreeWindowNumber(s), "");
    window->FirstMarker = firstMarker;
    window->LastMarker = lastMarker;
    list.push_back(std::move(window));
    s.CurrentComponent = static_cast<int>(list.size()) - 1;
    ui.choice = subtype;
    return CreateKindAsked(s, Prototypes(kinds), ui);
}

}  // namespace kiv::test
