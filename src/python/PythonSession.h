#pragma once
// One session of the program for a Python caller: its own batch processor,
// frames and messages, so that several sessions live side by side in one
// interpreter. Lines run as kiv-batch runs them (recorded to the Log page
// and kiv.log as usual); what went wrong comes back as the program's own
// messages instead of an exit status.
#include <sstream>
#include <string>
#include <vector>

#include "app/HeadlessUi.h"
#include "app/Session.h"
#include "batch/BatchProcessor.h"
#include "commands/CommandContext.h"

namespace kiv {
class SpectrumFrameModel;
}

namespace kivpy {

class PythonSession {
public:
    PythonSession();
    ~PythonSession();
    PythonSession(const PythonSession&) = delete;
    PythonSession& operator=(const PythonSession&) = delete;

    // Each answers the messages of the errors, refusals and batch problems
    // that arose while it ran: empty when it ran cleanly.
    std::vector<std::string> Run(const std::string& line);
    std::vector<std::string> RunFile(const std::string& path);
    // Opens a spectrum file through the main frame's Load... line.
    std::vector<std::string> Load(const std::string& path);
    // Makes the open spectrum window N (from 1) or of that title the target,
    // through the main frame's Select... line.
    std::vector<std::string> Select(const std::string& which);

    // The spectrum window the next line goes to: the target when it is one,
    // else the one chosen or opened last; nullptr when none is open.
    kiv::SpectrumFrameModel* SpectrumFrame();
    // The open spectrum windows' titles, in the order Select counts them.
    std::vector<std::string> Titles();

    // Message boxes shown so far, one line each ("caption: text").
    std::string Messages() const { return messages_.str(); }
    std::string Page(const std::string& label) const { return ui_.PageText(label); }

private:
    std::vector<std::string> RunPushed(size_t errorsBefore, size_t problemsBefore);

    std::ostringstream messages_;
    kiv::HeadlessUi ui_;
    kiv::BatchProcessor batch_;
    kiv::CommandContext context_;
    kiv::Session session_;
    bool inFile_ = false;
};

}  // namespace kivpy
