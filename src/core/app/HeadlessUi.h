#pragma once
// The Ui of a run without a display: messages and questions go to the error
// stream (a question is answered OK, as a user's OK would), the Log and Print
// pages to the output stream. Error boxes and dialogs that would need a
// person are counted, so the runner can tell a clean run from a bad one.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "ui/Ui.h"

namespace kiv {

class HeadlessUi : public Ui {
public:
    HeadlessUi(std::ostream& out, std::ostream& err);

    Answer Message(const std::string& caption, const std::string& text, Icon icon,
                   bool withCancel) override;
    std::optional<std::string> TextEntry(const std::string& message, const std::string& caption,
                                         const std::string& defaultValue) override;
    int SingleChoice(const std::string& message, const std::string& caption,
                     const std::vector<std::string>& choices, int initial) override;
    std::optional<std::string> FileChoice(const std::string& message, const std::string& directory,
                                          const std::string& defaultName,
                                          const std::string& extension, const std::string& filter,
                                          bool save) override;
    void AppendLog(const std::string& text) override;
    void AppendPrint(const std::string& text) override;
    std::string PageText(const std::string& label) const override;

    // Error boxes shown (refusals, failures) and dialogs nobody could answer,
    // each followed by the place it came from when a locator is set.
    const std::vector<std::string>& Errors() const { return errors_; }
    // Where the run is ("file 'x', line #3"), added to every counted error.
    std::function<std::string()> locator;

    // Whether a box is an error rather than information: the error icon, a
    // refused link or parameter answer, a command that is not implemented.
    static bool IsError(const std::string& caption, Icon icon);

private:
    void Unanswered(const std::string& what);
    void Count(const std::string& error);

    std::ostream& out_;
    std::ostream& err_;
    std::string log_;
    std::string print_;
    std::vector<std::string> errors_;
};

}  // namespace kiv
