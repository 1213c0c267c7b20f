#pragma once
// The commands of one kind of frame as a table. Per command id: the function
// that asks a person for the answers (nullptr: it asks nothing), the one
// that carries the command out from answers wherever they come from (a batch
// line, a dialog, the mouse, the window's tables) and records what it read,
// and the check of its line in a model file before that file runs. Menu
// events, batch lines and RunCommand all go through the table; the command
// units of each area add their rows to it (the spectrum windows), or the
// frame lists them itself (the main window).
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "batch/Answers.h"
#include "batch/BatchProcessor.h"
#include "commands/model/ModelFileCheck.h"

namespace kiv {

// ask and apply are free functions of a unit taking the frame first, or
// member functions of the frame.
template <class Frame>
struct CommandRow {
    using Fields = std::vector<std::string>;
    int id;
    // False: cancelled, nothing happens and nothing is recorded.
    std::function<bool(Frame& frame, int id, Fields& answers)> ask;
    std::function<void(Frame& frame, int id, Answers& answers)> apply;
    ModelCheck check = nullptr;
};

template <class Frame>
class CommandTable {
public:
    void Add(std::initializer_list<CommandRow<Frame>> rows) { rows_.insert(rows_.end(), rows); }

    const CommandRow<Frame>* Find(int id) const {
        for (const CommandRow<Frame>& row : rows_)
            if (row.id == id) return &row;
        return nullptr;
    }

    // A menu event: carried out from the line of the running batch, or
    // asked and then run on the answers.
    void Handle(Frame& frame, BatchProcessor& batch, const CommandRow<Frame>& row) const {
        if (batch.Executing()) {
            Answers answers(batch);
            row.apply(frame, row.id, answers);
            return;
        }
        std::vector<std::string> fields;
        if (row.ask && !row.ask(frame, row.id, fields)) return;  // cancelled
        Run(frame, batch, row, std::move(fields));
    }

    // Carries the command out on the given answers. Answers for several
    // lines at once (the adjusting dialog's, one Adjust line per parameter)
    // are applied one line's worth after the other, as their recorded lines
    // replay; a command that refuses (reads nothing more) drops the rest.
    void Run(Frame& frame, BatchProcessor& batch, const CommandRow<Frame>& row, std::vector<std::string> fields) const {
        const std::size_t total = fields.size();
        Answers answers(batch, std::move(fields));
        std::size_t taken = 0;
        do {
            taken = answers.Taken().size();
            answers.StartCommand();
            row.apply(frame, row.id, answers);
        } while (answers.Ok() && answers.Taken().size() > taken && answers.Taken().size() < total);
    }

private:
    std::vector<CommandRow<Frame>> rows_;
};

}  // namespace kiv
