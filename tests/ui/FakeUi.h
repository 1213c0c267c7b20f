/*
 * Lets code that asks the user questions run unattended. A test fills the answer queues first;
 * each dialog method then records its prompt and takes the front entry of its queue, or returns a
 * fixed fallback if that is empty. Text and file prompts share one queue, so entries must be
 * queued in the order the code asks.
 */
#pragma once
// A scripted Ui for tests: remembers every box and answers from queues.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "ui/Ui.h"

namespace kiv::test {

struct ShownMessage {
    std::string caption, text;
    Icon icon;
    bool withCancel;
};

class FakeUi : public Ui {
public:
    Answer Message(const std::string& caption, const std::string& text, Icon icon,
                   bool withCancel) override {
        messages.push_back({caption, text, icon, withCancel});
        if (answers.empty()) return Answer::Ok;
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<std::string> TextEntry(const std::string& message, const std::string& caption,
                                         const std::string& defaultValue) override {
        prompts.push_back(caption + ":" + message);
        if (texts.empty()) return std::nullopt;
        auto t = texts.front();
        texts.pop_front();
        return t;
    }
    int SingleChoice(const std::string& message, const std::string& caption,
                     const std::vector<std::string>& choices, int initial) override {
        prompts.push_back(caption + ":" + message);
        lastInitial = initial;
        // The scripted index is returned as queued, without checking it against choices.
        if (choicesToMake.empty()) return -1;
        int c = choicesToMake.front();
        choicesToMake.pop_front();
        return c;
    }
    std::optional<std::string> FileChoice(const std::string& message, const std::string&,
                                          const std::string&, const std::string&,
                                          const std::string& filter, bool) override {
        // Unlike the other prompts, this entry starts with the message and leaves out the caption.
        prompts.push_back(message + ":" + filter);
        if (texts.empty()) return std::nullopt;
        auto t = texts.front();
        texts.pop_front();
        return t;
    }
    void AppendLog(const std::string& text) override { log += text; }
    void AppendPrint(const std::string& text) override { print += text; }
    void SetStatus(CommandFrame*, int field, const std::string& text) override {
        // Field 1 with "Ready" is stored as "1:Ready"; the frame is dropped, so updates for
        // different frames mix here.
        statuses.push_back(std::to_string(field) + ":" + text);
    }

    std::vector<ShownMessage> messages;
    std::deque<Answer> answers;
    // Queue a nullopt to script one unanswered prompt while later ones still get text.
    std::deque<std::optional<std::string>> texts;
    std::deque<int> choicesToMake;
    std::vector<std::string> prompts;
    std::vector<std::string> statuses;
    std::string log, print;
    int lastInitial = -2;
};

}  // namespace kiv::test
