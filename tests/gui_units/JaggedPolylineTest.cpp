// The residuals' zigzag drawn on whole pixels must stay one connected line
// through its points, inside the boxes its segments span.
#include "WxCanvas.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <algorithm>
#include <vector>

namespace {

// The points drawn in black on a white image of the size, clipped to it.
wxImage Drawn(const std::vector<kiv::Point>& points, int width, int height) {
    wxBitmap bitmap(width, height, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        kivgui::WxCanvas canvas(dc);
        canvas.SetPen(kiv::Colour{0, 0, 0}, 1, kiv::PenStyle::Solid);
        canvas.SetClip(0, 0, width, height);
        canvas.DrawJaggedPolyline(points);
        canvas.ResetClip();
    }
    return bitmap.ConvertToImage();
}

TEST(JaggedPolyline, ConnectsItsPointsOnWholePixels) {
    // Steep, shallow, vertical and leftward segments, and a repeated point.
    const std::vector<kiv::Point> points = {{10, 40}, {11, 10}, {13, 55}, {20, 52}, {20, 30},
                                            {21, 30}, {18, 45}, {30, 20}, {30, 20}, {31, 58}};
    const wxImage image = Drawn(points, 48, 64);
    const auto dark = [&](int x, int y) { return image.GetRed(x, y) < 128; };
    for (const kiv::Point& p : points) EXPECT_TRUE(dark(p.x, p.y)) << p.x << "," << p.y;

    for (std::size_t i = 1; i < points.size(); ++i) {
        const kiv::Point a = points[i - 1], b = points[i];
        // Every column a segment crosses holds some of its pixels, within
        // the rows it spans.
        for (int x = std::min(a.x, b.x); x <= std::max(a.x, b.x); ++x) {
            bool any = false;
            for (int y = std::min(a.y, b.y); y <= std::max(a.y, b.y); ++y) any = any || dark(x, y);
            EXPECT_TRUE(any) << "segment " << i << " leaves column " << x << " empty";
        }
    }
    // Nothing outside the segments' boxes.
    for (int x = 0; x < image.GetWidth(); ++x)
        for (int y = 0; y < image.GetHeight(); ++y) {
            if (!dark(x, y)) continue;
            bool inside = false;
            for (std::size_t i = 1; i < points.size(); ++i) {
                const kiv::Point a = points[i - 1], b = points[i];
                inside = inside || (x >= std::min(a.x, b.x) && x <= std::max(a.x, b.x) &&
                                    y >= std::min(a.y, b.y) && y <= std::max(a.y, b.y));
            }
            EXPECT_TRUE(inside) << x << "," << y;
        }
}

TEST(JaggedPolyline, WildPointStaysWithinTheClip) {
    // A residual of a model far off maps far outside the strip: the line
    // runs to the clip's edge, and nothing is made for the rest of its way.
    const std::vector<kiv::Point> points = {{5, 30}, {10, 30}, {11, 2000000000}, {12, 30}, {20, 30}};
    const wxImage image = Drawn(points, 32, 64);
    for (int y = 30; y < 64; ++y) EXPECT_LT(std::min(image.GetRed(10, y), image.GetRed(11, y)), 128) << y;
    EXPECT_LT(image.GetRed(20, 30), 128);
}

}  // namespace
