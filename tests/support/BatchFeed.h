#pragma once
// Test support: a Ui that remembers what it was asked and shown, and a way to
// hand batch fields to code under test as a running batch file would.
#include <string>
#include <vector>

#include "batch/BatchProcessor.h"
#include "menus/CommandFrame.h"
#include "ui/TermsDialog.h"
#include "StubUi.h"

namespace kiv::test {

class RecordingUi : public StubUi {
public:
    Answer Message(const std::string& caption, const std::string& text, Icon, bool) override {
        messages.push_back(caption);
        return messageAnswer;
    }
    std::optional<std::string> TextEntry(const std::string&, const std::string&,
                                         const std::string& def) override {
        return def;
    }
    int SingleChoice(const std::string& message, const std::string& caption,
                     const std::vector<std::string>& choices, int) override {
        choiceCaptions.push_back(caption);
        lastChoices = choices;
        return choiceAnswer;
    }
    void AppendLog(const std::string& text) override { log.push_back(text); }
    void AppendPrint(const std::string& text) override { print.push_back(text); }
    bool ChooseTerms(TermsDialogSpec& dialog) override {
        shownTerms.push_back(dialog);
        if (editTerms) editTerms(dialog);
        return termsAnswer;
    }

    std::vector<std::string> messages, choiceCaptions, lastChoices, log, print;
    std::vector<TermsDialogSpec> shownTerms;
    Answer messageAnswer = Answer::Ok;
    int choiceAnswer = 0;
    bool termsAnswer = true;
    void (*editTerms)(TermsDialogSpec&) = nullptr;
};

class NullFrame : public CommandFrame {
public:
    const MenuBar& Menus() const override { return bar; }
    bool HandleCommand(int) override { return false; }
    MenuBar bar;
};

// Puts `line` up as the running batch input, so the field readers return its
// fields. Stop() ends the batch again. Held in memory: test programs run in
// parallel and must not read each other's files.
class BatchFeed {
public:
    explicit BatchFeed(const std::string& line, Ui* ui = nullptr) {
        Batch().SetUi(ui);
        Batch().PushInput("feed", {line});
    }
    ~BatchFeed() { Stop(); }
    void Stop() {
        while (Batch().Level() > 0) Batch().Abort(kAbortStopped);
    }
};

}  // namespace kiv::test
