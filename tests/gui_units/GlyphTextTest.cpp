// Texts drawn from cached glyphs must give the toolkit's own pixels.
#include "GlyphText.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/settings.h>

#include <cstring>

namespace {

// Renders the text at (5, 7) on a white bitmap, either from cached glyphs or by the toolkit.
// Everything else is the same on both ways, so a differing pixel can come only from the text
// drawing.
wxImage Drawn(const wxFont& font, const wxColour& colour, const wxString& text, bool cached) {
    wxBitmap bitmap(260, 40, 24);
    {
        // The inner block destroys the DC, and so releases the bitmap, before the bitmap is
        // converted to an image.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetFont(font);
        dc.SetTextForeground(colour);
        if (cached)
            kivgui::DrawGlyphText(dc, text, 5, 7);
        else
            dc.DrawText(text, 5, 7);
    }
    return bitmap.ConvertToImage();
}

// Compares the images as packed RGB triples, three bytes per pixel. The size is taken from a
// alone, so both images must have the same dimensions.
int DifferentPixels(const wxImage& a, const wxImage& b) {
    const int n = a.GetWidth() * a.GetHeight();
    int differ = 0;
    for (int i = 0; i < n; ++i) differ += std::memcmp(a.GetData() + 3 * i, b.GetData() + 3 * i, 3) != 0;
    return differ;
}

TEST(GlyphText, DrawsTheToolkitsPixels) {
    const wxFont normal = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    const wxFont fonts[] = {normal, normal.Bold(), normal.Scaled(1.7f), normal.Italic()};
    // Numbers and names as the tables show them; pairs a font may kern or
    // join (AV, To, fi); a character outside ASCII; a text that is cut.
    const char* texts[] = {"Peak_Voigt-42", "-1.234e-05", "0.08663", "X^2=1.189", "AV To Wa fi ffl",
                           "Energy (eV)", "\xc3\x9c" "ber 4f", "AC1=0.0..."};
    for (const wxFont& font : fonts)
        for (const char* text : texts)
            for (const wxColour& colour : {*wxBLACK, wxColour(40, 90, 200)}) {
                const wxString s = wxString::FromUTF8(text);
                EXPECT_EQ(DifferentPixels(Drawn(font, colour, s, true), Drawn(font, colour, s, false)), 0)
                    << text << " in " << font.GetNativeFontInfoDesc();
            }
}

TEST(GlyphText, MeasuresAsTheToolkit) {
    const wxFont normal = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    wxBitmap bitmap(10, 10, 24);
    wxMemoryDC dc(bitmap);
    for (const wxFont& font : {normal, normal.Bold(), normal.Scaled(1.7f)}) {
        dc.SetFont(font);
        // The literal with the escaped bytes is split because "b" and "e" are hex digits and would
        // otherwise be read as part of the escape.
        for (const char* text : {"Peak_Voigt-42", "-1.234e-05", "AV To Wa fi ffl", "X^2=1.189", "\xc3\x9c" "ber", "7"}) {
            const wxString s = wxString::FromUTF8(text);
            EXPECT_EQ(kivgui::GlyphTextExtent(dc, s), dc.GetTextExtent(s)) << text;
        }
    }
}

TEST(GlyphText, EmptyTextDrawsNothing) {
    const wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    // A blank leaves no ink, so the toolkit's image serves as the plain white reference.
    EXPECT_EQ(DifferentPixels(Drawn(font, *wxBLACK, "", true), Drawn(font, *wxBLACK, " ", false)), 0);
}

}  // namespace

// Fonts and bitmaps need an initialised toolkit, so the tests run between wxEntryStart and
// wxEntryCleanup. The application object must be set before the start. If the start fails, the
// program returns 1 without running a test.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) return 1;
    const int result = RUN_ALL_TESTS();
    wxEntryCleanup();
    return result;
}
