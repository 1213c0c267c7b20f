/*
 * Checks the path from a level's text to atomic percentages. Text is parsed to a CoreLevel, which
 * looks up a sensitivity factor in a built-in or user-written table, and Quantify turns peak areas
 * and those factors into shares by peak and by element. The composition tests work backwards from
 * a known answer or compare with a formula written out beside them. The table file tests pin the
 * exact error texts, so rewording a message means changing them too.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "quant/Composition.h"
#include "quant/CoreLevel.h"
#include "quant/SensitivityTable.h"

namespace kiv {
namespace {

// Scofield (1976), normalised to C 1s = 1, as printed.
TEST(ScofieldTable, HoldsThePublishedFactors) {
    struct Case {
        const char* level;
        double al, mg;
    };
    for (Case c : {Case{"C 1s", 1.00, 1.00}, Case{"N 1s", 1.80, 1.77}, Case{"O 1s", 2.93, 2.85},
                   Case{"F 1s", 4.43, 4.26}, Case{"Si 2p", 0.817, 0.865}, Case{"Fe 2p3/2", 10.82, 10.54},
                   Case{"Au 4f7/2", 9.58, 9.80}}) {
        const std::optional<CoreLevel> level = ParseCoreLevel(c.level);
        // ASSERT leaves the test here if parsing failed, so the dereferences below have a value.
        ASSERT_TRUE(level) << c.level;
        const auto al = ScofieldTable(XRaySource::AlKAlpha).Find(*level);
        const auto mg = ScofieldTable(XRaySource::MgKAlpha).Find(*level);
        ASSERT_TRUE(al && mg) << c.level;
        EXPECT_DOUBLE_EQ(al->Rsf, c.al) << c.level;
        EXPECT_DOUBLE_EQ(mg->Rsf, c.mg) << c.level;
    }
}

TEST(ScofieldTable, LeavesOutLevelsTheSourceCannotExcite) {
    // The Al K-alpha line at 1486.6 eV leaves such an electron about 184 eV of kinetic energy,
    // while 1253.6 eV cannot free it.
    const CoreLevel mg1s = *ParseCoreLevel("Mg 1s");  // 1303 eV: above Mg K-alpha
    EXPECT_FALSE(ScofieldTable(XRaySource::MgKAlpha).Find(mg1s));
    EXPECT_TRUE(ScofieldTable(XRaySource::AlKAlpha).Find(mg1s));
    EXPECT_GT(ScofieldTable(XRaySource::AlKAlpha).Levels.size(), 500u);
}

TEST(ScofieldTable, SourceFollowsTheExcitationEnergy) {
    EXPECT_EQ(SourceOfExcitation(1486.6), XRaySource::AlKAlpha);
    // A small deviation from the nominal energy still selects the source; 600 and -1 match neither
    // and give no value.
    EXPECT_EQ(SourceOfExcitation(1486.69), XRaySource::AlKAlpha);
    EXPECT_EQ(SourceOfExcitation(1253.6), XRaySource::MgKAlpha);
    EXPECT_FALSE(SourceOfExcitation(600.0));
    EXPECT_FALSE(SourceOfExcitation(-1.0));
}

TEST(CoreLevel, ParsesLenientlyAndWritesOneForm) {
    struct Case {
        const char* text;
        const char* canonical;  // nullptr: no level
    };
    // Case and spacing are free, and the 1/2 of an s level is dropped. The quantum numbers must
    // fit: a p level has j of 1/2 or 3/2, so 2p5/2 is refused, and there is no d level in shell 1.
    // The whole text has to be the level, so "O 1s oxide" fails here though CoreLevelInLabel
    // accepts "O1s oxide".
    for (Case c : {Case{"O 1s", "O 1s"}, Case{"fe2p3/2", "Fe 2p3/2"}, Case{"Au 4f 7/2", "Au 4f7/2"},
                   Case{"  Si 2p ", "Si 2p"}, Case{"C 1s1/2", "C 1s"}, Case{"Co 2p1/2", "Co 2p1/2"},
                   Case{"Xx 1s", nullptr}, Case{"O 1d", nullptr}, Case{"Fe 2p5/2", nullptr},
                   Case{"O", nullptr}, Case{"O 1s oxide", nullptr}, Case{"1s", nullptr}, Case{"", nullptr}}) {
        const std::optional<CoreLevel> level = ParseCoreLevel(c.text);
        if (c.canonical) {
            ASSERT_TRUE(level) << c.text;
            EXPECT_EQ(level->Text(), c.canonical);
        } else {
            EXPECT_FALSE(level) << c.text;
        }
    }
}

TEST(CoreLevel, FoundAtTheStartOfALabel) {
    struct Case {
        const char* label;
        const char* level;
    };
    // The level must open the label and end cleanly: a space or an underscore may follow it, but
    // the further digit in "C 1s2" rules it out.
    for (Case c : {Case{"C 1s C-O", "C 1s"}, Case{"O1s oxide", "O 1s"}, Case{"Co2p3/2", "Co 2p3/2"},
                   Case{"Fe 2p3/2_Fe3+", "Fe 2p3/2"}, Case{"GaussPeak_1", nullptr}, Case{"PEAK 1s", nullptr},
                   Case{"C 1s2", nullptr}, Case{"Nothing1", nullptr}}) {
        const std::optional<CoreLevel> level = CoreLevelInLabel(c.label);
        if (c.level) {
            ASSERT_TRUE(level) << c.label;
            EXPECT_EQ(level->Text(), c.level);
        } else {
            EXPECT_FALSE(level) << c.label;
        }
    }
}

// The default kinetic energy is above zero so that the energy corrections can be applied; a test
// passes 0 to leave it unknown.
QuantPeak Peak(const std::string& level, double area, double kinetic = 1000, double sigma = 0) {
    QuantPeak p;
    p.Assignment = level;
    p.Label = level;
    p.Area = area;
    p.KineticEnergy = kinetic;
    p.AreaUncertainty = sigma;
    return p;
}

// The result points into r.Elements, so r must outlive it; it is nullptr when the symbol is
// absent.
const QuantRow* Element(const QuantResult& r, const std::string& symbol) {
    for (const QuantRow& e : r.Elements)
        if (e.Assignment == symbol) return &e;
    return nullptr;
}

// Areas made from a chosen composition with the table and the default
// corrections (E_K^0.6) come back as that composition.
TEST(Composition, ReproducesAKnownComposition) {
    const SensitivityTable& table = ScofieldTable(XRaySource::AlKAlpha);
    const double hv = 1486.6;
    struct Part {
        const char* level;
        double binding, amount;
    };
    // C in two chemical states, Fe measured by both 2p partners.
    const Part parts[] = {{"C 1s", 284.8, 30.0}, {"C 1s", 288.9, 12.5}, {"O 1s", 530.0, 37.5},
                          {"Fe 2p3/2", 710.8, 20.0}, {"Fe 2p1/2", 724.4, 20.0}};
    std::vector<QuantPeak> peaks;
    for (const Part& p : parts) {
        const double ek = hv - p.binding;
        const double rsf = table.Find(*ParseCoreLevel(p.level))->Rsf;
        // This is the inverse of what Quantify does, so dividing by the same terms gives the
        // amount back. For the first C 1s peak, ek is 1201.8, its power 0.6 about 70.5, and the
        // area about 2114 for an amount of 30.
        peaks.push_back(Peak(p.level, p.amount * rsf * std::pow(ek, 0.6), ek));
    }
    const QuantResult r = Quantify(peaks, table, QuantOptions{});
    ASSERT_TRUE(r.ok()) << r.error();
    ASSERT_EQ(r.Elements.size(), 3u);
    // The two carbon states add up, 30 + 12.5, but the two Fe lines measure the same atoms and
    // count once as 20. Adding them would bring the total to 120 and shift every share.
    EXPECT_NEAR(Element(r, "C")->AtomicPercent, 42.5, 0.1);
    EXPECT_NEAR(Element(r, "O")->AtomicPercent, 37.5, 0.1);
    EXPECT_NEAR(Element(r, "Fe")->AtomicPercent, 20.0, 0.1);
    EXPECT_NEAR(r.Peaks[0].AtomicPercent, 30.0, 0.1);  // the states one by one
    EXPECT_NEAR(r.Peaks[1].AtomicPercent, 12.5, 0.1);
}

TEST(Composition, UncertaintiesFollowFromTheAreas) {
    SensitivityTable unit;
    unit.Levels["C 1s"] = {1.0, {}};
    unit.Levels["O 1s"] = {1.0, {}};
    // With these options no energy correction applies, so the kinetic energy of 0 below is
    // accepted; the default options would skip such peaks.
    const QuantOptions plain{0.0, 0.0, kMagicAngle};
    const double a1 = 300, a2 = 100, s1 = 6, s2 = 4;
    const std::vector<QuantPeak> peaks{Peak("C 1s", a1, 0, s1), Peak("O 1s", a2, 0, s2)};
    // Independent areas: x = 100 a1 / (a1 + a2).
    QuantResult r = Quantify(peaks, unit, plain);
    ASSERT_TRUE(r.ok());
    // Error propagation through the quotient: the terms are a2 s1 = 600 and a1 s2 = 1200, giving
    // about 0.84 percent. Both elements share this value because their percentages add up to 100.
    const double expected = 100 * std::sqrt(a2 * a2 * s1 * s1 + a1 * a1 * s2 * s2) / ((a1 + a2) * (a1 + a2));
    EXPECT_NEAR(r.Elements[0].AtomicPercent, 75.0, 1e-12);
    EXPECT_NEAR(r.Elements[0].AtomicPercentUncertainty, expected, 1e-12);
    EXPECT_NEAR(r.Elements[1].AtomicPercentUncertainty, expected, 1e-12);
    // Areas that err together in proportion leave the shares exact.
    const double rho = 1.0;
    // The matrix is stored row by row in the order of the peaks. With full correlation the terms
    // cancel, 100 * 6 - 300 * 2 = 0. The tolerance is wider than above because the square root
    // enlarges a tiny rounding remainder.
    const std::vector<double> covariance{s1 * s1, rho * s1 * 2, rho * s1 * 2, 4.0};  // s2' = 2 = a2 s1 / a1
    r = Quantify({Peak("C 1s", a1, 0, s1), Peak("O 1s", a2, 0, 2)}, unit, plain, covariance);
    EXPECT_NEAR(r.Elements[0].AtomicPercentUncertainty, 0.0, 1e-6);
}

TEST(Composition, AsymmetryCorrectionAwayFromTheMagicAngle) {
    SensitivityTable table;
    table.Levels["C 1s"] = {1.0, {}};     // s level: beta 2
    table.Levels["Fe 2p"] = {1.0, 1.0};   // beta of the user's table
    table.Levels["Au 4f"] = {1.0, {}};    // no beta
    const std::vector<QuantPeak> peaks{Peak("C 1s", 100), Peak("Fe 2p", 100), Peak("Au 4f", 100)};
    const QuantResult magic = Quantify(peaks, table, QuantOptions{0, 0, kMagicAngle});
    // The angular term vanishes at the magic angle, so equal areas give equal thirds and a missing
    // beta needs no note.
    EXPECT_NEAR(magic.Elements[0].AtomicPercent, 100.0 / 3, 1e-9);
    EXPECT_TRUE(magic.Notes.empty());
    // At 90 degrees L = 1 + beta / 4: C 1.5, Fe 1.25, Au left at 1 with a note.
    const QuantResult right = Quantify(peaks, table, QuantOptions{0, 0, 90});
    // The corrected areas are about 66.7, 80 and 100, so the shares are about 27.0, 32.4 and 40.5
    // percent.
    const double c = 100 / 1.5, fe = 100 / 1.25, au = 100, sum = c + fe + au;
    EXPECT_NEAR(right.Elements[0].AtomicPercent, 100 * c / sum, 1e-9);
    EXPECT_NEAR(right.Elements[1].AtomicPercent, 100 * fe / sum, 1e-9);
    ASSERT_EQ(right.Notes.size(), 1u);
    EXPECT_NE(right.Notes[0].find("Au 4f"), std::string::npos);
}

TEST(Composition, BadPeaksAreMarkedAndLeftOut) {
    const SensitivityTable& table = ScofieldTable(XRaySource::AlKAlpha);
    QuantPeak unknown = Peak("Xx 9z", 50);
    QuantPeak noRsf = Peak("H 1s", 50);
    const QuantResult r =
        Quantify({Peak("C 1s", 100), unknown, noRsf, Peak("O 1s", 0), Peak("N 1s", 90, 0)}, table, QuantOptions{});
    ASSERT_TRUE(r.ok());
    // Skipped peaks keep their place in r.Peaks, so the indices match the input. H 1s parses as a
    // level but has no factor in the table, unlike "Xx 9z", which is no level.
    EXPECT_EQ(r.Peaks[1].Skip, QuantSkip::UnknownLevel);
    EXPECT_EQ(r.Peaks[2].Skip, QuantSkip::NoSensitivity);
    EXPECT_EQ(r.Peaks[3].Skip, QuantSkip::NoArea);
    EXPECT_EQ(r.Peaks[4].Skip, QuantSkip::NoKineticEnergy);  // corrections need E_K
    ASSERT_EQ(r.Elements.size(), 1u);
    EXPECT_DOUBLE_EQ(r.Elements[0].AtomicPercent, 100.0);
}

TEST(Composition, NothingToQuantifySaysWhy) {
    const SensitivityTable& table = ScofieldTable(XRaySource::AlKAlpha);
    EXPECT_EQ(Quantify({}, table, QuantOptions{}).error(), "No peak is assigned to a core level");
    // This peak has a level, but its zero area gets it skipped, which leaves nothing to share out.
    EXPECT_FALSE(Quantify({Peak("C 1s", 0)}, table, QuantOptions{}).ok());
}

TEST(SensitivityFile, ReadsLevelsFactorsAndBeta) {
    std::vector<std::string> errors;
    const SensitivityTable t = ParseSensitivityTable(
        "# Kratos-like factors\r\nC 1s\t0.278\nO1s 0.78 2\n\nFe 2p 3/2  2.957  # iron\nC 1s 1\n", "my.rsf", errors);
    ASSERT_EQ(errors.size(), 1u);
    // Comment and blank lines count towards the line number, and the first entry of a repeated
    // level is kept. In "Fe 2p 3/2  2.957" the 3/2 belongs to the level and is not read as the
    // factor.
    EXPECT_EQ(errors[0], "line 6: C 1s is listed twice");
    EXPECT_DOUBLE_EQ(t.Find(*ParseCoreLevel("C 1s"))->Rsf, 0.278);
    EXPECT_DOUBLE_EQ(*t.Find(*ParseCoreLevel("O 1s"))->Beta, 2.0);
    EXPECT_DOUBLE_EQ(t.Find(*ParseCoreLevel("Fe 2p3/2"))->Rsf, 2.957);
}

TEST(SensitivityFile, NamesEveryBadLine) {
    std::vector<std::string> errors;
    ParseSensitivityTable("C 1s 1\nCarbon 1.0\nO 1s\nN 1s -2\nF 1s 1 5\n", "bad.rsf", errors);
    const std::vector<std::string> expected{
        "line 2: \"Carbon\" is no core level", "line 3: no sensitivity factor after the level",
        "line 4: the sensitivity factor of N 1s must be above 0",
        "line 5: the asymmetry parameter of F 1s must lie in -1 .. 2"};
    EXPECT_EQ(errors, expected);
    // Cleared so that the last comparison sees the message of the unreadable file alone.
    errors.clear();
    LoadSensitivityFile("/nonexistent/table.rsf", errors);
    EXPECT_EQ(errors, std::vector<std::string>{"cannot read /nonexistent/table.rsf"});
}

}  // namespace
}  // namespace kiv
