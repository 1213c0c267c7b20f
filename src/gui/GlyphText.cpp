#include "GlyphText.h"

#include "DcCairo.h"

#include <wx/fontutil.h>

#include <pango/pangocairo.h>

#include <array>
#include <memory>
#include <vector>

namespace kivgui {

namespace {

constexpr int kFirst = 32, kLast = 126, kCount = kLast - kFirst + 1;

// What a target does to shaping: its font options and its pixel density.
struct TargetKind {
    unsigned long options = 0;
    double scaleX = 1, scaleY = 1;
    bool operator==(const TargetKind&) const = default;
};

TargetKind KindOf(cairo_t* cr) {
    TargetKind kind;
    cairo_surface_t* target = cairo_get_target(cr);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_surface_get_font_options(target, options);
    kind.options = cairo_font_options_hash(options);
    cairo_font_options_destroy(options);
    cairo_surface_get_device_scale(target, &kind.scaleX, &kind.scaleY);
    return kind;
}

// The glyphs of the printable ASCII characters in one font, as Pango shapes
// them for one kind of target, each shaped the first time it is drawn. Each
// pair of neighbours is shaped once too, for the font's kerning: it changes
// the advance of the pair's first glyph. A pair the font joins into one
// glyph, or moves otherwise, leaves the texts holding it to Pango.
class FontGlyphs {
public:
    FontGlyphs(const PangoFontDescription* font, const TargetKind& kind)
        : font_(pango_font_description_copy(font)), kind_(kind) {}
    ~FontGlyphs() {
        if (layout_) g_object_unref(layout_);
        if (pangoFont_) g_object_unref(pangoFont_);
        pango_font_description_free(font_);
    }
    FontGlyphs(const FontGlyphs&) = delete;
    FontGlyphs& operator=(const FontGlyphs&) = delete;

    // Compared as Pango descriptions: comparing two wxFonts of different
    // data asks the toolkit for their families, a font list look-up each.
    bool Serves(const PangoFontDescription* font, const TargetKind& kind) const {
        return kind_ == kind && pango_font_description_equal(font_, font);
    }

    // Fills glyphs with the text's glyphs; false when the text is not plainly
    // its characters' glyphs, kerned. A text of one character or more: its
    // first sets the font and the baseline.
    bool Shape(cairo_t* cr, const wxString& text, PangoGlyphString* glyphs) {
        if (!layout_) {
            layout_ = pango_cairo_create_layout(cr);
            pango_layout_set_font_description(layout_, font_);
        }
        pango_glyph_string_set_size(glyphs, int(text.length()));
        int i = 0;
        PangoGlyphInfo* previous = nullptr;
        int previousCode = -1;
        for (wxUniChar c : text) {
            const int code = int(c.GetValue());
            if (code < kFirst || code > kLast) return false;
            const Glyph& g = GlyphOf(code);
            if (!g.usable) return false;
            if (previous) {
                const Pair& pair = PairOf(previousCode, code);
                if (!pair.usable) return false;
                previous->geometry.width = pair.firstWidth;
            }
            PangoGlyphInfo& info = glyphs->glyphs[i];
            info.glyph = g.glyph;
            info.geometry.width = g.width;
            info.geometry.x_offset = g.xOffset;
            info.geometry.y_offset = g.yOffset;
            info.attr.is_cluster_start = 1;
            glyphs->log_clusters[i] = i;
            previous = &info;
            previousCode = code;
            ++i;
        }
        return true;
    }

    PangoFont* Font() const { return pangoFont_; }
    int Baseline() const { return baseline_; }
    int LineHeight() const { return lineHeight_; }

private:
    struct Glyph {
        bool shaped = false, usable = false;
        PangoGlyph glyph = 0;
        int width = 0, xOffset = 0, yOffset = 0;
    };
    struct Pair {
        bool shaped = false, usable = false;
        int firstWidth = 0;  // the first glyph's advance, kerned
    };

    // The one run of the layout's one line, or null.
    const PangoGlyphItem* OnlyRun(const char* text) {
        pango_layout_set_text(layout_, text, -1);
        PangoLayoutLine* line = pango_layout_get_line_readonly(layout_, 0);
        if (!line || !line->runs || line->runs->next) return nullptr;
        return static_cast<const PangoGlyphItem*>(line->runs->data);
    }

    const Glyph& GlyphOf(int code) {
        Glyph& g = glyphs_[std::size_t(code - kFirst)];
        if (g.shaped) return g;
        g.shaped = true;
        const char text[2] = {char(code), '\0'};
        const PangoGlyphItem* run = OnlyRun(text);
        if (!run || run->glyphs->num_glyphs != 1) return g;
        const PangoGlyphInfo& info = run->glyphs->glyphs[0];
        if (info.glyph & PANGO_GLYPH_UNKNOWN_FLAG) return g;
        PangoFont* font = run->item->analysis.font;
        const int baseline = pango_layout_get_baseline(layout_);
        int lineHeight = 0;
        pango_layout_get_pixel_size(layout_, nullptr, &lineHeight);
        if (!pangoFont_) {
            pangoFont_ = PANGO_FONT(g_object_ref(font));
            baseline_ = baseline;
            lineHeight_ = lineHeight;
        } else if (font != pangoFont_ || baseline != baseline_ || lineHeight != lineHeight_) {
            return g;
        }
        g.glyph = info.glyph;
        g.width = info.geometry.width;
        g.xOffset = info.geometry.x_offset;
        g.yOffset = info.geometry.y_offset;
        g.usable = true;
        return g;
    }

    // Both characters' glyphs are usable when this is asked.
    const Pair& PairOf(int first, int second) {
        Pair& pair = pairs_[std::size_t((first - kFirst) * kCount + (second - kFirst))];
        if (pair.shaped) return pair;
        pair.shaped = true;
        const char text[3] = {char(first), char(second), '\0'};
        const PangoGlyphItem* run = OnlyRun(text);
        if (!run || run->item->analysis.font != pangoFont_ || run->glyphs->num_glyphs != 2) return pair;
        const Glyph& a = glyphs_[std::size_t(first - kFirst)];
        const Glyph& b = glyphs_[std::size_t(second - kFirst)];
        const PangoGlyphInfo* got = run->glyphs->glyphs;
        const bool aPlaced = got[0].glyph == a.glyph && got[0].geometry.x_offset == a.xOffset &&
                             got[0].geometry.y_offset == a.yOffset;
        const bool bSame = got[1].glyph == b.glyph && got[1].geometry.width == b.width &&
                           got[1].geometry.x_offset == b.xOffset && got[1].geometry.y_offset == b.yOffset;
        if (aPlaced && bSame) {
            pair.firstWidth = got[0].geometry.width;
            pair.usable = true;
        }
        return pair;
    }

    PangoFontDescription* font_;
    TargetKind kind_;
    PangoLayout* layout_ = nullptr;
    PangoFont* pangoFont_ = nullptr;
    int baseline_ = 0, lineHeight_ = 0;
    std::array<Glyph, kCount> glyphs_{};
    std::array<Pair, kCount * kCount> pairs_{};
};

FontGlyphs& GlyphsOf(const PangoFontDescription* font, const TargetKind& kind) {
    static std::vector<std::unique_ptr<FontGlyphs>> known;
    for (auto& g : known)
        if (g->Serves(font, kind)) return *g;
    known.push_back(std::make_unique<FontGlyphs>(font, kind));
    return *known.back();
}

// The Cairo context behind the DC, when it draws unscaled and unrotated.
cairo_t* PlainCairoOf(wxDC& dc) {
    cairo_t* cr = CairoOf(dc);
    if (!cr) return nullptr;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0) return nullptr;
    return cr;
}

// The glyphs of the DC's font for the DC's target, or null where the cache
// does not serve.
FontGlyphs* GlyphsFor(wxDC& dc, cairo_t*& cr) {
    const wxFont& font = dc.GetFont();
    if (!font.IsOk() || font.GetUnderlined() || font.GetStrikethrough()) return nullptr;
    cr = PlainCairoOf(dc);
    if (!cr) return nullptr;
    const wxNativeFontInfo* info = font.GetNativeFontInfo();
    if (!info || !info->description) return nullptr;
    return &GlyphsOf(info->description, KindOf(cr));
}

PangoGlyphString* Run() {
    static PangoGlyphString* run = pango_glyph_string_new();
    return run;
}

bool DrawShaped(wxDC& dc, const wxString& text, int x, int y) {
    if (dc.GetBackgroundMode() != wxBRUSHSTYLE_TRANSPARENT) return false;
    cairo_t* cr = nullptr;
    FontGlyphs* found = GlyphsFor(dc, cr);
    PangoGlyphString* run = Run();
    if (!found || !found->Shape(cr, text, run)) return false;
    cairo_save(cr);
    SetSourceColour(cr, dc.GetTextForeground());
    cairo_move_to(cr, x, y + double(found->Baseline()) / PANGO_SCALE);
    pango_cairo_show_glyph_string(cr, found->Font(), run);
    cairo_restore(cr);
    return true;
}

}  // namespace

void DrawGlyphText(wxDC& dc, const wxString& text, int x, int y) {
    if (text.empty()) return;
    if (!DrawShaped(dc, text, x, y)) dc.DrawText(text, x, y);
}

wxSize GlyphTextExtent(wxDC& dc, const wxString& text) {
    if (!text.empty()) {
        cairo_t* cr = nullptr;
        FontGlyphs* glyphs = GlyphsFor(dc, cr);
        PangoGlyphString* run = Run();
        if (glyphs && glyphs->Shape(cr, text, run)) {
            // As Pango gives a layout's size in pixels: the logical width,
            // rounded up.
            const int width = pango_glyph_string_get_width(run);
            return {PANGO_PIXELS_CEIL(width), glyphs->LineHeight()};
        }
    }
    return dc.GetTextExtent(text);
}

}  // namespace kivgui
