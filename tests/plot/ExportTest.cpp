/*
 * Writes plots to real files below the build folder and judges them from outside, by pixels,
 * leading bytes, existence and the returned error. The folder outlives a test run, so tests that
 * could be fooled by an earlier result delete their file before exporting. The spectra come from
 * the shared fixture.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "PlotFixture.h"
#include "plot/ExportPlot.h"
#include "plot/Plot1D.h"

namespace kiv {
namespace {

namespace fs = std::filesystem;

fs::path OutputDir() {
    fs::path dir = fs::path(KIV_BINARY_DIR) / "test-output" / "plot";
    fs::create_directories(dir);
    return dir;
}

// Returns at most n bytes. The string is cut to what was really read, so a short file gives a
// shorter text and one that can't be opened gives an empty one; a comparison then fails cleanly
// instead of matching padding.
std::string Head(const fs::path& path, std::size_t n) {
    std::ifstream in(path, std::ios::binary);
    std::string s(n, '\0');
    in.read(s.data(), std::streamsize(n));
    s.resize(std::size_t(in.gcount()));
    return s;
}

TEST(ExportPlot, PngOfAFittedSpectrumShowsEveryPart) {
    const fs::path path = OutputDir() / "fitted.png";
    fs::remove(path);
    PlotData d = test::MakeSpectrum(400, true);
    // Adds a hatched range, so that the export passes through that drawing step too.
    d.excluded = {{30, 60}};
    const ExportResult r = ExportPlot(path.string(), d);
    ASSERT_TRUE(r.ok()) << r.error();
    // No temporary file may stay beside the finished one after a successful export.
    ASSERT_FALSE(fs::exists(path.string() + ".tmp"));

    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(image), 1280);
    EXPECT_EQ(cairo_image_surface_get_height(image), 1000);
    const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    std::set<std::uint32_t> colours;
    long nonWhite = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Cairo stores these pixels as native 32-bit words and pads rows to the stride, which
            // counts bytes, so the row offset is added before the cast. The mask drops the top
            // byte, which holds alpha or nothing.
            const std::uint32_t px = reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] & 0xFFFFFF;
            colours.insert(px);
            nonWhite += px != 0xFFFFFF;
        }
    cairo_surface_destroy(image);
    // At least 2% of the picture must be drawn on: 1280 * 1000 / 50 = 25600 pixels.
    EXPECT_GT(nonWhite, w * h / 50);
    // Packed colours are matched exactly, so one fully covered pixel of the part is needed;
    // blended edge pixels don't count.
    EXPECT_TRUE(colours.count(plotcolours::Data.Packed())) << "data";
    EXPECT_TRUE(colours.count(plotcolours::Components[0].Packed())) << "background";
    EXPECT_TRUE(colours.count(plotcolours::Components[1].Packed())) << "peak";
    EXPECT_TRUE(colours.count(plotcolours::Bell.Packed())) << "reference bell";
    EXPECT_TRUE(colours.count(0x000000)) << "axes, frames and envelope";
}

TEST(ExportPlot, FormatFollowsTheExtension) {
    const PlotData d = test::MakeSpectrum(100, true);
    struct Case {
        const char* name;
        // The hex escape of the PNG signature ends by itself before the P, which is no hex digit.
        // The mixed-case names in the table check that the extension is matched without regard to
        // case.
        const char* magic;
    } cases[] = {{"plot.svg", "<?xml"}, {"plot.PDF", "%PDF"}, {"plot.Png", "\x89PNG"}};
    for (const Case& c : cases) {
        const fs::path path = OutputDir() / c.name;
        fs::remove(path);
        const ExportResult r = ExportPlot(path.string(), d);
        ASSERT_TRUE(r.ok()) << c.name << ": " << r.error();
        EXPECT_EQ(Head(path, std::string(c.magic).size()), c.magic) << c.name;
    }
}

TEST(ExportPlot, RefusesUnknownTypesAndUnwritablePlaces) {
    const PlotData d = test::MakeSpectrum(20, false);
    const fs::path unknown = OutputDir() / "plot.jpg";
    ExportResult r = ExportPlot(unknown.string(), d);
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.error().empty());
    EXPECT_FALSE(fs::exists(unknown));

    for (const char* name : {"plot.png", "plot.svg", "plot.pdf"}) {
        const fs::path missing = OutputDir() / "no-such-folder" / name;
        r = ExportPlot(missing.string(), d);
        EXPECT_FALSE(r.ok()) << name;
        // A failed export must not create the missing folder either.
        EXPECT_FALSE(fs::exists(missing.parent_path()));
    }
}

TEST(ExportPlot, ReplacesAnOldFileWhole) {
    // The old text is written in a block of its own, so the stream is closed and flushed before
    // the export replaces the file.
    const fs::path path = OutputDir() / "replaced.svg";
    { std::ofstream(path) << "old"; }
    ASSERT_TRUE(ExportPlot(path.string(), test::MakeSpectrum(30, false)).ok());
    EXPECT_EQ(Head(path, 5), "<?xml");
}

}  // namespace
}  // namespace kiv
