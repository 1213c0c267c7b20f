/*
 * Stands in for the user in command tests: a dialog call is answered at once from a queue, and
 * what was shown or asked is kept for the test to inspect. A test fills the queues before it runs
 * a command, in the order in which the dialogs will appear, because an answer is used up when it
 * is given. Log and print text pile up in two strings until the test clears them.
 */
#pragma once
// A Ui without a display that remembers what it was asked and answers from
// queues the test fills.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../support/StubUi.h"

namespace kiv::test {

struct Shown {
    std::string caption, text;
};

class TestUi : public StubUi {
public:
    Answer Message(const std::string& caption, const std::string& text, Icon, bool) override {
        messages.push_back({caption, text});
        // With no answer queued the message is confirmed, so a test queues one only where another
        // button matters.
        if (answers.empty()) return Answer::Ok;
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<std::string> TextEntry(const std::string& message, const std::string& caption,
                                         const std::string& def) override {
        asked.push_back(caption + ":" + message + ":" + def);
        // A queued nullopt and an empty queue both act as a cancelled dialog; a queued empty
        // string is an entry without text.
        if (texts.empty()) return std::nullopt;
        auto t = texts.front();
        texts.pop_front();
        return t;
    }
    int SingleChoice(const std::string& message, const std::string& caption,
                     const std::vector<std::string>& list, int initial) override {
        asked.push_back(caption + ":" + message);
        lastChoices = list;
        lastInitial = initial;
        // -1 stands for no selection, the result when no choice is queued.
        if (choices.empty()) return -1;
        int c = choices.front();
        choices.pop_front();
        return c;
    }
    std::optional<std::string> FileChoice(const std::string&, const std::string&, const std::string&,
                                          const std::string&, const std::string&, bool) override {
        // Unlike the two dialogs above, a file question leaves no entry in asked.
        if (files.empty()) return std::nullopt;
        std::string f = files.front();
        files.pop_front();
        return f;
    }
    void AppendLog(const std::string& text) override { log += text; }
    void AppendPrint(const std::string& text) override { print += text; }
    void Redraw(CommandFrame*) override { ++redraws; }
    int AdjustParameters(ParameterSet& set, AdjustHost* host, const std::string& title) override {
        adjustTitles.push_back(title);
        // The hook receives the live set and host, so a test can change parameters as a user would
        // and pick the return code itself.
        if (adjust) return adjust(set, host, title);
        return 5101;
    }
    bool Interactive() const override { return interactive; }
    int ConfigureXSource(XSourceConfig& dialog) override {
        if (configure) configure(dialog);
        return 5100;
    }

    bool interactive = true;
    std::vector<Shown> messages;
    std::deque<Answer> answers;
    std::deque<std::optional<std::string>> texts;
    std::deque<int> choices;
    std::deque<std::string> files;
    std::vector<std::string> asked;
    std::vector<std::string> lastChoices;
    // Starts at -2 so that a test can tell "never asked" from an initial index of -1.
    int lastInitial = -2;
    std::vector<std::string> adjustTitles;
    std::function<int(ParameterSet&, AdjustHost*, const std::string&)> adjust;
    std::function<void(XSourceConfig&)> configure;  // presses the X source dialog's buttons
    std::string log, print;
    int redraws = 0;
};

}  // namespace kiv::test
