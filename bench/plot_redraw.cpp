// Redraw of a 100,000-channel spectrum with 20 components, the way a window
// repaints: into a recording canvas (the geometry alone), into an off-screen
// cairo image of the window's size (geometry plus rasterising), and over a
// kept background as after a fit.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>

#include "plot/CairoCanvas.h"
#include "plot/Plot1D.h"
#include "plot/RecordingCanvas.h"

namespace {

// Needs at least two channels, for the division by channels - 1, and at least one component,
// because others[0] is the flat baseline.
kiv::PlotData MakeData(int channels, int components) {
    kiv::PlotData d;
    d.energyAxis = {"Energy", "eV", 8, 3};
    d.countAxis = {"Intensity", "Counts", 7, 0};
    d.energies.resize(std::size_t(channels));
    d.counts.resize(std::size_t(channels));
    d.uncertainties.resize(std::size_t(channels));
    // Must equal the baseline stored in others[0] below, so that the envelope remains the sum of
    // the components.
    d.envelope.assign(std::size_t(channels), 200.0f);
    for (int c = 0; c < components; ++c) {
        kiv::PlotCurve curve{0, channels - 1, std::vector<float>(std::size_t(channels)), c == 0 ? 1 : 2, true, true};
        d.others.push_back(std::move(curve));
    }
    for (int j = 0; j < channels; ++j) {
        const std::size_t i = std::size_t(j);
        // Runs from 100 at the first channel to 1100 at the last, matching the energy limits set
        // below.
        const double e = 100.0 + 1000.0 * j / (channels - 1);
        d.energies[i] = e;
        d.others[0].values[i] = 200.0f;
        for (int c = 1; c < components; ++c) {
            // With 20 components the centres lie 50 apart, from 150 to 1050. At a width of 8
            // neighbours hardly overlap, so the envelope peaks near 5,200 and stays under the
            // intensity limit of 6,000 with noise added.
            const double centre = 100.0 + 1000.0 * c / components;
            const float v = float(5000.0 / c * std::exp(-std::pow((e - centre) / 8.0, 2)));
            d.others[std::size_t(c)].values[i] = v;
            d.envelope[i] += v;
        }
        // A sine of the channel number instead of random noise gives the same picture on every
        // run. The envelope is at least 200, so the noise there takes off at most about 42 and the
        // square root of the counts stays defined.
        const double noise = 3.0 * std::sqrt(d.envelope[i]) * std::sin(j * 12.9898);
        d.counts[i] = float(d.envelope[i] + noise);
        d.uncertainties[i] = std::sqrt(d.counts[i]);
    }
    d.energyStart = 100;
    d.energyEnd = 1100;
    d.intensityStart = 0;
    d.intensityEnd = 6000;
    d.firstShown = d.firstMarker = 0;
    d.lastShown = d.lastMarker = channels - 1;
    // Fixed channel numbers, which fit only a spectrum of more than 51,000 channels.
    d.excluded = {{1000, 2000}, {50000, 51000}};
    d.anyComponentFilled = true;
    d.allComponents = true;
    return d;
}

const kiv::PlotData& Data() {
    // Built on the first call and then shared, so repeated runs of a benchmark do not build it
    // again; the callers fetch it before their timed loops.
    static const kiv::PlotData data = MakeData(100000, 20);
    return data;
}

void BM_RedrawRecording(benchmark::State& state) {
    const kiv::PlotData& data = Data();
    kiv::RecordingCanvas canvas;
    for (auto _ : state) {
        // Without this the calls of earlier iterations would pile up, and the counters below would
        // no longer describe a single redraw.
        canvas.Clear();
        kiv::DrawPlot(canvas, data);
        benchmark::DoNotOptimize(canvas.calls.data());
    }
    state.counters["calls"] = double(canvas.calls.size());
    state.counters["points"] = double(canvas.PointCount());
}
BENCHMARK(BM_RedrawRecording)->Unit(benchmark::kMillisecond);

void BM_RedrawCairoImage(benchmark::State& state) {
    const kiv::PlotData& data = Data();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 640, 550);
    cairo_t* cr = cairo_create(surface);
    for (auto _ : state) {
        // The white fill is part of the timed work, and each frame starts from a blank image.
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        kiv::CairoCanvas canvas(cr, state.range(0) != 0);
        kiv::DrawPlot(canvas, data);
        // Finishes any drawing cairo still has pending, so that its cost falls inside the
        // iteration.
        cairo_surface_flush(surface);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
// Argument 0: whole-pixel lines as on screen; 1: anti-aliased as in exported PNG files.
BENCHMARK(BM_RedrawCairoImage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A window's repaint after a fit: the kept background copied in, the model's
// part drawn over it (whole-pixel lines).
void BM_RedrawOverKeptBackground(benchmark::State& state) {
    const kiv::PlotData& data = Data();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 640, 550);
    // Colour content has no alpha, so painting this surface replaces every pixel of the previous
    // frame and the loop needs no white fill.
    cairo_surface_t* background = cairo_surface_create_similar(surface, CAIRO_CONTENT_COLOR, 640, 550);
    cairo_t* bcr = cairo_create(background);
    cairo_set_source_rgb(bcr, 1, 1, 1);
    cairo_paint(bcr);
    {
        // The inner scope ends the canvas before its context is destroyed.
        kiv::CairoCanvas canvas(bcr, false);
        kiv::DrawPlot(canvas, data, {}, kiv::PlotPart::Background);
    }
    cairo_destroy(bcr);
    cairo_t* cr = cairo_create(surface);
    for (auto _ : state) {
        // Set again in each iteration because the canvas draws through the same context.
        cairo_set_source_surface(cr, background, 0, 0);
        cairo_paint(cr);
        kiv::CairoCanvas canvas(cr, false);
        kiv::DrawPlot(canvas, data, {}, kiv::PlotPart::Foreground);
        cairo_surface_flush(surface);
    }
    // The context can still hold the background as its source. Cairo counts references, so each
    // destroy call gives up only the one held here.
    cairo_destroy(cr);
    cairo_surface_destroy(background);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_RedrawOverKeptBackground)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
