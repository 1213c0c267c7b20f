/*
 * Recognises the lines of a saved model and, as a separate step, checks that they fit a frame
 * without running them. ModelFileMismatch starts a ModelShape from the frame's present windows,
 * then splits each line, resolves its command and passes the remaining fields to the frame's
 * CheckModelLine. The same shape goes through the whole file, so lines must be checked in file
 * order: a later line may name a window that an earlier one adds. The first line that fails ends
 * the check.
 */
#include "commands/model/ModelFileCheck.h"

#include <string_view>

#include "batch/Answers.h"
#include "batch/Fields.h"
#include "commands/SpectrumFrameModel.h"
#include "components/ComponentBase.h"
#include "menus/CommandIds.h"
#include "menus/MenuTables.h"

namespace kiv {

namespace {

// A line's fields as the batch readers split them (quoted fields whole).
std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    // The bound is inclusive so that a bar at the end still yields an empty last field: 'a|b|'
    // gives 'a', 'b' and ''.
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
        // The lookup draws fields one by one, so next ends as the index of the first answer. It
        // restarts at 0 for each parent, whose menus are matched from the start of the line.
        const int id = CommandOfPath(w->Menus(), [&] { return next < fields.size() ? fields[next++] : std::string(); });
        if (id >= 0) {
            answers = next;
            return id;
        }
    }
    return -1;
}

}  // namespace

ModelShape::ModelShape(SpectrumFrameModel& frame) : frame_(frame) {
    for (const auto& c : frame.Spectrum().CurrentComponents())
        if (c) windows_[c->WindowNumber] = c->Count();
    current_ = frame.Current().WindowNumber;
}

bool ModelShape::HasParameter(int window, int index) const {
    const auto it = windows_.find(window);
    if (it == windows_.end() || index < 0) return false;
    // A negative count accepts an index of 0 or more, as the real number is not known yet; a count
    // of 3 accepts 0 to 2.
    return it->second < 0 || index < it->second;
}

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
    ModelShape shape(*frame);
    int number = 0;
    for (const std::string& line : lines) {
        // Skipped lines are counted too, so the number in the message is the line's place in the
        // file.
        ++number;
        if (line.empty() || line[0] == '#' || line[0] == '/' || line[0] == ';') continue;
        std::vector<std::string> fields = SplitFields(line);
        std::size_t answers = 0;
        const int id = Resolve(target, fields, answers);
        std::string why = "it is no command of this window";
        if (id >= 0) {
            fields.erase(fields.begin(), fields.begin() + static_cast<std::ptrdiff_t>(answers));
            Answers given(std::move(fields));
            why = frame->CheckModelLine(id, shape, given);
        }
        if (!why.empty()) return "line #" + std::to_string(number) + " '" + line + "': " + why;
    }
    return {};
}

}  // namespace kiv
