#pragma once
// The answers of one command, wherever they come from: the fields of the
// batch line being executed, or the fields a dialog or a mouse action made.
// A command reads them in one apply function and records what it took, so
// a replay reads exactly what the first run applied.
#include <cstddef>
#include <string>
#include <vector>

#include "batch/BatchProcessor.h"

namespace kiv {

class Answers {
public:
    // Reads the batch fields of the line being executed.
    explicit Answers(BatchProcessor& batch) : batch_(&batch), fromBatch_(true) {}
    // Reads the given fields (a dialog's or the mouse's answers); a bad
    // number aborts a running batch as one in a batch line would.
    Answers(BatchProcessor& batch, std::vector<std::string> given)
        : batch_(&batch), given_(std::move(given)), fromBatch_(false) {}
    // Reads the given fields for a check alone (a model file before it
    // runs): a bad number only makes Ok() false.
    explicit Answers(std::vector<std::string> given) : given_(std::move(given)), fromBatch_(false) {}

    // The next field; empty once the answers are used up.
    std::string Text();
    // Numbers as the batch readers take them; a bad one aborts a running
    // batch and makes Ok() false.
    double Real();
    int Int();
    // The rest of a batch line as one text (file names, remarks); the next
    // field for given answers.
    std::string Rest();

    bool Ok() const { return ok_; }
    bool FromBatch() const { return fromBatch_; }
    // The fields read so far, as read.
    const std::vector<std::string>& Taken() const { return taken_; }
    // Answers that hold several commands' worth (one Adjust line per
    // parameter): each command starts here and records its own part.
    void StartCommand() { start_ = taken_.size(); }
    std::vector<std::string> CommandTaken() const {
        return std::vector<std::string>(taken_.begin() + static_cast<std::ptrdiff_t>(start_), taken_.end());
    }

private:
    BatchProcessor* batch_ = nullptr;
    std::vector<std::string> given_;
    std::size_t next_ = 0;
    bool fromBatch_;
    bool ok_ = true;
    std::vector<std::string> taken_;
    std::size_t start_ = 0;
};

}  // namespace kiv
