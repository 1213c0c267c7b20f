#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "../components/Support.h"
#include "components/kinds/Peak.h"
#include "components/kinds/peaks/AsymmetricPeaks.h"
#include "components/kinds/peaks/SymmetricPeaks.h"
#include "components/kinds/peaks/VoigtFunctions.h"

#ifdef KIV_HAVE_CERF
#include <cerf.h>
#endif

namespace kiv {
namespace {

using test::AddWindow;
using test::CreateFromBatch;
using test::MakeSpectrum;
using test::RecordingUi;

// The registered prototype of a peak kind, by its name.
Component1Dim* KindNamed(const std::string& name) {
    for (const auto& k : PeakKinds())
        if (k->KindName == name) return k.get();
    ADD_FAILURE() << "no peak kind " << name;
    return nullptr;
}

constexpr double K = 1.6651097890139386;
constexpr double S = 0.832554611157698;

// A 1001-channel spectrum over 0..100 with flat counts and a tiny count
// resolution, and one peak of a kind whose parameters the test sets.
struct PeakFixture : ::testing::Test {
    PeakFixture() {
        RegisterKinds();
        s = MakeSpectrum(1001, 0.0, 0.1, [](int i) { return 1.0 + (i % 2); });
        s->MinCountStep = 1e-6f;
    }
    Peak* Make(const std::string& fields) {
        AddWindow(*s);
        Component1Dim* c = CreateFromBatch(*s, PeakKinds(), fields, ui);
        return dynamic_cast<Peak*>(c);
    }
    // Sets parameters 0.. to values (no clamping) and recomputes.
    static void Set(Peak* p, std::initializer_list<double> values) {
        int i = 0;
        for (double v : values) {
            (*p)[i].LowLimit = -1e30f;
            (*p)[i].HighLimit = 1e30f;
            (*p)[i++].SetValue(v, true);
        }
        p->SetModified(true);
        p->GetValue(0);
    }
    double Energy(int c) const { return 0.1 * c; }
    RecordingUi ui;
    std::unique_ptr<Spectrum1Dim> s;
};

TEST_F(PeakFixture, RegistryOrderAndIdentification) {
    const struct {
        const char* kind;
        const char* className;
        int number;
    } expected[] = {
        {"Peak|Gauss", "GaussPeak", 1},          {"Peak|Lorentz", "LorentzPeak", 2},
        {"Peak|pVoigt", "PseudoVoigtPeak", 11},  {"Peak|Voigt-2", "Voigt2Peak", 12},
        {"Peak|Voigt-4", "Voigt4Peak", 13},      {"Peak|Voigt-6", "Voigt6Peak", 14},
        {"Peak|Doniach-Sunjic", "DoniachSunjicPeak", 5},
        {"Peak|PCI-Kuchiev", "PciKuchievPeak", 4}, {"Peak|Drude", "DrudePeak", 8},
    };
    const KindList& kinds = PeakKinds();
    ASSERT_EQ(kinds.size(), std::size(expected));
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(kinds[i]->KindName, expected[i].kind);
        EXPECT_STREQ(kinds[i]->ClassName(), expected[i].className);
        EXPECT_EQ(kinds[i]->KindNumber, expected[i].number);
        EXPECT_EQ(kinds[i]->ComponentClass, ClassPeak);
        EXPECT_TRUE(kinds[i]->Contributes);
        // A clone is of the same kind, not of the kind it derives from.
        const auto copy = kinds[i]->Clone();
        EXPECT_STREQ(copy->ClassName(), expected[i].className);
        EXPECT_EQ(copy->KindName, expected[i].kind);
        EXPECT_EQ(copy->KindNumber, expected[i].number);
    }
}

TEST_F(PeakFixture, TermsDialogsAndWhatTheyGive) {
    const struct {
        const char* kind;
        std::size_t boxes;
        bool radioEnabled;
        int radioSelection;
        std::uint32_t termsRead;
        bool asymmetric;
    } cases[] = {
        {"Peak|Gauss", 4, false, 1, 0x00, false},
        {"Peak|pVoigt", 5, false, 1, 0x10, false},           // mixing box always
        {"Peak|Voigt-4", 5, true, 0, 0x10, false},           // Lorentz width box, intensity as area
        {"Peak|Doniach-Sunjic", 4, false, 1, 0x08, true},    // fourth box always
        {"Peak|Drude", 4, false, 1, 0x00, false},
    };
    for (const auto& c : cases) {
        Component1Dim* proto = KindNamed(c.kind);
        ASSERT_NE(proto, nullptr);
        proto->TermsDialog = proto->CreateTermsDialog();
        ASSERT_TRUE(proto->TermsDialog);
        proto->InitTermsDialog();
        const TermsDialogSpec& d = *proto->TermsDialog;
        EXPECT_EQ(d.Title, "Select " + proto->KindName + " terms");
        EXPECT_EQ(d.Boxes.size(), c.boxes) << proto->KindName;
        ASSERT_EQ(d.Radios.size(), 1u);
        EXPECT_EQ(d.Radios[0].Label, "Intensity is");
        EXPECT_EQ(d.Radios[0].Enabled, c.radioEnabled) << proto->KindName;
        EXPECT_EQ(d.Radios[0].Selection, c.radioSelection) << proto->KindName;
        for (int k = 0; k < 3; ++k) EXPECT_FALSE(d.Boxes[k].Enabled);
        proto->ReadTermsDialog();
        EXPECT_EQ(proto->Terms, c.termsRead) << proto->KindName;
        EXPECT_EQ(dynamic_cast<Peak*>(proto)->Asymmetric, c.asymmetric) << proto->KindName;
        proto->TermsDialog.reset();
    }
    Component1Dim* voigt = KindNamed("Peak|Voigt-6");
    ASSERT_NE(voigt, nullptr);
    voigt->TermsDialog = voigt->CreateTermsDialog();
    voigt->InitTermsDialog();
    EXPECT_EQ(voigt->TermsDialog->Boxes[2].Label, "&Gauss Width");
    EXPECT_EQ(voigt->TermsDialog->Boxes[2].Y, 65);
    EXPECT_EQ(voigt->TermsDialog->Boxes[4].Label, "&Lorentz width");
    voigt->TermsDialog->Radios[0].Selection = 1;  // "&Height"
    voigt->ReadTermsDialog();
    EXPECT_EQ(voigt->Terms, 0x12u);
    voigt->TermsDialog.reset();
}

TEST_F(PeakFixture, EstimateFromTheResidualBetweenTheMarkers) {
    const double counts[] = {0, 0, 1, 5, 20, 50, 20, 5, 1, 0, 0};
    auto small = MakeSpectrum(11, 10, 1, [&](int i) { return counts[i]; });
    AddWindow(*small);
    auto* p = dynamic_cast<Peak*>(CreateFromBatch(*small, PeakKinds(), "Gauss|0x0|0x0", ui));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->FirstMarker, 4);
    EXPECT_EQ(p->LastMarker, 6);
    EXPECT_DOUBLE_EQ((*p)[0].Value, 15.0);
    EXPECT_FLOAT_EQ((*p)[0].LowLimit, 14.0f);
    EXPECT_FLOAT_EQ((*p)[0].HighLimit, 16.0f);
    EXPECT_DOUBLE_EQ((*p)[1].Value, 50.0);
    EXPECT_FLOAT_EQ((*p)[1].Step, 1.0f);  // the uncertainty at the maximum
    EXPECT_FLOAT_EQ((*p)[1].LowLimit, 10.0f);
    EXPECT_FLOAT_EQ((*p)[1].HighLimit, 250.0f);
    EXPECT_DOUBLE_EQ((*p)[2].Value, 2.0);
    EXPECT_EQ((*p)[0].Precision, small->EnergyAxis.Precision + 1);
    EXPECT_EQ((*p)[0].Name, "Energy");
    EXPECT_EQ((*p)[1].Name, "Intensity");
    EXPECT_EQ((*p)[2].Name, "Width");
}

// A peak centred on an end channel of the spectrum (0 .. 100 eV) walks
// inward: the half that lies on the spectrum is all there.
TEST_F(PeakFixture, APeakCentredOnAnEndChannelWalksInward) {
    for (const double centre : {0.0, 100.0}) {
        Peak* p = Make("Gauss|0x0|0x0");
        Set(p, {centre, 100.0, 2.0});
        const int edge = centre == 0.0 ? 0 : 1000, inward = centre == 0.0 ? 10 : 990;  // 1 eV in
        EXPECT_NEAR(p->GetValue(edge), 100.0, 1e-4) << centre;
        EXPECT_NEAR(p->GetValue(inward), 100.0 * std::exp(-K * K / 4.0), 1e-3) << centre;
        EXPECT_EQ(centre == 0.0 ? p->FirstChannel : p->LastChannel, edge) << centre;
        EXPECT_GT(p->LastChannel - p->FirstChannel, 20) << centre;
    }
}

TEST_F(PeakFixture, CoincidingMarkersWidenToThreeChannels) {
    const struct {
        int marker;
        int first, last;
    } cases[] = {{5, 4, 6}, {0, 0, 2}};
    for (const auto& c : cases) {
        auto flat = MakeSpectrum(11, 10, 1, [](int) { return 0.0; });
        Component1Dim* w = AddWindow(*flat);
        w->FirstMarker = w->LastMarker = c.marker;
        auto* p = dynamic_cast<Peak*>(CreateFromBatch(*flat, PeakKinds(), "Gauss|0x0|0x0", ui));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->FirstMarker, c.first) << c.marker;
        EXPECT_EQ(p->LastMarker, c.last) << c.marker;
    }
}

// The asymmetry term bit alone decides, as the terms dialog's box does;
// what an earlier dialog left on the prototype does not leak into a line.
TEST_F(PeakFixture, AsymmetryTermFromABatchLine) {
    dynamic_cast<Peak*>(KindNamed("Peak|Gauss"))->Asymmetric = true;
    Peak* plain = Make("Gauss|0x0|0x0");
    EXPECT_FALSE(plain->Asymmetric);
    EXPECT_EQ(plain->Count(), 3);
    dynamic_cast<Peak*>(KindNamed("Peak|Gauss"))->Asymmetric = false;
    Peak* skew = Make("Gauss|0x8|0x0");
    EXPECT_TRUE(skew->Asymmetric);
    ASSERT_EQ(skew->Count(), 4);
    EXPECT_EQ((*skew)[3].Name, "Asymmetry");
}

TEST_F(PeakFixture, WalkBelowTheCountResolutionKeepsTwoChannels) {
    Peak* p = Make("Gauss|0x0|0x0");
    s->MinCountStep = 1.0f / peakconst::WalkResolution;
    Set(p, {50.0, 0.5, 2.0});
    EXPECT_EQ(p->FirstChannel, 500);
    EXPECT_EQ(p->LastChannel, 501);
}

TEST_F(PeakFixture, GaussIsExactlyZeroBeyondItsCutOff) {
    Peak* p = Make("Gauss|0x0|0x0");
    Set(p, {50.0, 1e6, 2.0});
    // |d| k / W >= 3.4 from |d| >= 4.0836...: the walk stops there at the latest.
    EXPECT_EQ(p->FirstChannel, 459);
    EXPECT_EQ(p->LastChannel, 541);
    EXPECT_EQ(p->GetValue(459), 0.0f);
    EXPECT_GT(p->GetValue(460), 0.0f);
    EXPECT_NEAR(p->GetValue(500), 1e6, 1e-6 * 1e6);
    EXPECT_NEAR(p->GetValue(510), 1e6 * std::exp(-K * K / 4.0), 1.0);
}

TEST_F(PeakFixture, AHighLorentzWalksToTheEdges) {
    Peak* p = Make("Lorentz|0x0|0x0");
    Set(p, {50.0, 1e9, 2.0});
    EXPECT_EQ(p->FirstChannel, 0);
    EXPECT_EQ(p->LastChannel, 1000);
}

TEST_F(PeakFixture, AsymmetryStretchesOneSide) {
    dynamic_cast<Peak*>(KindNamed("Peak|Gauss"))->Asymmetric = true;
    Peak* p = Make("Gauss|0x8|0x0");
    dynamic_cast<Peak*>(KindNamed("Peak|Gauss"))->Asymmetric = false;
    Set(p, {50.0, 100.0, 2.0, 0.5});
    // d > 0 is multiplied by 1.5, d < 0 by 0.5.
    EXPECT_NEAR(p->GetValue(510), 100 * std::exp(-std::pow(1.5 * K / 2, 2)), 1e-3);
    EXPECT_NEAR(p->GetValue(490), 100 * std::exp(-std::pow(0.5 * K / 2, 2)), 1e-3);
}

TEST_F(PeakFixture, ShapesAgainstTheirLimitingCases) {
    Peak* lorentz = Make("Lorentz|0x0|0x0");
    Set(lorentz, {50.0, 100.0, 2.0});
    Peak* gauss = Make("Gauss|0x0|0x0");
    Set(gauss, {50.0, 100.0, 2.0});
    const struct {
        const char* fields;
        std::initializer_list<double> values;
        Peak* like;
    } cases[] = {
        {"pVoigt|0x10|0x0", {50.0, 100.0, 2.0, 1.0}, lorentz},
        {"pVoigt|0x10|0x0", {50.0, 100.0, 2.0, 0.0}, gauss},
        {"Doniach-Sunjic|0x8|0x0", {50.0, 100.0, 2.0, 0.0}, lorentz},
        {"PCI-Kuchiev|0x8|0x0", {50.0, 100.0, 2.0, 0.0}, lorentz},
        {"PCI-Kuchiev|0x8|0x0", {50.0, 100.0, 2.0, 1e-7}, lorentz},  // factor 1 below 1e-6
    };
    for (const auto& c : cases) {
        Peak* p = Make(c.fields);
        Set(p, c.values);
        for (int ch = 440; ch <= 560; ch += 7)
            EXPECT_NEAR(p->GetValue(ch), c.like->GetValue(ch), 2e-5 * 100) << c.fields << " " << ch;
    }
}

TEST_F(PeakFixture, AsymmetricShapesLeanTheRightWay) {
    Peak* ds = Make("Doniach-Sunjic|0x8|0x0");
    Set(ds, {50.0, 100.0, 2.0, 0.3});
    // With the phase (1 - a) atan(d / g) + pi a / 2 the slow side is d < 0.
    EXPECT_LT(ds->GetValue(530), ds->GetValue(470));
    Peak* pci = Make("PCI-Kuchiev|0x8|0x0");
    Set(pci, {50.0, 100.0, 2.0, 0.5});
    EXPECT_GT(pci->GetValue(530), pci->GetValue(470));
    Set(pci, {50.0, 100.0, 2.0, -0.5});
    EXPECT_LT(pci->GetValue(530), pci->GetValue(470));
}

TEST_F(PeakFixture, DrudeHeightAtItsEnergy) {
    Peak* p = Make("Drude|0x0|0x0");
    ASSERT_EQ(p->Count(), 3);
    EXPECT_EQ((*p)[0].Name, "Peak Energy");
    Set(p, {50.0, 1000.0, 2.0});
    EXPECT_NEAR(p->GetValue(500), 1000.0 / (50.0 * 2.0), 1e-4);
}

// peaks.dat lists most kinds as stored; the Drude oscillator in atomic units
// (energy and width in hartree, intensity in hartree squared), one or two
// digits finer.
TEST_F(PeakFixture, ReportedParametersInTheKindsUnits) {
    constexpr double eV = 1.0 / 27.2114;  // hartree; the table's factor holds 5 digits of it
    const struct {
        const char* fields;
        double factor[3];
        int extraDigits[3];
    } cases[] = {
        {"Gauss|0x0|0x0", {1, 1, 1}, {0, 0, 0}},
        {"Voigt-2|0x10|0x0", {1, 1, 1}, {0, 0, 0}},
        {"Drude|0x0|0x0", {eV, eV * eV, eV}, {1, 2, 1}},
    };
    for (const auto& c : cases) {
        Peak* p = Make(c.fields);
        ASSERT_NE(p, nullptr) << c.fields;
        Set(p, {50.0, 1000.0, 2.0});
        for (int k = 0; k < 3; ++k) {
            const Peak::ReportColumn column = p->ReportedParameter(k);
            EXPECT_NEAR(column.Value, (*p)[k].EffectiveValue() * c.factor[k], 1e-4 * std::fabs(column.Value))
                << c.fields << " " << k;
            const int stored = (*p)[k].Precision;
            EXPECT_EQ(column.Precision, stored >= 0 ? stored + c.extraDigits[k] : stored) << c.fields << " " << k;
        }
    }
}

TEST_F(PeakFixture, VoigtWidthsAndIntensityOfANewPeak) {
    auto estimate = [&](const std::string& fields) {
        auto spectrum = MakeSpectrum(101, 280, 0.1, test::GaussCounts(280, 0.1, 285, 1000, 1.0, 10));
        AddWindow(*spectrum);
        Component1Dim* c = CreateFromBatch(*spectrum, PeakKinds(), fields, ui);
        std::vector<Parameter> values(c->Parameters);
        return std::make_pair(values, dynamic_cast<Voigt2Peak*>(c) ? dynamic_cast<Voigt2Peak*>(c)->ProfileHeight() : 0.0);
    };
    const std::vector<Parameter> gauss = estimate("Gauss|0x0|0x0").first;
    const double w = 0.6097560975609756 * gauss[2].Value;
    for (const char* fields : {"Voigt-2|0x10|0x0", "Voigt-4|0x10|0x0", "Voigt-6|0x10|0x0"}) {
        const auto [v, height] = estimate(fields);
        ASSERT_EQ(v.size(), 4u);
        EXPECT_NEAR(v[2].Value, w, 1e-9) << fields;
        EXPECT_NEAR(v[3].Value, w, 1e-9) << fields;
        EXPECT_EQ(v[2].Name, "Lorentz width");
        EXPECT_EQ(v[3].Name, "Gauss width");
        // Given as area, the intensity is the estimated height's area.
        EXPECT_NEAR(height, gauss[1].Value, 1e-6 * gauss[1].Value) << fields;
        EXPECT_GT(v[1].Value, 1.5 * w * height) << fields;
    }
    // Given as height, the intensity stays the estimate.
    EXPECT_NEAR(estimate("Voigt-6|0x12|0x0").first[1].Value, gauss[1].Value, 1e-9);
    // Terms without the fourth bit still give both widths.
    EXPECT_EQ(estimate("Voigt-2|0x0|0x0").first.size(), 4u);
}

// Every kind's area is the integral of its values over energy: a spectrum
// wide and fine enough for the tails, counts resolved far below the peak.
TEST(PeakAreas, AreaIsTheIntegralOverEnergyForEveryKind) {
    RegisterKinds();
    RecordingUi ui;
    const struct {
        const char* fields;
        std::initializer_list<double> values;
        bool asymmetric = false;
    } cases[] = {
        {"Gauss|0x0|0x0", {500, 100, 1.2}},
        {"Gauss|0x8|0x0", {500, 100, 1.2, 0.3}, true},
        {"Lorentz|0x0|0x0", {500, 100, 0.5}},
        {"Lorentz|0x8|0x0", {500, 100, 0.5, -0.2}, true},
        {"pVoigt|0x10|0x0", {500, 100, 0.6, 0.3}},
        {"Voigt-2|0x10|0x0", {500, 100, 0.4, 1.0}},
        {"Voigt-2|0x12|0x0", {500, 100, 0.5, 0.3}},
        {"Voigt-4|0x10|0x0", {500, 100, 0.4, 1.0}},
        {"Voigt-4|0x12|0x0", {500, 100, 0.5, 0.3}},
        {"Voigt-6|0x10|0x0", {500, 100, 0.4, 1.0}},
        {"Voigt-6|0x12|0x0", {500, 100, 0.2, 1.5}},
        {"Doniach-Sunjic|0x8|0x0", {500, 100, 1.0, 0.15}},
        {"PCI-Kuchiev|0x8|0x0", {500, 100, 0.5, 0.3}},
        {"Drude|0x0|0x0", {500, 5e4, 1.5}},
    };
    for (bool descending : {false, true}) {
        // 0..1000 eV, or the same energies as a binding-energy table.
        auto s = MakeSpectrum(50001, 0.0, 0.02, [](int) { return 0.0; });
        s->MinCountStep = 1e-9f;
        if (descending) s->EnergiesAreBinding = true;
        for (const auto& c : cases) {
            auto* proto = dynamic_cast<Peak*>(KindNamed("Peak|Gauss"));
            proto->Asymmetric = c.asymmetric;
            AddWindow(*s);
            auto* p = dynamic_cast<Peak*>(CreateFromBatch(*s, PeakKinds(), c.fields, ui));
            proto->Asymmetric = false;
            ASSERT_NE(p, nullptr) << c.fields;
            PeakFixture::Set(p, c.values);
            double integral = 0;
            for (int ch = p->FirstChannel; ch < p->LastChannel; ++ch)
                integral += 0.5 * (p->GetValue(ch) + p->GetValue(ch + 1)) * std::fabs(p->GetEnergy(ch + 1) - p->GetEnergy(ch));
            EXPECT_GT(p->PeakArea(), 0.0) << c.fields;
            EXPECT_NEAR(p->PeakArea(), integral, 1e-3 * integral) << c.fields << (descending ? " descending" : "");
        }
    }
}

// Given as area, the Voigt kinds' intensity is the integral; given as height
// it is the maximum. Two Gauss peaks of equal height list their widths' ratio.
TEST(PeakAreas, IntensityModesAndTheTableShares) {
    RegisterKinds();
    RecordingUi ui;
    auto s = MakeSpectrum(20001, 0.0, 0.02, [](int) { return 0.0; });
    s->MinCountStep = 1e-9f;
    for (const char* fields : {"Voigt-2|0x10|0x0", "Voigt-4|0x10|0x0", "Voigt-6|0x10|0x0"}) {
        AddWindow(*s);
        auto* p = dynamic_cast<Peak*>(CreateFromBatch(*s, PeakKinds(), fields, ui));
        PeakFixture::Set(p, {200, 1000, 0.7, 0.9});
        EXPECT_DOUBLE_EQ(p->PeakArea(), 1000.0) << fields;
    }
    for (const char* fields : {"Voigt-2|0x12|0x0", "Voigt-4|0x12|0x0", "Voigt-6|0x12|0x0"}) {
        AddWindow(*s);
        auto* p = dynamic_cast<Peak*>(CreateFromBatch(*s, PeakKinds(), fields, ui));
        PeakFixture::Set(p, {200, 1000, 0.7, 0.9});
        EXPECT_NEAR(p->GetValue(10000), 1000.0, 1e-3) << fields;
    }
    AddWindow(*s);
    auto* narrow = dynamic_cast<Peak*>(CreateFromBatch(*s, PeakKinds(), "Gauss|0x0|0x0", ui));
    PeakFixture::Set(narrow, {100, 1000, 1.0});
    AddWindow(*s);
    auto* broad = dynamic_cast<Peak*>(CreateFromBatch(*s, PeakKinds(), "Gauss|0x0|0x0", ui));
    PeakFixture::Set(broad, {300, 1000, 3.0});
    EXPECT_NEAR(narrow->PeakArea(), 1064.467, 1e-3);
    EXPECT_NEAR(broad->PeakArea(), 3.0 * narrow->PeakArea(), 1e-9);
}

#ifdef KIV_HAVE_CERF
// The Voigt kinds against libcerf's Voigt profile: parameter 2 is the Lorentz
// and parameter 3 the Gauss FWHM; Voigt-4 and -6 follow it to a millionth of
// the height, the pseudo-Voigt approximation of Voigt-2 within 2.5 %.
TEST(PeakAreas, VoigtKindsFollowTheVoigtProfile) {
    RegisterKinds();
    RecordingUi ui;
    auto s = MakeSpectrum(2001, 0.0, 0.01, [](int) { return 0.0; });
    s->MinCountStep = 1e-9f;
    const struct {
        double lorentz, gauss;
    } widths[] = {{0.1, 1.5}, {1.0, 1.0}, {1.5, 0.1}, {0.3, 1.2}, {1.0, 0.4}};
    for (const auto& [kind, tolerance] : {std::pair{"Voigt-2|0x10|0x0", 0.025}, {"Voigt-4|0x10|0x0", 1e-6},
                                          {"Voigt-6|0x10|0x0", 1e-6}})
        for (const auto& w : widths) {
            AddWindow(*s);
            auto* p = dynamic_cast<Peak*>(CreateFromBatch(*s, PeakKinds(), kind, ui));
            PeakFixture::Set(p, {10.0, 1.0, w.lorentz, w.gauss});  // area 1
            const double sigma = w.gauss / (2.0 * std::sqrt(2.0 * std::log(2.0))), gamma = w.lorentz / 2.0;
            const double top = ::voigt(0.0, sigma, gamma);
            for (int ch = 500; ch <= 1500; ch += 10) {
                const double d = p->GetEnergy(ch) - 10.0;
                EXPECT_NEAR(p->GetValue(ch), ::voigt(d, sigma, gamma), tolerance * top)
                    << kind << " L " << w.lorentz << " G " << w.gauss << " at " << d;
            }
        }
}

// The Faddeeva function against libcerf's, over the upper half plane out to
// |z| = 100 on log grids, across the seam of its two series at |z| = 6.
TEST(VoigtFunctions, FaddeevaMatchesLibcerf) {
    for (double y = 1e-4; y < 100.0; y *= 1.4)
        for (double x = 0.0; x < 100.0; x = x < 8.0 ? x + 0.037 : x * 1.2) {
            const std::complex<double> w = voigt::Faddeeva(x, y);
            const double re = re_w_of_z(x, y), im = im_w_of_z(x, y);
            EXPECT_NEAR(w.real(), re, 1e-6 * re) << x << " " << y;
            EXPECT_NEAR(w.imag(), im, 1e-6 * std::hypot(re, im)) << x << " " << y;
            EXPECT_NEAR(voigt::Faddeeva(-x, y).real(), re, 1e-6 * re) << x << " " << y;
        }
    for (double x : {0.0, 0.5, 3.0, 5.99, 6.01, 30.0})
        EXPECT_NEAR(voigt::Voigt(x, 0.0), std::exp(-x * x), 1e-15) << x;
}
#endif

TEST(VoigtFunctions, PairsGiveTheSingleResults) {
    for (double y : {1e-9, 1e-4, 0.3, 0.9, 1.5, 3.0})
        for (double x = 0.0; x < 8.0; x += 0.37) {
            double a = 0, b = 0;
            voigt::DraysonPair(x, x + 0.11, y, a, b);
            EXPECT_EQ(a, voigt::Drayson(x, y)) << x << " " << y;
            EXPECT_EQ(b, voigt::Drayson(x + 0.11, y)) << x << " " << y;
        }
}

TEST_F(PeakFixture, VoigtWalksMatchTheirFunctions) {
    // The walk's values are those of the Voigt function itself.
    s->MinCountStep = 0.01f / peakconst::WalkResolution;
    for (const char* fields : {"Voigt-6|0x12|0x0", "Voigt-4|0x12|0x0"}) {
        Peak* p = Make(fields);
        Set(p, {50.03, 100.0, 0.5, 1.0});
        const double xFactor = 2 * S / 1.0, y = S * 0.5 / 1.0;
        for (int c = p->FirstChannel; c <= p->LastChannel; ++c) {
            const double x = std::fabs((p->GetEnergy(c) - 50.03) * xFactor);
            const double v = voigt::Voigt(x, y) / voigt::Voigt(0.0, y);
            EXPECT_FLOAT_EQ(p->GetValue(c), float(100.0 * v)) << fields << " channel " << c;
        }
        // Each direction ends at the first channel below the walk's share of
        // the count resolution.
        const double end = 0.01;
        EXPECT_LT(std::fabs(p->GetValue(p->FirstChannel)), end) << fields;
        EXPECT_GE(std::fabs(p->GetValue(p->FirstChannel + 1)), end) << fields;
        EXPECT_LT(std::fabs(p->GetValue(p->LastChannel)), end) << fields;
        EXPECT_GE(std::fabs(p->GetValue(p->LastChannel - 1)), end) << fields;
    }
}

TEST(VoigtFunctions, KnownValuesAndLimits) {
    // Voigt-2 is a pure Lorentzian without Gauss width, a pure Gaussian
    // without Lorentz width.
    const VoigtApproximation lorentz = ApproximateVoigt(2.0, 0.0);
    EXPECT_NEAR(lorentz.Eta, 1.0, 1e-8);
    EXPECT_NEAR(lorentz.R, 2.0, 1e-6);
    const VoigtApproximation gauss = ApproximateVoigt(0.0, 2.0);
    EXPECT_EQ(gauss.Eta, 0.0);
    EXPECT_EQ(gauss.R, 2.0);
    EXPECT_DOUBLE_EQ(voigt::Drayson(0.0, 0.0), 1.0);
    // Re w(x + i y) from the Faddeeva function.
    const struct {
        double x, y, v;
    } values[] = {
        {0.0, 1.0, 0.42758357615580700},  {0.0, 0.5, 0.61569034419292590},
        {1.0, 1.0, 0.30474420525691259},  {2.0, 0.0, 0.01831563888873418},
        {3.0, 2.0, 0.092710766426443436}, {0.5, 0.1, 0.71758774215759458},
        {10.0, 10.0, 0.028279467454232453},
    };
    for (const auto& c : values) {
        EXPECT_NEAR(voigt::Drayson(c.x, c.y), c.v, 1e-6) << c.x << " " << c.y;
        EXPECT_NEAR(voigt::PolesOrDrayson(c.x, c.y), c.v, 2e-4 * c.v) << c.x << " " << c.y;
    }
    // Voigt-4 has no step where its regions meet: not at x = 2 or near the
    // centre for y below 1.8, where the published region formulas jump, nor
    // where its far field begins.
    const double e = 1e-9;
    for (double y : {0.01, 0.22, 1.0, 1.79}) {
        EXPECT_NEAR(voigt::PolesOrDrayson(2.0 - e, y), voigt::PolesOrDrayson(2.0 + e, y), 1e-7) << y;
        EXPECT_NEAR(voigt::PolesOrDrayson(0.0, y), voigt::PolesOrDrayson(1e-3, y), 1e-5) << y;
        EXPECT_NEAR(voigt::PolesOrDrayson(5.0 - e, y), voigt::PolesOrDrayson(5.0, y), 1e-4 * voigt::Drayson(5.0, y)) << y;
    }
    EXPECT_NEAR(voigt::PolesOrDrayson(1.0, 5.0 - e), voigt::PolesOrDrayson(1.0, 5.0), 1e-4 * voigt::Drayson(1.0, 5.0));
    EXPECT_NEAR(voigt::Dawson(1.0), 0.5380795069127684, 1e-7);
    EXPECT_NEAR(voigt::Dawson(10.0), 0.050253847187598538, 1e-9);
}

}  // namespace
}  // namespace kiv

namespace kiv {
namespace {

// New peaks in overlapping structures start positive and of the data's size,
// whatever the earlier estimates left unexplained.
TEST(PeakEstimates, OverlappingPeaksStartPositiveAndOfTheDataSize) {
    RegisterKinds();
    RecordingUi ui;
    // Three Gauss peaks 1.8 eV apart (FWHM 1.5) on a flat base, 0.05 eV channels.
    auto counts = [](int i) {
        const double e = 280.0 + 0.05 * i;
        double y = 50.0;
        for (const auto& [c, h] : {std::pair{284.2, 3000.0}, {286.0, 5000.0}, {287.8, 2000.0}}) {
            const double d = (e - c) * 1.6651097890139386 / 1.5;
            y += h * std::exp(-d * d);
        }
        return y;
    };
    const struct {
        std::vector<const char*> kinds;  // created one after the other
    } cases[] = {
        {{"Gauss|0x0|0x0", "Gauss|0x0|0x0", "Gauss|0x0|0x0"}},
        {{"Lorentz|0x0|0x0", "Lorentz|0x0|0x0", "Lorentz|0x0|0x0"}},
        {{"Voigt-2|0x0|0x0", "Voigt-4|0x10|0x0", "Voigt-6|0x12|0x0"}},
        {{"pVoigt|0x10|0x0", "Doniach-Sunjic|0x8|0x0", "PCI-Kuchiev|0x8|0x0"}},
        {{"Gauss|0x0|0x0", "Drude|0x0|0x0", "Voigt-2|0x10|0x0"}},
    };
    // Markers around each peak: 283.3..285.1, 285.1..286.9, 286.9..288.7.
    const std::pair<int, int> markers[] = {{66, 102}, {102, 138}, {138, 174}};
    for (const auto& c : cases) {
        auto s = MakeSpectrum(241, 280.0, 0.05, counts);
        for (std::size_t k = 0; k < c.kinds.size(); ++k) {
            Component1Dim* w = AddWindow(*s);
            w->FirstMarker = markers[k].first;
            w->LastMarker = markers[k].second;
            auto* p = dynamic_cast<Peak*>(CreateFromBatch(*s, PeakKinds(), c.kinds[k], ui));
            ASSERT_NE(p, nullptr) << c.kinds[k];
            const Parameter& intensity = (*p)[1];
            EXPECT_GT(intensity.Value, 0.0) << c.kinds[k] << " peak " << k;
            EXPECT_GT(intensity.HighLimit, 0.0f) << c.kinds[k] << " peak " << k;
            EXPECT_LE(intensity.LowLimit, intensity.Value) << c.kinds[k];
            double largest = 0;
            for (int ch = markers[k].first; ch <= markers[k].second; ++ch) largest = std::max(largest, double(s->GetCount(ch)));
            double height = 0;
            for (int ch = p->FirstChannel; ch <= p->LastChannel; ++ch) height = std::max(height, double(p->GetValue(ch)));
            EXPECT_GT(height, largest / 5) << c.kinds[k] << " peak " << k;
            EXPECT_LT(height, largest * 5) << c.kinds[k] << " peak " << k;
        }
    }
}

// Values cover the peak's extent after its parameters change, also where the
// counts give no resolution to stop at (a flat spectrum).
TEST(PeakWalk, ExtentFollowsNewParametersOnFeaturelessCounts) {
    RegisterKinds();
    RecordingUi ui;
    for (const char* fields : {"Gauss|0x0|0x0", "Lorentz|0x0|0x0", "pVoigt|0x10|0x0", "Voigt-4|0x12|0x0",
                               "Doniach-Sunjic|0x8|0x0", "PCI-Kuchiev|0x8|0x0"}) {
        // Voigt-4: Lorentz and Gauss widths 1.2 and 0.5; DS and PCI: asymmetry 0.5.
        auto s = MakeSpectrum(201, 1180.0, 0.05, [](int) { return 100.0; });
        Component1Dim* w = AddWindow(*s);
        w->FirstMarker = 80;
        w->LastMarker = 120;
        auto* p = dynamic_cast<Peak*>(CreateFromBatch(*s, PeakKinds(), fields, ui));
        ASSERT_NE(p, nullptr);
        if (p->Count() > 3) PeakFixture::Set(p, {1185.0, 500.0, 1.2, p->KindNumber == 11 ? 1.0 : 0.5});
        else PeakFixture::Set(p, {1185.0, 500.0, 1.2});
        // 1183.8 .. 1186.2: a width on either side of the centre.
        EXPECT_LE(p->FirstChannel, 76) << fields;
        EXPECT_GE(p->LastChannel, 124) << fields;
        EXPECT_GT(p->GetValue(76), 1.0f) << fields;
        EXPECT_GT(p->GetValue(124), 1.0f) << fields;
    }
}

}  // namespace
}  // namespace kiv
