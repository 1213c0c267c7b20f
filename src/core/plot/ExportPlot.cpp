/*
 * Runs a drawing callback through cairo into a temporary file, which takes the target's name only
 * after the last byte is written and the file closed. PNG is painted into an image and encoded
 * afterwards, while SVG and PDF stream out as vectors; the three formats share WriteToSink. Sink
 * carries the descriptor and the first system error from there to the failure message.
 */
#include "plot/ExportPlot.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "format/TemporaryFile.h"
#include "plot/CairoCanvas.h"
#include "plot/Plot1D.h"

namespace kiv {

std::optional<ExportFormat> ExportFormatOf(const std::string& path) {
    // Just the last suffix counts, and a name such as ".png" on its own has none, so it yields no
    // format.
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == ".png") return ExportFormat::Png;
    if (ext == ".svg") return ExportFormat::Svg;
    if (ext == ".pdf") return ExportFormat::Pdf;
    return std::nullopt;
}

namespace {

// Where Cairo's output goes: our own file, so that a failed write keeps the
// system's reason (Cairo knows only "error while writing to output stream").
struct Sink {
    int fd = -1;
    int error = 0;
};

// Loops because write may accept part of a block. Once an error is recorded, further calls write
// nothing and fail again, so the first reason is the one reported.
cairo_status_t WriteToSink(void* closure, const unsigned char* data, unsigned int length) {
    auto* sink = static_cast<Sink*>(closure);
    while (length > 0 && sink->error == 0) {
        const ssize_t n = ::write(sink->fd, data, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so a full disk is recorded in its place.
            sink->error = n == 0 ? ENOSPC : errno;
            break;
        }
        data += n;
        length -= static_cast<unsigned int>(n);
    }
    return sink->error == 0 ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

void Paint(cairo_t* cr, double scale, int width, int height, const std::function<void(Canvas&)>& draw) {
    cairo_scale(cr, scale, scale);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    // The canvas comes after the scale and the white page, so it draws in layout pixels for each
    // format. It is destroyed on return, which restores the context before the caller reads its
    // status.
    CairoCanvas canvas(cr, true);
    draw(canvas);
}

}  // namespace

ExportResult ExportDrawing(const std::string& path, const ExportOptions& options,
                           const std::function<void(Canvas&)>& draw) {
    const std::optional<ExportFormat> format = ExportFormatOf(path);
    if (!format) return Error{"unknown plot file type (use .png, .svg or .pdf)"};
    // The negated comparison also refuses a scale that is not a number.
    if (options.width <= 0 || options.height <= 0 || !(options.pixelScale > 0) || options.pixelScale > 16)
        return Error{"invalid plot size"};

    const std::string temporary = TemporaryPath(path);
    Sink sink;
    sink.fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (sink.fd < 0) return Error{"cannot write " + path + ": " + std::strerror(errno)};
    // Common way out once the file is open: closes the descriptor if it is still held, deletes the
    // temporary file and prefers the system's reason to cairo's text.
    auto failed = [&](const std::string& cairoWhy) -> ExportResult {
        const std::string why = sink.error != 0 ? std::strerror(sink.error) : cairoWhy;
        if (sink.fd >= 0) ::close(sink.fd);
        std::remove(temporary.c_str());
        return Error{"cannot write " + path + ": " + why};
    };
    cairo_surface_t* surface = nullptr;
    double scale = 1.0;
    switch (*format) {
    case ExportFormat::Png:
        scale = options.pixelScale;
        // Adding 0.5 rounds to the nearest pixel: 641 at scale 1.5 is 961.5 and becomes 962.
        surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(options.width * scale + 0.5),
                                             int(options.height * scale + 0.5));
        break;
    case ExportFormat::Svg:
        surface = cairo_svg_surface_create_for_stream(WriteToSink, &sink, options.width, options.height);
        break;
    case ExportFormat::Pdf:
        surface = cairo_pdf_surface_create_for_stream(WriteToSink, &sink, options.width, options.height);
        break;
    }
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        const std::string why = cairo_status_to_string(cairo_surface_status(surface));
        cairo_surface_destroy(surface);
        return failed(why);
    }
    cairo_t* cr = cairo_create(surface);
    Paint(cr, scale, options.width, options.height, draw);
    // Drawing errors stick to the context, so the status is read before it is destroyed.
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    if (*format == ExportFormat::Png && status == CAIRO_STATUS_SUCCESS)
        status = cairo_surface_write_to_png_stream(surface, WriteToSink, &sink);
    // Finishing can still send SVG or PDF output through WriteToSink, so the surface's status is
    // meaningful only afterwards and the sink has to be alive here.
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) return failed(cairo_status_to_string(status));
    const int fd = sink.fd;
    // Cleared first, so that the failure path does not close the same descriptor twice. Closing
    // may itself report a delayed write error.
    sink.fd = -1;
    if (::close(fd) != 0) {
        sink.error = errno;
        return failed("");
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::remove(temporary.c_str());
        return Error{"cannot write " + path + ": " + ec.message()};
    }
    return {};
}

ExportResult ExportPlot(const std::string& path, const PlotData& data, const ExportOptions& options) {
    PlotLayout layout;
    layout.FitTo(options.width, options.height);
    return ExportDrawing(path, options, [&](Canvas& canvas) { DrawPlot(canvas, data, layout); });
}

}  // namespace kiv
