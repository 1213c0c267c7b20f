/*
 * Checks the wildcard strings built for file dialogs, in which labels and patterns alternate
 * between '|' signs. Split takes such a string apart, so entry k of the dialog is found at parts
 * 2k (label) and 2k + 1 (pattern).
 */
#include <gtest/gtest.h>

#include <sstream>

#include "spectrum/FileTypes.h"

namespace kiv {
namespace {

std::vector<std::string> Split(const std::string& s) {
    std::vector<std::string> parts;
    std::stringstream in(s);
    for (std::string p; std::getline(in, p, '|');) parts.push_back(p);
    return parts;
}

TEST(FileTypes, AllSpectraEveryTypeAndAllFiles) {
    const std::vector<std::string> parts = Split(SpectrumFileFilter("dat").wildcard);
    ASSERT_EQ(parts.size() % 2, 0u);
    // The two extra entries are the one for all spectra in front and the one for all files at the
    // end.
    ASSERT_EQ(parts.size() / 2, SpectrumFileTypes().size() + 2);
    EXPECT_EQ(parts[0].rfind("All spectra (", 0), 0u);
    // Both cases, so *.VMS files show as well as *.vms.
    for (const char* p : {"*.vms", "*.VMS", "*.csv", "*.CSV", "*.npl", "*.NPL"})
        EXPECT_NE((";" + parts[1] + ";").find(std::string(";") + p + ";"), std::string::npos) << p;
    EXPECT_EQ(parts[parts.size() - 2], "All files (*)");
    EXPECT_EQ(parts.back(), "*");
}

TEST(FileTypes, TheExtensionSettingChoosesTheDefaultFilter) {
    struct Case {
        const char* extension;
        const char* label;
    } cases[] = {{"vms", "VAMAS"}, {"VMS", "VAMAS"}, {".csv", "Column text"}, {"", "All spectra"},
                 {"xyz", "Data files"}};
    // Upper case and a leading dot make no difference, an empty extension selects the entry for
    // all spectra, and xyz lands on "Data files".
    for (const Case& k : cases) {
        const FileFilter f = SpectrumFileFilter(k.extension);
        const std::vector<std::string> parts = Split(f.wildcard);
        // The default index counts label and pattern pairs, hence the doubling; index 1 means
        // parts[2].
        ASSERT_LT(std::size_t(2 * f.defaultIndex), parts.size()) << k.extension;
        EXPECT_EQ(parts[std::size_t(2 * f.defaultIndex)].rfind(k.label, 0), 0u) << k.extension;
    }
}

TEST(FileTypes, BatchFilesInEitherCase) {
    const std::vector<std::string> parts = Split(ExtensionFilter("Batch files", "LRN").wildcard);
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0], "Batch files (*.lrn)");
    EXPECT_EQ(parts[1], "*.lrn;*.LRN");
    EXPECT_EQ(parts[3], "*");
}

}  // namespace
}  // namespace kiv
