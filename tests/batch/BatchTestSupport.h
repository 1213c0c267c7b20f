#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "batch/BatchProcessor.h"
#include "menus/CommandFrame.h"
#include "menus/CommandIds.h"
#include "menus/MenuTables.h"

namespace kiv::test {

// A frame over one of the menu tables that handles the ids given to it and
// passes the Batch menu to the processor.
class FakeFrame : public CommandFrame {
public:
    FakeFrame(BatchProcessor& batch, const MenuBar& bar, CommandFrame* parent = nullptr)
        : batch_(batch), bar_(bar), parent_(parent) {}
    const MenuBar& Menus() const override { return bar_; }
    CommandFrame* Parent() const override { return parent_; }
    bool HandleCommand(int id) override {
        if (batch_.HandleMenuCommand(*this, id)) return true;
        auto it = handlers.find(id);
        if (it == handlers.end()) return false;
        handled.push_back(id);
        it->second();
        return true;
    }
    std::map<int, std::function<void()>> handlers;
    std::vector<int> handled;

private:
    BatchProcessor& batch_;
    const MenuBar& bar_;
    CommandFrame* parent_;
};

class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "kivtestXXXXXX").string();
        path_ = mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

inline void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs steps until the batch ends (with a generous bound, so a bug fails
// the test instead of hanging it).
inline int RunToEnd(BatchProcessor& batch) {
    int steps = 0;
    while (batch.Executing() && steps < 100000) {
        batch.Step();
        ++steps;
    }
    return steps;
}

}  // namespace kiv::test
