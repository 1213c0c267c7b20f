// The background kinds and the Shirley tail in a spectrum's model.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>

#include "KindsFixture.h"
#include "components/kinds/KindRegistry.h"
#include "components/kinds/Peak.h"
#include "components/kinds/backgrounds/BackgroundMath.h"
#include "components/kinds/backgrounds/PolynomBackground.h"
#include "components/kinds/backgrounds/ShirleyBackground.h"
#include "components/kinds/backgrounds/TougaardBackground.h"
#include "components/kinds/tails/ShirleyTail.h"
#include "spectrum/SpectrumLoader.h"

using namespace kiv;
using namespace kiv::test;

namespace {

// The guard lets any test run first or alone: the kind lists are shared by the whole program, so
// registration happens once, by whichever test finds the list empty.
std::vector<Component1Dim*> Backgrounds() {
    if (BackgroundKinds().empty()) RegisterKinds();
    return Prototypes(BackgroundKinds());
}

// Energies and counts by channel. Both vectors have the same length, since MakeSpectrum indexes
// the counts by the size of the energies.
struct Data {
    std::vector<double> e, y;
};

// A Gauss peak at 1000 on a step from 300 (left) to 100 (right), energies 980..1020.
Data StepData(int n = 401) {
    // With the default 401 channels the spacing is 40 / 400 = 0.1, so channel i lies at 980 + 0.1
    // * i: channel 100 at 990, the peak at channel 200, channel 300 at 1010. The marker numbers in
    // the tests below are chosen on this grid.
    Data d;
    for (int i = 0; i < n; ++i) {
        const double e = 980 + 40.0 * i / (n - 1);
        const double x = (e - 1000) / 2;
        d.e.push_back(e);
        // The logistic term goes to 200 far left and to 0 far right, which gives the plateaus 300
        // and 100. The Gauss term has height 1000 and has died out long before either end, so
        // means taken there see only the step.
        d.y.push_back(100 + 200 / (1 + std::exp(x * 3)) + 1000 * std::exp(-x * x));
    }
    return d;
}

// Reads through GetValue for each channel of the spectrum, not just those between the markers, so
// the checks also cover how a kind continues outside its window.
std::vector<float> ValuesOf(Component1Dim& c) {
    std::vector<float> v;
    for (int i = 0; i < c.Data()->PointCount; ++i) v.push_back(c.GetValue(i));
    return v;
}

}  // namespace

TEST(BackgroundKinds, RegistryOrderAndNames) {
    const auto protos = Backgrounds();
    const char* names[] = {"Background|Polynom", "Background|Shirley", "Background|Tougaard", "Background|Wanier",
                           "Background|ArcTan"};
    // The kind number is not the position in the list: the fourth entry has number 7 and the fifth
    // number 6. Both the order and the numbers are pinned here.
    const int numbers[] = {1, 4, 5, 7, 6};
    ASSERT_EQ(protos.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(protos[i]->KindName, names[i]);
        EXPECT_EQ(protos[i]->KindNumber, numbers[i]);
        EXPECT_EQ(protos[i]->ComponentClass, ClassBackground);
        EXPECT_TRUE(protos[i]->Contributes);
        // New windows are made from prototypes, so a clone has to keep the dynamic class as well
        // as the name and number.
        const auto copy = protos[i]->Clone();
        EXPECT_STREQ(copy->ClassName(), protos[i]->ClassName());
        EXPECT_EQ(copy->KindName, names[i]);
        EXPECT_EQ(copy->KindNumber, numbers[i]);
    }
    ASSERT_EQ(MultilineKinds().size(), 4u);
    EXPECT_EQ(MultilineKinds()[3]->KindName, "MultiLine|Vibration/linear");
    ASSERT_EQ(TailKinds().size(), 1u);
    EXPECT_EQ(TailKinds()[0]->KindName, "Tail|Shirley");
    EXPECT_EQ(TailKinds()[0]->ComponentClass, ClassTail);
}

TEST(BackgroundKinds, ParametersByTerms) {
    const auto d = StepData();
    auto s = MakeSpectrum(d.e, d.y);
    struct Case { const char* fields; std::vector<std::string> names; };
    // The second field is a bit mask of terms, the lowest bit first. For Polynom 0xd is 1101 in
    // binary: bits 0, 2 and 3 give Energy shift, Intercept and Slope, and the clear bit 1 leaves
    // out Default. ArcTan shows its first three parameters even for 0x8, where only the BaseLevel
    // bit is set.
    const Case cases[] = {
        {"Polynom|0xd|0x0", {"Energy shift", "Intercept", "Slope"}},
        {"Polynom|0x3f|0x0", {"Energy shift", "Default", "Intercept", "Slope", "Quadratic", "Ternary"}},
        {"Shirley|0x3|0x0", {"Difference", "BaseLevel"}},
        {"Shirley|0xe|0x0", {"Difference", "BaseLevel", "Iterations", "Energy Gap"}},  // the difference is always there
        {"Tougaard|0xb|0x0", {"Univ B", "Univ C", "BaseLevel"}},
        {"Tougaard|0x1f|0x5", {"Univ B", "Univ C", "Univ D", "BaseLevel", "Energy Gap"}},
        {"Wanier|0xf|0x0", {"Treshold E0", "Multiplier A", "Exponent B", "BaseLevel"}},
        {"ArcTan|0x7|0x0", {"Energy", "Height", "Width"}},
        {"ArcTan|0x8|0x0", {"Energy", "Height", "Width", "BaseLevel"}},
    };
    for (const auto& c : cases) {
        Component1Dim* b = Create(*s, Backgrounds(), c.fields, 100, 300);
        ASSERT_NE(b, nullptr) << c.fields;
        // The count is asserted before the loop, because the loop indexes the expected names by
        // the component's own count.
        ASSERT_EQ(b->Count(), int(c.names.size())) << c.fields;
        for (int i = 0; i < b->Count(); ++i) EXPECT_EQ((*b)[i].Name, c.names[size_t(i)]) << c.fields;
        for (float v : ValuesOf(*b)) ASSERT_TRUE(std::isfinite(v)) << c.fields;
    }
    // The a/E term from a batch line: a default record.
    Component1Dim* p = Create(*s, Backgrounds(), "Polynom|0x6|0x0");
    // 0x6 sets bits 1 and 2 only. Without Energy shift the Default record moves up to index 0, so
    // parameter indices depend on the chosen terms.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ((*p)[0].Name, "Default");
    EXPECT_EQ((*p)[0].Value, 0);
    EXPECT_EQ((*p)[0].LowLimit, -100);
    EXPECT_EQ((*p)[0].HighLimit, 100);
}

TEST(PolynomBackground, LinearDefaultIsLineAroundMiddle) {
    const auto d = StepData();
    auto s = MakeSpectrum(d.e, d.y);
    auto* p = dynamic_cast<PolynomBackground*>(Create(*s, Backgrounds(), "Polynom|0xd|0x0", 50, 350));
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->ParameterValue(0), 1000, 1e-4);  // E0: middle of the shown range
    EXPECT_EQ((*p)[0].Flags, 2);
    const double b = p->ParameterValue(1), c = p->ParameterValue(2);
    EXPECT_LT(c, 0);  // falls from the left side to the right
    // Channels 0 and 400 lie outside the markers 50 and 350, so the line must hold beyond its
    // window too. The tolerance is relative to the intercept because GetValue returns a float.
    for (int i : {0, 123, 400}) EXPECT_NEAR(p->GetValue(i), b + c * (p->GetEnergy(i) - 1000), 1e-3 * std::abs(b));
    std::vector<std::string> info;
    p->GetInfo(info);
    EXPECT_EQ(info.back(), "Polynomial bckgnd, x-scale:Linear y-scale:Linear");
}

TEST(PolynomBackground, DialogChoiceEvaluationAndInfoAgree) {
    // Radio items: 0 "L&inear", 1 "1/C", 2 "Square&root", 3 "L&ogarithmic".
    struct Case { int xItem, yItem; int option; const char* info; };
    // Option keeps the code for x in its low byte and the code for y in the next one. The code is
    // not the radio item: items 0, 1, 2, 3 become 0, 2, 4, 3. Items x = 1 and y = 3 thus give 2
    // and 3, that is 0x0302.
    const Case cases[] = {
        {0, 0, 0x0000, "Polynomial bckgnd, x-scale:Linear y-scale:Linear"},
        {1, 3, 0x0302, "Polynomial bckgnd, x-scale:Reciprocal y-scale:Logarithmic"},
        {2, 1, 0x0204, "Polynomial bckgnd, x-scale:Square root y-scale:Reciprocal"},
        {3, 2, 0x0403, "Polynomial bckgnd, x-scale:Logarithmic y-scale:Square root"},
    };
    for (const auto& c : cases) {
        PolynomBackground p;
        // The dialog must be stored in the component before InitTermsDialog and ReadTermsDialog,
        // which take no argument and work on that member.
        p.TermsDialog = p.CreateTermsDialog();
        ASSERT_EQ(p.TermsDialog->Radios.size(), 2u);
        EXPECT_EQ(p.TermsDialog->Radios[0].Label, "Transform &E");
        EXPECT_EQ(p.TermsDialog->Radios[1].X, 205);
        p.InitTermsDialog();
        p.TermsDialog->Radios[0].Selection = c.xItem;
        p.TermsDialog->Radios[1].Selection = c.yItem;
        p.ReadTermsDialog();
        EXPECT_EQ(p.Option, c.option);
        EXPECT_EQ(p.ScaleInfo(), c.info);
    }
    // A recorded code keeps the evaluation's meaning: 3 is logarithmic.
    PolynomBackground p;
    // 3 << 8 is 0x0300: code 3 for y, code 0 for x. Renumbering the codes to match the radio items
    // would change the meaning of stored options.
    p.Option = 3 << 8;
    EXPECT_EQ(p.ScaleInfo(), "Polynomial bckgnd, x-scale:Linear y-scale:Logarithmic");
}

TEST(PolynomBackground, LogarithmicScaleStaysBounded) {
    const auto d = StepData();
    auto s = MakeSpectrum(d.e, d.y);
    Component1Dim* p = Create(*s, Backgrounds(), "Polynom|0xd|0x300", 50, 350);
    ASSERT_NE(p, nullptr);
    // Taken out of the envelope before its parameter is changed, so that what is removed is still
    // the shape that was added. The component is not put back, since only its own values are read
    // here.
    RemoveFromEnvelope(*p);
    // At 20 energy units from the middle a slope of 1e6 amounts to 2e7, far beyond what an
    // exponential can hold even in double. The values must therefore be limited at both ends; a
    // NaN would fail both comparisons as well.
    for (double slope : {-1e6, 1e6}) {
        (*p)[2].SetValue(slope, true);
        p->SetModified(true);
        for (float v : ValuesOf(*p)) {
            EXPECT_LE(v, 1e30f);
            EXPECT_GE(v, 1e-30f);
        }
    }
}

TEST(ArcTanBackground, FallingStepHasNegativeWidth) {
    const auto d = StepData();
    auto s = MakeSpectrum(d.e, d.y);
    Component1Dim* a = Create(*s, Backgrounds(), "ArcTan|0xf|0x0", 100, 300);
    ASSERT_NE(a, nullptr);
    const double w = a->ParameterValue(2);
    // Markers 100 and 300 stand at 990 and 1010, a distance of 20. A quarter of it is 5, and the
    // sign is negative because the counts fall towards higher energy.
    EXPECT_NEAR(w, -0.25 * 20, 1e-4);
    // With w = -5 the limits are -25 and -1. For a negative width the factor 5 gives the lower
    // limit and 0.2 the upper one, so the range stays ordered and does not reach zero.
    EXPECT_NEAR((*a)[2].LowLimit, 5 * w, 1e-4);
    EXPECT_NEAR((*a)[2].HighLimit, 0.2 * w, 1e-4);
    EXPECT_NEAR(a->ParameterValue(0), 1000, 1e-3);
    EXPECT_GT(a->GetValue(0), a->GetValue(400));
    // Without the constant term: three parameters and no base level in the values.
    Component1Dim* n = Create(*s, Backgrounds(), "ArcTan|0x7|0x0", 100, 300);
    ASSERT_EQ(n->Count(), 3);
    const double e0 = n->ParameterValue(0), h = n->ParameterValue(1);
    // The base level is passed as 0, so a leftover constant in the kind's values would show up as
    // a difference.
    EXPECT_NEAR(n->GetValue(200), bgmath::ArcTanValue(n->GetEnergy(200), e0, h, n->ParameterValue(2), 0), 1e-3);
}

TEST(ShirleyBackground, EstimateAndPasses) {
    const auto d = StepData();
    auto s = MakeSpectrum(d.e, d.y);
    auto* sh = dynamic_cast<ShirleyBackground*>(Create(*s, Backgrounds(), "Shirley|0x3|0x0", 60, 340));
    ASSERT_NE(sh, nullptr);
    // The markers 60 and 340 stand at 986 and 1014, well on the plateaus: 300 - 100 gives the
    // difference 200, and the right side gives the base level 100.
    EXPECT_NEAR(sh->ParameterValue(0), 200, 2);  // left mean minus right mean
    EXPECT_NEAR(sh->ParameterValue(1), 100, 1);
    EXPECT_EQ((*sh)[0].Flags, 1);
    // The value itself is not needed; the read makes sure the background has been evaluated before
    // LastPasses is looked at.
    sh->GetValue(0);
    EXPECT_GT(sh->LastPasses, 1);  // no Iterations term: iterated to convergence
    // Left side lower than the right: no negative step, the difference goes into the step uncertainty.
    std::vector<double> rising(d.y.rbegin(), d.y.rend());
    auto s2 = MakeSpectrum(d.e, rising);
    Component1Dim* r = Create(*s2, Backgrounds(), "Shirley|0x3|0x0", 60, 340);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->ParameterValue(0), 0);
    EXPECT_GT((*r)[0].Step, 150);
}

TEST(ShirleyBackground, ReproducesStepOfSyntheticSpectrum) {
    // Peak plus the converged Shirley step of itself: D = 150, B = 40.
    const int n = 301;
    std::vector<double> e(n), p(n), y(n);
    for (int i = 0; i < n; ++i) {
        e[size_t(i)] = 500 + 0.1 * i;
        const double x = (e[size_t(i)] - 515) / 1.2;
        p[size_t(i)] = 2000 * std::exp(-x * x);
    }
    std::vector<double> w(n);
    // Integration weights for a spacing of 0.1: the full spacing inside and half of it at the two
    // ends, as in the trapezoidal rule. The loop also sets the last weight, which is overwritten
    // below.
    for (int i = 1; i < n; ++i) w[size_t(i)] = 0.1;
    w[0] = 0.05;
    w[size_t(n - 1)] = 0.05;
    double total = 0;
    for (int i = 0; i < n; ++i) total += p[size_t(i)] * w[size_t(i)];
    double run = 0;
    std::vector<double> bg(n);
    // The sum runs from the high-energy end, so the background is 40 at the last channel and
    // reaches 40 + 150 = 190 at the first. Because y minus this background is exactly the peak,
    // another Shirley pass returns the same background.
    for (int i = n - 1; i >= 0; --i) {
        run += p[size_t(i)] * w[size_t(i)];
        // The running sum already includes channel i itself. At the peak top one channel is worth
        // about 150 * 200 / 4254, or 7 counts, so the tolerance of 0.05 below also fixes this
        // convention.
        bg[size_t(i)] = 40 + 150 * run / total;
        y[size_t(i)] = p[size_t(i)] + bg[size_t(i)];
    }
    auto s = MakeSpectrum(e, y);
    Component1Dim* sh = Create(*s, Backgrounds(), "Shirley|0x7|0x0", 20, 280);
    ASSERT_NE(sh, nullptr);
    // The parameters are set to the known 150 and 40, with 10 passes, so the test checks the
    // evaluation and not the start estimate. The order matters: remove from the envelope, change,
    // mark as modified, add again.
    RemoveFromEnvelope(*sh);
    (*sh)[0].SetValue(150, true);
    (*sh)[1].SetValue(40, true);
    (*sh)[2].SetValue(10, true);
    sh->SetModified(true);
    AddToEnvelope(*sh);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(sh->GetValue(i), bg[size_t(i)], 0.05) << i;
}

TEST(TougaardBackground, MaterialChoiceAndPresets) {
    TougaardBackground t;
    t.TermsDialog = t.CreateTermsDialog();
    t.InitTermsDialog();
    ASSERT_EQ(t.TermsDialog->Radios.size(), 1u);
    EXPECT_FALSE(t.TermsDialog->Radios[0].Enabled);
    // Box 2 is the term Univ D, bit 2 of the mask. The material choice is enabled only with it,
    // and the box handler is called by hand because no dialog is running.
    t.TermsDialog->Boxes[2].Checked = true;
    TougaardBackground::OnMaterialBox(*t.TermsDialog);
    EXPECT_TRUE(t.TermsDialog->Radios[0].Enabled);
    t.TermsDialog->Radios[0].Selection = 4;  // "&Aluminium"
    t.ReadTermsDialog();
    // The stored option is the radio item plus one: item 4 becomes 5, and 0 remains for no
    // material. Terms becomes 15, bits 0 to 3, with Univ D added to B, C and BaseLevel.
    EXPECT_EQ(t.Option, 5);
    EXPECT_EQ(t.Terms, 15u);

    const auto d = StepData();
    auto s = MakeSpectrum(d.e, d.y);
    // Option 5 is the value the dialog part above produced, so the same code must select the
    // preset parameters. Without Univ D, as in 0xb further down, B and C start from the general
    // values.
    Component1Dim* al = Create(*s, Backgrounds(), "Tougaard|0xf|0x5", 100, 300);
    ASSERT_NE(al, nullptr);
    EXPECT_FLOAT_EQ(float(al->ParameterValue(0)), 16.5f);
    EXPECT_FLOAT_EQ(float(al->ParameterValue(1)), 230.0f);
    EXPECT_FLOAT_EQ(float(al->ParameterValue(2)), 4.5f);
    Component1Dim* un = Create(*s, Backgrounds(), "Tougaard|0xb|0x0", 100, 300);
    ASSERT_EQ(un->Count(), 3);
    EXPECT_EQ(un->ParameterValue(0), 2866);
    EXPECT_EQ(un->ParameterValue(1), 1643);
    // The highest channel holds the base level; below the peak the loss tail rises.
    EXPECT_FLOAT_EQ(un->GetValue(400), float(un->ParameterValue(2)));
    EXPECT_GT(un->GetValue(0), un->GetValue(400));
}

// A kinetic-energy table shown on the binding scale keeps its losses below
// the peak in kinetic energy.
TEST(TougaardBackground, BindingScaleKeepsTheKineticValues) {
    const auto d = StepData();
    auto kinetic = MakeSpectrum(d.e, d.y);
    auto binding = MakeSpectrum(d.e, d.y, true, 1486.6f);
    Component1Dim* k = Create(*kinetic, Backgrounds(), "Tougaard|0xb|0x0", 100, 300);
    Component1Dim* b = Create(*binding, Backgrounds(), "Tougaard|0xb|0x0", 100, 300);
    ASSERT_TRUE(k && b);
    // If the losses followed the shown scale, they would pile up at the other end of the table.
    // The margin of 10 counts rules out a curve that is merely flat.
    EXPECT_GT(b->GetValue(0), b->GetValue(400) + 10);
    for (int c = 0; c <= 400; c += 20) EXPECT_FLOAT_EQ(b->GetValue(c), k->GetValue(c)) << c;
}

// The threshold stands at the marker on the high-kinetic-energy side, the
// law rises from it towards lower kinetic energy, on either scale.
TEST(WanierBackground, FlatToThresholdOnBothScales) {
    const auto d = StepData();
    for (bool binding : {false, true}) {
        // The excitation energy is given in both rounds; only the scale flag differs.
        auto s = MakeSpectrum(d.e, d.y, binding, 1486.6f);
        Component1Dim* w = Create(*s, Backgrounds(), "Wanier|0xf|0x0", 150, 250);
        ASSERT_NE(w, nullptr);
        const float base = float(w->ParameterValue(3));
        const auto v = ValuesOf(*w);
        // The comparison is exact: from marker 250 upwards, at 1005 and above, the law must add
        // nothing at all, not just little. The base is converted to float first to match the
        // stored values.
        for (int c = 250; c <= 400; ++c) EXPECT_EQ(v[size_t(c)], base) << c;
        for (int c = 0; c < 250; ++c) ASSERT_TRUE(std::isfinite(v[size_t(c)])) << c;
        // Continuous at the threshold and growing away from it.
        EXPECT_LT(std::abs(v[249] - base), std::abs(v[150] - base));
        EXPECT_GT(v[150], base);
    }
}

TEST(ShirleyTail, AddsShareOfPeakIntensityBelowIt) {
    const auto d = StepData();
    auto s = MakeSpectrum(d.e, d.y);
    if (PeakKinds().empty()) RegisterKinds();
    // Markers 180 and 220 stand at 998 and 1002, around the peak top.
    Component1Dim* g = Create(*s, Prototypes(PeakKinds()), "Gauss|0x7|0x0", 180, 220);
    ASSERT_NE(g, nullptr);
    auto* peak = dynamic_cast<Peak*>(g);
    ASSERT_NE(peak, nullptr);
    // Taken before the tail is attached, as the reference for what the tail adds.
    std::vector<float> plain = ValuesOf(*g);
    Component1Dim* t = Create(*s, Prototypes(TailKinds()), "Shirley|0x1|0x0");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->ParameterValue(0), 0.05);
    // Integer division: 802 / 3 is 267, which is why the unit step is checked at channels 267 and
    // 268 below.
    EXPECT_EQ(dynamic_cast<ShirleyTail*>(t)->ReferenceChannel, 2 * 401 / 3);
    // The peak leaves the envelope with its old shape, before the link changes its values;
    // otherwise more could be taken out than was put in.
    RemoveFromEnvelope(*g);
    // The link is made by hand and needs both directions: the peak lists the tail in Attachments,
    // and the tail lists the peak in Dependents.
    g->Attachments.push_back(t);
    t->Dependents.push_back(g);
    g->SetModified(true);
    AddToEnvelope(*g);
    const auto withTail = ValuesOf(*g);
    // Far below the peak the step is 5 % of the peak's intensity.
    EXPECT_NEAR(withTail[5] - plain[5], 0.05 * peak->PeakHeightValue, 1e-3 * peak->PeakHeightValue);
    // Channel 395 is at 1019.5, above the peak, where the tail must add nothing.
    EXPECT_NEAR(withTail[395], plain[395], 1e-6);
    // The peak's channel range has to reach down to the tail, or the step would be cut off where
    // the bare Gauss ends.
    EXPECT_LE(g->FirstChannel, 5);
    // Its own window shows the unit step around the reference channel.
    EXPECT_EQ(t->GetValue(267), 1.0f);
    EXPECT_EQ(t->GetValue(268), 0.0f);
    EXPECT_FLOAT_EQ(t->GetValue(200), 0.05f);
}

TEST(BackgroundProperty, NoNanOrInfinityOnRealSpectra) {
    namespace fs = std::filesystem;
    const auto protos = Backgrounds();
    const char* kinds[] = {"Polynom|0x3d|0x0", "Polynom|0xf|0x302", "Polynom|0xd|0x403", "Shirley|0xf|0x0",
                           "Tougaard|0x1f|0x3",  "Tougaard|0x1b|0x0", "Wanier|0xf|0x0",     "ArcTan|0xf|0x0"};
    int spectra = 0;
    for (const auto& entry : fs::recursive_directory_iterator(KIV_TEST_DATA)) {
        if (!entry.is_regular_file()) continue;
        const std::string path = entry.path().string();
        if (path.find("/columns/") == std::string::npos && path.find("/vamas/") == std::string::npos) continue;
        LoadOutcome out = LoadSpectrumFile(path, nullptr);
        if (!out.Ok) continue;
        for (auto& loaded : out.Spectra) {
            auto* s = dynamic_cast<Spectrum1Dim*>(loaded.Spectrum.get());
            // An empty spectrum is skipped also because std::clamp below needs its upper bound n -
            // 1 to be at least 0.
            if (!s || s->PointCount < 1) continue;
            ++spectra;
            const int n = s->PointCount;
            // Markers anywhere: at the edges, together, crossed, single channels.
            const std::pair<int, int> markers[] = {{0, n - 1}, {0, 0}, {n - 1, n - 1}, {n / 3, 2 * n / 3},
                                                   {n / 2, n / 2}, {2 * n / 3, n / 3}, {1, n - 2}};
            for (const auto& [m1, m2] : markers)
                for (const char* kind : kinds) {
                    // The clamp matters for very short spectra: with one channel the last pair is
                    // 1 and -1, and AddWindow would take the -1 as no marker given. After clamping
                    // both are 0.
                    Component1Dim* b = Create(*s, protos, kind, std::clamp(m1, 0, n - 1), std::clamp(m2, 0, n - 1));
                    ASSERT_NE(b, nullptr) << path << " " << kind;
                    for (int i = 0; i < n; ++i)
                        ASSERT_TRUE(std::isfinite(s->GetEnvelope(i))) << path << " " << kind << " channel " << i;
                    Component1Dim* root = s->CurrentComponents().front()->As1Dim();
                    ASSERT_TRUE(std::isfinite(root->ComputeChiSquare())) << path << " " << kind;
                    // Removes the window just added, which is the last in the list, so each of the
                    // 56 combinations of markers and kinds starts from the loaded components.
                    RemoveComponent(*s, int(s->CurrentComponents().size()) - 1);
                }
        }
    }
    // Files that do not load are passed over silently, so without this count the test could
    // succeed having checked nothing.
    EXPECT_GT(spectra, 10);
}

TEST(ShirleyTail, GapAndSlopeTermsStayFinite) {
    const auto d = StepData();
    if (PeakKinds().empty()) RegisterKinds();
    // The share of bit 0 is set in each case; bits 1 and 2 add the further terms singly and then
    // together.
    for (const char* terms : {"Shirley|0x3|0x0", "Shirley|0x5|0x0", "Shirley|0x7|0x0"}) {
        // A fresh spectrum for each case keeps the peaks and tails of earlier rounds out of the
        // envelope.
        auto s = MakeSpectrum(d.e, d.y);
        Component1Dim* g = Create(*s, Prototypes(PeakKinds()), "Gauss|0x7|0x0", 180, 220);
        Component1Dim* t = Create(*s, Prototypes(TailKinds()), terms);
        ASSERT_NE(t, nullptr);
        RemoveFromEnvelope(*g);
        g->Attachments.push_back(t);
        t->Dependents.push_back(g);
        g->SetModified(true);
        AddToEnvelope(*g);
        for (int i = 0; i < s->PointCount; ++i) {
            ASSERT_TRUE(std::isfinite(s->GetEnvelope(i))) << terms;
            ASSERT_TRUE(std::isfinite(t->GetValue(i))) << terms;
        }
        // Channel 20 is at 982, 18 below the peak, where practically all of the value comes from
        // the tail.
        EXPECT_GT(g->GetValue(20), 0.0f) << terms;
    }
}

// The envelope reads a kind's values as one array where the kind offers it;
// that array must answer what GetValue answers, for every kind.
TEST(AllKinds, DirectValuesAgreeWithGetValue) {
    const auto d = StepData();
    if (PeakKinds().empty()) RegisterKinds();
    int compared = 0;
    for (KindList* registry : {&BackgroundKinds(), &PeakKinds(), &MultilineKinds(), &TailKinds()}) {
        for (Component1Dim* prototype : Prototypes(*registry)) {
            auto s = MakeSpectrum(d.e, d.y);
            Component1Dim* peak = Create(*s, Prototypes(PeakKinds()), "Gauss|0x7|0x0", 180, 220);
            ASSERT_NE(peak, nullptr);
            const std::string& name = prototype->KindName;
            // The fields start with the subtype, so the class in front of the bar is dropped:
            // "Tail|Shirley" becomes "Shirley|0x1|0x0".
            const std::string fields = name.substr(name.find('|') + 1) + "|0x1|0x0";
            // Only this one prototype is offered, because the subtype alone is ambiguous: Shirley
            // is both a background and a tail.
            Component1Dim* c = Create(*s, {prototype}, fields, 150, 250);
            ASSERT_NE(c, nullptr) << fields;
            ComponentBase::ValueSpan span;
            // A kind may decline to offer an array and is then skipped; the count at the end makes
            // sure that enough kinds were really compared.
            if (!c->DirectValues(span)) continue;
            ++compared;
            for (int ch = 0; ch < s->PointCount; ++ch) {
                // Data begins at channel First, not at channel 0, and channels outside First..Last
                // count as zero. GetValue must then return exactly zero there as well.
                const float direct = ch >= span.First && ch <= span.Last ? span.Data[ch - span.First] : 0.0f;
                ASSERT_EQ(direct, c->GetValue(ch)) << fields << " channel " << ch;
            }
        }
    }
    EXPECT_GE(compared, 10);
}

// The default Shirley background is the converged one; the Iterations term
// keeps a fixed number of passes on request.
TEST(ShirleyBackground, DefaultIsConvergedIterationsOnRequest) {
    const auto d = StepData();
    auto s = MakeSpectrum(d.e, d.y);
    Component1Dim* sh = Create(*s, Backgrounds(), "Shirley|0x3|0x0", 60, 340);
    Component1Dim* one = Create(*s, Backgrounds(), "Shirley|0x7|0x0", 60, 340);
    ASSERT_TRUE(sh && one);
    RemoveFromEnvelope(*one);
    (*one)[2].SetValue(1.0, true);
    one->SetModified(true);
    AddToEnvelope(*one);
    bgmath::ShirleySetup set;
    set.lo = set.first = 0;
    set.hi = set.last = 400;
    set.difference = sh->ParameterValue(0);
    set.base = sh->ParameterValue(1);
    // With tolerance 0 and up to 5000 passes the reference is held to a stricter standard than the
    // kind itself. It covers the whole spectrum and takes its difference and base from the default
    // component, so only the iteration can differ.
    set.iterations = 5000;
    set.tolerance = 0;
    std::vector<double> reference(401), work;
    bgmath::ShirleyCompute(d.e, d.y, set, reference, work);
    double converged = 0, single = 0;
    for (int c = 0; c <= 400; ++c) {
        converged = std::max(converged, std::fabs(sh->GetValue(c) - reference[size_t(c)]));
        single = std::max(single, std::fabs(one->GetValue(c) - reference[size_t(c)]));
    }
    // With a difference near 200 the default may be off by about 0.002 counts, while a single pass
    // must miss by more than 0.2. The second bound shows that the data can tell the two apart.
    EXPECT_LT(converged, 1e-5 * set.difference);
    EXPECT_GT(single, 1e-3 * set.difference);
    EXPECT_EQ(dynamic_cast<ShirleyBackground*>(one)->LastPasses, 1);
}
