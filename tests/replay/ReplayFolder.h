#pragma once
// One folder per test process, the working directory of its tests: the
// process-wide recorder keeps kiv.log there. Removed when the tests end
// (KIV_REPLAY_KEEP keeps it for a look).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace kiv::test {

inline const std::filesystem::path& ReplayFolder() {
    static const std::filesystem::path dir = [] {
        namespace fs = std::filesystem;
        const fs::path d = fs::temp_directory_path() / ("kiv_replay_" + std::to_string(::getpid()));
        fs::create_directories(d);
        fs::current_path(d);
        struct Cleanup : ::testing::Environment {
            explicit Cleanup(fs::path p) : path(std::move(p)) {}
            void TearDown() override {
                std::error_code ec;
                fs::current_path(path.parent_path(), ec);
                if (!std::getenv("KIV_REPLAY_KEEP")) fs::remove_all(path, ec);
            }
            fs::path path;
        };
        ::testing::AddGlobalTestEnvironment(new Cleanup(d));
        return d;
    }();
    return dir;
}

}  // namespace kiv::test
