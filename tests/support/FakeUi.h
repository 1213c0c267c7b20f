/*
 * Lets a test play the user: each call is recorded in a public member, then answered from the
 * front of the matching queue or by a hook. Queues are filled before the code under test runs, in
 * the order in which it will ask. Records are only added to or overwritten, never cleared, so they
 * cover the life of the object.
 */
#pragma once
// The tests' scripted Ui: remembers every box, question and page text, and
// answers from queues the test fills (an empty queue: OK for a box, Cancel
// for a question). Hooks stand in for the program's own dialogs.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/Ui.h"

namespace kiv {
// Used only by reference here, so the declaration is enough.
class XSourceConfig;
}

namespace kiv::test {

struct ShownMessage {
    std::string caption, text;
    Icon icon = Icon::None;
    bool withCancel = false;
};

class FakeUi : public Ui {
public:
    Answer Message(const std::string& caption, const std::string& text, Icon icon, bool withCancel) override {
        messages.push_back({caption, text, icon, withCancel});
        return Next(answers, Answer::Ok);
    }
    std::optional<std::string> TextEntry(const std::string& message, const std::string& caption,
                                         const std::string&) override {
        prompts.push_back(caption + ":" + message);
        // An empty optional in the queue cancels just this question and leaves the later answers
        // for the next ones.
        return Next(texts, std::optional<std::string>());
    }
    int SingleChoice(const std::string& message, const std::string& caption, const std::vector<std::string>& list,
                     int initial) override {
        prompts.push_back(caption + ":" + message);
        lastChoices = list;
        lastInitial = initial;
        // -1 stands for Cancel; other answers are passed on without a check against the list.
        return Next(choices, -1);
    }
    std::optional<std::string> FileChoice(const std::string& message, const std::string&, const std::string&,
                                          const std::string&, const std::string& filter, bool) override {
        prompts.push_back(message + ":" + filter);
        return Next(files, std::optional<std::string>());
    }
    // Texts are joined as they come, with no line break added.
    void AppendLog(const std::string& text) override { log += text; }
    void AppendPrint(const std::string& text) override { print += text; }
    void SetStatus(CommandFrame*, int field, const std::string& text) override {
        statuses.push_back(std::to_string(field) + ":" + text);
    }
    void Redraw(CommandFrame*) override { ++redraws; }
    int AdjustParameters(ParameterSet& set, AdjustHost* host, const std::string& title) override {
        adjustTitles.push_back(title);
        // Without a hook the dialog counts as cancelled, whereas ConfigureXSource reports OK with
        // or without one.
        return adjust ? adjust(set, host, title) : DialogCancel;
    }
    int ConfigureXSource(XSourceConfig& dialog) override {
        if (configure) configure(dialog);
        return DialogOk;
    }
    bool Interactive() const override { return interactive; }

    std::vector<ShownMessage> messages;
    std::deque<Answer> answers;
    std::deque<std::optional<std::string>> texts;
    std::deque<int> choices;
    std::deque<std::optional<std::string>> files;
    // Every question asked: "caption:message" (a file dialog "message:filter").
    std::vector<std::string> prompts;
    std::vector<std::string> lastChoices;
    // The preselected entry of the latest SingleChoice; -2 until one has been asked.
    int lastInitial = -2;
    std::vector<std::string> statuses;  // "field:text"
    std::string log, print;
    int redraws = 0;
    std::vector<std::string> adjustTitles;
    std::function<int(ParameterSet&, AdjustHost*, const std::string&)> adjust;  // the adjusting dialog
    std::function<void(XSourceConfig&)> configure;  // presses the X source dialog's buttons
    bool interactive = true;

private:
    // Copies the front before removing it, since pop_front destroys the element.
    template <class T, class U>
    static T Next(std::deque<U>& queue, T none) {
        if (queue.empty()) return none;
        T next = queue.front();
        queue.pop_front();
        return next;
    }
};

}  // namespace kiv::test
