#pragma once
// A spectrum window's commands under test: the suite works in a folder of
// its own (kiv.log, result files), the process's batch processor talks to
// a FakeUi, and lines run as a batch file with a frame as the target.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "FakeUi.h"
#include "batch/BatchProcessor.h"
#include "commands/SpectrumFrameModel.h"
#include "settings/EvaluationSettings.h"

namespace kiv::test {

// A file's bytes as they are.
inline std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class FrameFixture : public ::testing::Test {
protected:
    // Called from a suite's SetUpTestSuite with a name of its own.
    static void EnterFolder(const std::string& name) {
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
    }

    void SetUp() override {
        ResetSettings();
        Batch().SetUi(&ui);
    }

    // The one frame a file under tests/data makes (nullptr when none).
    std::unique_ptr<SpectrumFrameModel> Open(const std::string& file = "columns/C1s_sample.csv") {
        auto frames = OpenSpectrumFrames(DefaultContext(), std::string(KIV_TEST_DATA) + "/" + file, ui, nullptr);
        if (frames.empty()) return nullptr;
        return std::move(frames.front());
    }

    // Executes lines as a batch file with f as the target.
    void Run(SpectrumFrameModel& f, std::vector<std::string> lines) {
        Batch().SetTarget(&f);
        ASSERT_TRUE(Batch().PushInput("test.lrn", std::move(lines)));
        for (int guard = 0; Batch().Executing() && guard < 10000; ++guard) Batch().Step();
    }

    std::string LastLogLine() const {
        std::string log = ui.log;
        if (!log.empty() && log.back() == '\n') log.pop_back();
        return log.substr(log.rfind('\n') + 1);
    }

    FakeUi ui;
};

}  // namespace kiv::test
