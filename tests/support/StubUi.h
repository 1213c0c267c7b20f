#pragma once
// The base of the tests' stand-in user interfaces: every box is acknowledged
// with OK, every question is cancelled (no text, no choice, no file) and the
// pages swallow their text, so a stand-in overrides only what its tests use.
#include <optional>
#include <string>
#include <vector>

#include "ui/Ui.h"

namespace kiv::test {

class StubUi : public Ui {
public:
    Answer Message(const std::string&, const std::string&, Icon, bool) override { return Answer::Ok; }
    std::optional<std::string> TextEntry(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    int SingleChoice(const std::string&, const std::string&, const std::vector<std::string>&, int) override {
        return -1;
    }
    std::optional<std::string> FileChoice(const std::string&, const std::string&, const std::string&,
                                          const std::string&, const std::string&, bool) override {
        return std::nullopt;
    }
    void AppendLog(const std::string&) override {}
    void AppendPrint(const std::string&) override {}
};

}  // namespace kiv::test
