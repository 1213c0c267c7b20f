// Component creation and X source configuration: members of
// SpectrumFrameModel, kept here beside the menu state they change.
#include "commands/model/ComponentCommands.h"

#include "batch/Answers.h"
#include "batch/BatchProcessor.h"
#include "commands/SpectrumFrameModel.h"
#include "commands/model/ModelFileCheck.h"
#include "components/Component1Dim.h"
#include "components/KindCreation.h"
#include "components/kinds/multilines/XSatellites.h"
#include "components/kinds/multilines/XSourceConfig.h"
#include "format/FormatNumber.h"
#include "menus/CommandIds.h"
#include "settings/EvaluationSettings.h"
#include "spectrum/Spectrum1Dim.h"

namespace kiv {

void UpdateComponentMenus(CommandFrame& frame, const ComponentBase& c) {
    const Component1Dim* c1 = c.As1Dim();
    if (!c1) return;
    const bool root = c.IsRoot();
    frame.Enable(kIdDeleteComponent, !root);
    frame.Enable(kIdZoom, !root);
    frame.Check(kIdAllComponents, c1->AllComponents);
    frame.Check(kIdTextMode, c.TextMode);
    // Tails and X source sets act through the peaks they are attached to:
    // they hold nothing of their own to subtract.
    const bool attachedOnly = c.ComponentClass == ClassTail || dynamic_cast<const XSatellites*>(&c) != nullptr;
    frame.Enable(kIdSubtract, c.ComponentClass != ClassEmpty && !attachedOnly);
    frame.Enable(kIdAdjust, c.HasParameters());
    // A window takes a kind when it is empty, or another kind of its class.
    const bool empty = c.ComponentClass == ClassEmpty && !root;
    frame.Enable(kIdPeak, empty || c.ComponentClass == ClassPeak);
    frame.Enable(kIdBackground, empty || c.ComponentClass == ClassBackground);
    if (c.ComponentClass != ClassPeak || !c.Spectrum || c.Spectrum->ComponentLists.empty()) return;
    bool multiline = false, tail = false;
    for (const auto& other : c.Spectrum->CurrentComponents()) {
        if (!other) continue;
        multiline |= other->ComponentClass == ClassMultiline;
        tail |= other->ComponentClass == ClassTail;
    }
    if (multiline) frame.Enable(kIdLinkMultiLine, true);
    if (tail) frame.Enable(kIdLinkTail, true);
}

int CreatedClass(int id) {
    switch (id) {
        case kIdBackground: return ClassBackground;
        case kIdPeak: return ClassPeak;
        case kIdMultiLine: return ClassMultiline;
        case kIdTail: return ClassTail;
        default: return -1;
    }
}

// The kind chooser and the terms dialog give the answers a creation line
// carries: subtype, terms, option.
bool SpectrumFrameModel::AskCreate(int id, Fields& fields) {
    const std::vector<Component1Dim*> prototypes = context_.KindPrototypes(CreatedClass(id));
    // Refusals come from the command itself, without a question first.
    if (!Current1D() || prototypes.empty() || !CreationRefusal(*spectrum_, prototypes).empty()) return true;
    const std::optional<KindChoice> choice = AskKind(*spectrum_, prototypes, ui_);
    if (!choice) return false;
    fields = {choice->Subtype, FormatHex(choice->Terms), FormatHex(static_cast<std::uint32_t>(choice->Option))};
    return true;
}

void SpectrumFrameModel::ApplyCreate(int id, Answers& answers) {
    if (!Current1D()) {
        NotImplemented();  // two-dimensional components hold no function
        return;
    }
    const std::vector<Component1Dim*> prototypes = context_.KindPrototypes(CreatedClass(id));
    if (prototypes.empty()) {
        NotImplemented();
        return;
    }
    if (Data()) Data()->EnsureEnvelope();
    if (const std::string refusal = CreationRefusal(*spectrum_, prototypes); !refusal.empty()) {
        ui_.Message(refusal, "Press OK to continue", Icon::Error, true);
        return;
    }
    KindChoice choice;
    choice.Subtype = answers.Text();
    if (!answers.Ok()) return;
    // An unknown kind stops a batch before its terms are read: the next
    // fields may well belong to another line.
    const std::vector<std::string> subtypes = Subtypes(prototypes);
    if (std::find(subtypes.begin(), subtypes.end(), choice.Subtype) == subtypes.end()) {
        std::string known;
        for (const std::string& k : subtypes) known += (known.empty() ? "" : ", ") + k;
        const std::string why = "No kind '" + choice.Subtype + "'; the kinds are " + known;
        if (answers.FromBatch())
            GetBatch().AbortWith(kAbortComponent, why);
        else
            Refuse(why);
        return;
    }
    choice.Terms = static_cast<std::uint32_t>(answers.Int());
    choice.Option = answers.Int();
    if (!answers.Ok()) return;
    const Result<Component1Dim*> made = CreateKind(*spectrum_, prototypes, choice);
    if (!made) return Refuse(made.error());
    // The terms and option as the new component holds them, in the form
    // every recording has had.
    const Component1Dim& fresh = **made;
    GetBatch().Record(this, id,
                   {choice.Subtype, FormatHex(fresh.Terms), FormatHex(static_cast<std::uint32_t>(fresh.Option))});
    RefreshView();
}

// The dialog applies nothing itself: each Insert, Delete and Adjust runs as
// a command of its own, with its own line.
bool SpectrumFrameModel::AskConfigureXSource(int id, Fields&) {
    auto* set = dynamic_cast<XSatellites*>(Current1D());
    if (!set) return true;  // refused by the command
    XSourceConfig dialog(*set, ui_,
                         {[this, id](Fields answers) { RunCommand(id, std::move(answers)); },
                          [this] { HandleCommand(kIdAdjust); }});
    ui_.ConfigureXSource(dialog);
    RefreshView();
    return false;
}

void SpectrumFrameModel::ApplyConfigureXSource(int id, Answers& answers) {
    Component1Dim* c = Current1D();
    if (!c) return;
    auto* set = dynamic_cast<XSatellites*>(c);
    if (!set) return Refuse("Current component is no X source");
    const std::string word = answers.Text();
    int position = 0;
    std::string name;
    if (word == "Insert" || word == "Delete") position = answers.Int();
    if (word == "Insert") name = answers.Text();
    if (!answers.Ok()) return;
    if (!XSourceConfig::Apply(*set, word, position, name)) return;
    Record(id, answers);
    RefreshView();
}

// ------------------------------------------------------ model-file checks

std::string CheckNewComponent(ModelShape& shape, int, Answers& fields) {
    const int n = fields.Int();
    if (!fields.Ok()) return "a window number is missing";
    shape.Add(n);
    shape.Select(n);
    return {};
}

std::string CheckRoot(ModelShape& shape, int, Answers&) {
    shape.Select(0);
    return {};
}

std::string CheckSelectComponent(ModelShape& shape, int, Answers& fields) {
    const int n = fields.Int();
    if (!fields.Ok() || !shape.Has(n)) return "there is no window " + fields.Taken().back();
    shape.Select(n);
    return {};
}

std::string CheckCreate(ModelShape& shape, int id, Answers& fields) {
    const SpectrumFrameModel& frame = shape.Frame();
    if (!frame.IsOneDim()) return "component kinds need a one-dimensional spectrum";
    if (shape.Current() == 0) return "it creates a component in the root window";
    const std::vector<Component1Dim*> prototypes = frame.Context().KindPrototypes(CreatedClass(id));
    const std::vector<std::string> names = Subtypes(prototypes);
    const std::string subtype = fields.Text();
    for (std::size_t k = 0; k < names.size(); ++k) {
        if (names[k] != subtype) continue;
        const int terms = fields.Int();
        // The multilines' parameters follow their lines, not their terms.
        int count = -1;
        if (fields.Ok() && id != kIdMultiLine) {
            std::unique_ptr<ComponentBase> probe = prototypes[k]->Clone();
            probe->As1Dim()->Terms = static_cast<std::uint32_t>(terms);
            count = probe->CountTerms();
        }
        shape.SetCount(shape.Current(), count);
        return {};
    }
    return "there is no kind '" + subtype + "'";
}

std::string CheckAttach(ModelShape& shape, int, Answers& fields) {
    const int n = fields.Int();
    if (!fields.Ok() || !shape.Has(n)) return "there is no window to attach";
    return {};
}

std::string CheckLink(ModelShape& shape, int, Answers& fields) {
    const int slave = fields.Int();
    if (!fields.Ok() || !shape.HasParameter(shape.Current(), slave))
        return "window " + std::to_string(shape.Current()) + " has no such parameter";
    const std::string mark = fields.Text();
    if (mark.empty() || mark[0] == '@') return {};
    // A link to another dataset or spectrum is checked when it runs.
    if (shape.Frame().Context().Settings().EvaluationMode >= 2) return {};
    const int window = fields.Int();
    const int index = fields.Int();
    if (!fields.Ok() || !shape.Has(window)) return "there is no master window";
    if (!shape.HasParameter(window, index)) return "window " + std::to_string(window) + " has no such parameter";
    return {};
}

std::string CheckConfigureXSource(ModelShape& shape, int, Answers&) {
    shape.SetCount(shape.Current(), -1);
    return {};
}

}  // namespace kiv
