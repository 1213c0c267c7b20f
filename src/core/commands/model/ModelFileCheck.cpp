#include "commands/model/ModelFileCheck.h"

#include <map>
#include <string_view>

#include "batch/Fields.h"
#include "commands/SpectrumFrameModel.h"
#include "commands/model/ComponentCommands.h"
#include "components/Component1Dim.h"
#include "components/KindCreation.h"
#include "menus/CommandIds.h"
#include "menus/MenuTables.h"
#include "settings/EvaluationSettings.h"

namespace kiv {

namespace {

// A line's fields as the batch readers split them (quoted fields whole).
std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    while (at <= line.size()) {
        std::string field;
        std::size_t used = 0;
        if (at < line.size() && line[at] == '"' && UnescapeField(std::string_view(line).substr(at), field, used)) {
            at += used;
        } else {
            const std::size_t bar = line.find('|', at);
            used = (bar == std::string::npos ? line.size() : bar) - at;
            field = line.substr(at, used);
            at += used;
        }
        fields.push_back(field);
        if (at >= line.size()) break;
        ++at;  // the '|'
    }
    return fields;
}

// The command a line names in frame or its parents, and where its answers start.
int Resolve(CommandFrame& frame, const std::vector<std::string>& fields, std::size_t& answers) {
    for (CommandFrame* w = &frame; w; w = w->Parent()) {
        std::size_t next = 0;
        const int id = CommandOfPath(w->Menus(), [&] { return next < fields.size() ? fields[next++] : std::string(); });
        if (id >= 0) {
            answers = next;
            return id;
        }
    }
    return -1;
}

std::string FieldAt(const std::vector<std::string>& fields, std::size_t k) {
    return k < fields.size() ? fields[k] : std::string();
}

int IntField(const std::vector<std::string>& fields, std::size_t k, bool& ok) {
    int value = 0;
    std::string rest;
    if (k >= fields.size() || !ParseIntField(fields[k], value, rest)) ok = false;
    return value;
}

// The windows of the model as the lines change it: window number -> the
// number of parameters (-1: not known before the kind computes it).
class ModelWalk {
public:
    explicit ModelWalk(SpectrumFrameModel& frame) : frame_(frame) {
        for (const auto& c : frame.Spectrum().CurrentComponents())
            if (c) windows_[c->WindowNumber] = c->Count();
        current_ = frame.Current().WindowNumber;
    }

    // Why the command cannot run at this point; empty when it can.
    std::string Step(int id, const std::vector<std::string>& f, std::size_t a) {
        bool ok = true;
        switch (id) {
            case kIdNewComponent: {
                const int n = IntField(f, a, ok);
                if (!ok) return "a window number is missing";
                windows_.try_emplace(n, 0);
                current_ = n;
                return {};
            }
            case kIdRoot: current_ = 0; return {};
            case kIdSelectComponent: {
                const int n = IntField(f, a, ok);
                if (!ok || !windows_.count(n)) return "there is no window " + FieldAt(f, a);
                current_ = n;
                return {};
            }
            case kIdBackground:
            case kIdPeak:
            case kIdMultiLine:
            case kIdTail: return Create(id, f, a);
            case kIdLinkMultiLine:
            case kIdLinkTail: {
                const int n = IntField(f, a, ok);
                if (!ok || !windows_.count(n)) return "there is no window to attach";
                return {};
            }
            case kIdLinkParameter: return Link(f, a);
            case kIdAdjust: {
                const int k = IntField(f, a, ok);
                if (!ok || !HasParameter(current_, k)) return "window " + std::to_string(current_) + " has no parameter #" + FieldAt(f, a);
                return {};
            }
            case kIdConfigureXSource: windows_[current_] = -1; return {};
            default: return {};
        }
    }

private:
    bool HasParameter(int window, int k) const {
        const auto it = windows_.find(window);
        if (it == windows_.end() || k < 0) return false;
        return it->second < 0 || k < it->second;
    }

    std::string Create(int id, const std::vector<std::string>& f, std::size_t a) {
        if (!frame_.IsOneDim()) return "component kinds need a one-dimensional spectrum";
        if (current_ == 0) return "it creates a component in the root window";
        const std::vector<Component1Dim*> prototypes = frame_.Context().KindPrototypes(CreatedClass(id));
        const std::vector<std::string> names = Subtypes(prototypes);
        const std::string subtype = FieldAt(f, a);
        for (std::size_t k = 0; k < names.size(); ++k) {
            if (names[k] != subtype) continue;
            bool ok = true;
            const int terms = IntField(f, a + 1, ok);
            // The multilines' parameters follow their lines, not their terms.
            int count = -1;
            if (ok && id != kIdMultiLine) {
                std::unique_ptr<ComponentBase> probe = prototypes[k]->Clone();
                probe->As1Dim()->Terms = static_cast<std::uint32_t>(terms);
                count = probe->CountTerms();
            }
            windows_[current_] = count;
            return {};
        }
        return "there is no kind '" + subtype + "'";
    }

    std::string Link(const std::vector<std::string>& f, std::size_t a) {
        bool ok = true;
        const int slave = IntField(f, a, ok);
        if (!ok || !HasParameter(current_, slave)) return "window " + std::to_string(current_) + " has no such parameter";
        const std::string mark = FieldAt(f, a + 1);
        if (mark.empty() || mark[0] == '@') return {};
        std::size_t k = a + 2;
        // A link to another dataset or spectrum is checked when it runs.
        if (frame_.Context().Settings().EvaluationMode >= 2) return {};
        const int window = IntField(f, k, ok);
        const int index = IntField(f, k + 1, ok);
        if (!ok || !windows_.count(window)) return "there is no master window";
        if (!HasParameter(window, index)) return "window " + std::to_string(window) + " has no such parameter";
        return {};
    }

    SpectrumFrameModel& frame_;
    std::map<int, int> windows_;
    int current_ = 0;
};

}  // namespace

bool IsModelFile(const std::vector<std::string>& lines) {
    bool remark = false;
    for (const std::string& line : lines) {
        if (line.find("|Model prepared by ") != std::string::npos || line.find("|File prepared by ") != std::string::npos)
            remark = true;
        if (!remark && !line.empty() && line[0] != '#') return false;  // the remark comes first
    }
    if (!remark) return false;
    // A recording made with Batch|New has the same remark; one that loads
    // its spectrum brings its own window and is no model of another's.
    const std::string loads[] = {MenuPath(MainFrameMenuBar(), kIdSpectrumLoad) + "|",
                                 MenuPath(Spectrum1DimMenuBar(), kIdSpectrumLoad) + "|"};
    for (const std::string& line : lines)
        for (const std::string& load : loads)
            if (line.rfind(load, 0) == 0) return false;
    return true;
}

std::string ModelFileMismatch(CommandFrame& target, const std::vector<std::string>& lines) {
    auto* frame = dynamic_cast<SpectrumFrameModel*>(&target);
    if (!frame) return "it needs a spectrum window";
    ModelWalk walk(*frame);
    int number = 0;
    for (const std::string& line : lines) {
        ++number;
        if (line.empty() || line[0] == '#' || line[0] == '/' || line[0] == ';') continue;
        const std::vector<std::string> fields = SplitFields(line);
        std::size_t answers = 0;
        const int id = Resolve(target, fields, answers);
        std::string why = id < 0 ? "it is no command of this window" : walk.Step(id, fields, answers);
        if (!why.empty()) return "line #" + std::to_string(number) + " '" + line + "': " + why;
    }
    return {};
}

}  // namespace kiv
