// Multilines: line replication on a peak, the X-ray sets, their
// configuration model, and vibrational progressions.
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "KindsFixture.h"
#include "components/kinds/KindRegistry.h"
#include "components/kinds/Peak.h"
#include "components/kinds/multilines/MultiLine.h"
#include "components/kinds/multilines/Vibrations.h"
#include "components/kinds/multilines/XSatellites.h"
#include "components/kinds/multilines/XSourceConfig.h"
#include "params/Parameters.h"

using namespace kiv;
using namespace kiv::test;

namespace {

// A plain Gauss line over the whole spectrum: Energy, Intensity (height), Width (FWHM).
class LineShapePeak : public Component1Dim {
public:
    LineShapePeak() {
        ComponentClass = ClassPeak;
        Contributes = true;
        // Create is called with the part after the bar, followed by two more fields, as in
        // "Line|0x7|0x0".
        KindName = "Peak|Line";
    }
    LineShapePeak(const LineShapePeak&) = default;
    std::unique_ptr<ComponentBase> Clone() const override { return std::make_unique<LineShapePeak>(*this); }
    bool EstimateFromMarkers() override {
        // The base class goes first, and if it fails no parameter is touched. The three slots must
        // be allocated before DefineParameter fills them by index.
        if (!Component1Dim::EstimateFromMarkers()) return false;
        AllocateParameters(3);
        DefineParameter(0, {.Name = "Energy", .Value = 1000, .Low = 0, .High = 2000, .Step = 0.1,
                            .DiffBase = 0.01, .Width = 8, .Precision = 3});
        DefineParameter(1, {.Name = "Intensity", .Value = 100, .Low = 0, .High = 1000, .Step = 1,
                            .DiffBase = 0.1, .Width = 8, .Precision = 3});
        // The lower limit of 0.1 keeps the width away from zero, since Compute divides by it.
        DefineParameter(2, {.Name = "Width", .Value = 1, .Low = 0.1, .High = 10, .Step = 0.1,
                            .DiffBase = 0.01, .Width = 8, .Precision = 3});
        return true;
    }
    void Compute() override {
        Component1Dim::Compute();
        // ParameterValue gives the effective value, which differs from the stored Value when the
        // parameter is linked to another one.
        const double e0 = ParameterValue(0), h = ParameterValue(1), w = ParameterValue(2);
        // The range spans all channels, so a line shifted far from the main one is not cut off.
        FirstChannel = 0;
        LastChannel = ValueCount() - 1;
        ++computes;
        for (int c = 0; c < ValueCount(); ++c) {
            const double d = (GetEnergy(c) - e0) / w;
            Values[size_t(c)] = float(h * std::exp(-4 * std::log(2.0) * d * d));
        }
    }
    int computes = 0;
};

// The spectrum is owned here, while peak is a plain pointer that Model never deletes. Keep the
// model alive for as long as the peak is used.
struct Model {
    std::unique_ptr<Spectrum1Dim> s;
    LineShapePeak* peak = nullptr;
};

Model PeakModel(bool binding = false, double hv = -1) {
    // The 400 channels cover 980 to 1019.9 with flat counts of 10. The peak's starting values are
    // fixed in its definition, not found in the data.
    std::vector<double> e, y;
    for (int i = 0; i < 400; ++i) {
        e.push_back(980 + 0.1 * i);
        y.push_back(10);
    }
    Model m;
    m.s = MakeSpectrum(e, y, binding, float(hv));
    // The prototype ends with this function, so the peak kept in the model has to be a separate
    // component.
    LineShapePeak proto;
    std::vector<Component1Dim*> protos{&proto};
    m.peak = static_cast<LineShapePeak*>(Create(*m.s, protos, "Line|0x7|0x0"));
    return m;
}

// Ties a supplement to a peak in both directions and has the peak recomputed. The old curve must
// leave the envelope before the attachment changes it; otherwise the envelope would keep counts
// that no component accounts for. SetModified comes before the peak is added back, so that the new
// curve goes in.
void Link(Component1Dim& peak, ComponentBase& supplement) {
    RemoveFromEnvelope(peak);
    peak.Attachments.push_back(&supplement);
    supplement.Dependents.push_back(&peak);
    peak.SetModified(true);
    AddToEnvelope(peak);
}

// Returns the channel whose energy is nearest to e. It compares distances only and so works on
// rising and falling scales alike; of two equally near channels the lower one wins.
int PeakChannel(const Component1Dim& c, double e) {
    int best = 0;
    for (int i = 0; i < c.Data()->PointCount; ++i)
        if (std::abs(c.GetEnergy(i) - e) < std::abs(c.GetEnergy(best) - e)) best = i;
    return best;
}

}  // namespace

TEST(MultiLine, SingleLineLeavesPeakUnchanged) {
    auto m = PeakModel();
    ASSERT_NE(m.peak, nullptr);
    std::vector<float> before;
    for (int c = 0; c < 400; ++c) before.push_back(m.peak->GetValue(c));
    XSatellites one("One", 1);
    one.SetLine(0, "Main", 1486.7, 1, 1);
    one.AttachToSpectrum(m.s.get());
    one.ApplyTo(*m.peak);
    for (int c = 0; c < 400; ++c) EXPECT_EQ(m.peak->GetValue(c), before[size_t(c)]);
}

TEST(MultiLine, AlSatellitesOfAPeakAtTabulatedOffsetsAndIntensities) {
    for (bool binding : {false, true}) {
        auto m = PeakModel(binding, 1486.706);
        ASSERT_NE(m.peak, nullptr);
        // Keep the line positions inside the window on either scale.
        const double e0 = binding ? 1486.706 - 1003 : 990;
        // The peak leaves the envelope before its parameters change and returns afterwards, so
        // that the curve taken out is the one that was put in. The narrow width of 0.3 keeps the
        // satellites tested below apart from their neighbours.
        RemoveFromEnvelope(*m.peak);
        (*m.peak)[0].SetValue(e0);
        (*m.peak)[2].SetValue(0.3);
        m.peak->SetModified(true);
        AddToEnvelope(*m.peak);
        const double stored[3] = {(*m.peak)[0].Value, (*m.peak)[1].Value, (*m.peak)[2].Value};

        XAlKAlpha al;
        al.AttachToSpectrum(m.s.get());
        // The set is attached first, then estimated, and must come out with all six lines before
        // it is linked.
        al.EstimateFromMarkers();
        ASSERT_EQ(al.LineCount, 6);
        Link(*m.peak, al);
        m.peak->SetModified(true);
        m.peak->GetValue(0);  // computes the peak with its lines

        const auto& table = lines::AlKAlphaSet().lines;
        // Lines well apart from others: Alpha' and Alpha4 (and the main line with Alpha2 on top).
        for (int k : {2, 5}) {
            const double offset = binding ? -table[size_t(k)].energy : table[size_t(k)].energy;
            const int c = PeakChannel(*m.peak, e0 + offset);
            // A replica of the peak (width 0.3) seen at the nearest channel.
            const double off = (m.peak->GetEnergy(c) - e0 - offset) / 0.3;
            // Channels are 0.1 apart, so the nearest one can miss the line by 0.05. At width 0.3
            // this alone lowers a Gauss line to about 93 %, more than the 5 % tolerance allows, so
            // the expected height takes the offset into account.
            const double height = 100.0 * table[size_t(k)].intensity * std::exp(-4 * std::log(2.0) * off * off);
            EXPECT_NEAR(m.peak->GetValue(c), height, 0.05 * height + 0.01) << "line " << k << " binding " << binding;
            // It is a maximum of the sum.
            EXPECT_GE(m.peak->GetValue(c), m.peak->GetValue(c - 3));
            EXPECT_GE(m.peak->GetValue(c), m.peak->GetValue(c + 3));
        }
        // On the binding scale the satellites lie at lower displayed energy, i.e. higher kinetic energy.
        const int main = PeakChannel(*m.peak, e0);
        const int alpha4 = PeakChannel(*m.peak, e0 + (binding ? -11.71 : 11.71));
        // The channels run with rising kinetic energy on both scales, so the satellite has the
        // higher channel number either way, although its displayed binding energy is lower.
        EXPECT_GT(alpha4, main);
        // Parameters read exactly as before; the range covers every line.
        for (int i = 0; i < 3; ++i) EXPECT_EQ((*m.peak)[i].Value, stored[i]);
        EXPECT_LE(m.peak->FirstChannel, std::min(main, alpha4));
        EXPECT_GE(m.peak->LastChannel, std::max(main, alpha4));
        // Drawing the lines works with changed parameters and then restores them. This must not
        // leave the peak marked as modified, or it would count as outdated right after being
        // computed.
        EXPECT_FALSE(m.peak->Modified);
    }
}

TEST(MultiLine, LinkedPeakParametersRestoredExactly) {
    auto m = PeakModel();
    ASSERT_NE(m.peak, nullptr);
    // The master is declared after the model and is therefore destroyed before it. That is why the
    // link is removed at the end of the test: the peak must not keep a pointer to it.
    ParameterSet master(1, "Master");
    master.DefineParameter(0, {.Name = "M", .Value = -2.5, .Low = -10, .High = 10, .Step = 1, .DiffBase = 0.1,
                               .Width = 8, .Precision = 3});
    // Multiply mode with a negative master: effective = |m| * stored.
    ASSERT_TRUE((*m.peak)[1].SetLink(&master, 0, LinkMultiply, m.peak));
    // Value is the stored number, here 100, while the effective intensity is 2.5 * 100 = 250. If
    // ApplyTo saved the effective value and wrote it back, the stored one would turn into 250 and
    // the comparison would fail.
    const double stored = (*m.peak)[1].Value;
    XMgKAlpha mg;
    mg.AttachToSpectrum(m.s.get());
    mg.EstimateFromMarkers();
    mg.ApplyTo(*m.peak);
    EXPECT_EQ((*m.peak)[1].Value, stored);
    (*m.peak)[1].SetLink(nullptr, 0, 0, m.peak);
}

TEST(XSatellites, SetsAndPruning) {
    struct Case { const char* fields; int lines; const char* last; };
    const Case cases[] = {
        {"X-satel/Al K-1234|0x3f|0x0", 6, "Alpha4"},
        {"X-satel/Al K-1234|0x3|0x0", 2, "Alpha2"},
        {"X-satel/Al K-1234|0x0|0x0", 1, "Alpha1"},  // the main line always stays
        {"X-satel/Mg K-1234|0x29|0x0", 3, "Alpha4"},
        {"X-satel/He I|0x1|0x0", 3, "C"},
    };
    std::vector<double> e, y;
    for (int i = 0; i < 200; ++i) {
        e.push_back(i);
        y.push_back(5);
    }
    auto s = MakeSpectrum(e, y);
    XAlKAlpha al;
    XMgKAlpha mg;
    XHeI he;
    std::vector<Component1Dim*> protos{&al, &mg, &he};
    for (const auto& c : cases) {
        auto* x = dynamic_cast<XSatellites*>(Create(*s, protos, c.fields));
        ASSERT_NE(x, nullptr) << c.fields;
        EXPECT_EQ(x->LineCount, c.lines) << c.fields;
        // Each line takes three consecutive parameters, energy, intensity and width, so parameter
        // j of line k has the index 3 * k + j. Pruning a line has to remove its three parameters
        // as well.
        EXPECT_EQ(x->Count(), 3 * c.lines);
        EXPECT_EQ(x->LineName(x->LineCount - 1), c.last);
        EXPECT_EQ(x->ComponentClass, ClassMultiline);
        // A line set adds nothing to the envelope itself; it acts only through the peaks it is
        // linked to.
        EXPECT_FALSE(x->Contributes);
    }
    // The prototypes are checked after all the components were created from them, so creating and
    // pruning must have left them whole.
    EXPECT_EQ(al.KindName, "MultiLine|X-satel/Al K-1234");
    EXPECT_EQ(al.SetName(), "Al K-1234");
    EXPECT_FLOAT_EQ(float(al.PhotonEnergy()), 1486.706f);
    EXPECT_FLOAT_EQ(float(mg.PhotonEnergy()), 1253.687f);
    EXPECT_FLOAT_EQ(float(he.PhotonEnergy()), 21.217f);
    EXPECT_EQ(al[3].Name, "Alpha2.Energy");
    EXPECT_EQ(al[3].Flags, 2);
    // Index 4 is the intensity of Alpha2, whose limits lie 20 % to either side of 0.5.
    EXPECT_FLOAT_EQ(al[4].LowLimit, 0.4f);
    EXPECT_FLOAT_EQ(al[4].HighLimit, 0.6f);
}

TEST(XSatellites, TermsDialogBoxes) {
    XAlKAlpha al;
    auto d = al.CreateTermsDialog();
    ASSERT_EQ(d->Boxes.size(), 6u);
    EXPECT_EQ(d->Title, "Select MultiLine|X-satel/Al K-1234 terms");
    EXPECT_EQ(d->Boxes[4].Label, "Alpha3'");
    // The trailing blank belongs to the label; the line name itself is "Alpha4" without it.
    EXPECT_EQ(d->Boxes[5].Label, "Alpha4 ");
    // The main line cannot be deselected, which matches the pruning rule that keeps it even for
    // mask 0x0.
    EXPECT_FALSE(d->Boxes[0].Enabled);
    EXPECT_EQ(d->Boxes[5].Y, 125);
    XHeI he;
    EXPECT_EQ(he.CreateTermsDialog()->Boxes.size(), 3u);
}

// The dialog's buttons only gather answers; the command applies them. The
// same answers applied to a fresh set give the same set.
TEST(XSourceConfig, ButtonsGatherTheAnswersTheCommandApplies) {
    std::vector<double> e, y;
    for (int i = 0; i < 50; ++i) {
        e.push_back(i);
        y.push_back(5);
    }
    auto s = MakeSpectrum(e, y);
    QuietUi ui;
    XAlKAlpha live;
    live.AttachToSpectrum(s.get());
    std::vector<std::vector<std::string>> ran;
    int adjusted = 0;
    XSourceConfig dialog(live, ui,
                         {[&](std::vector<std::string> answers) {
                              // The answers are recorded before they are applied, so the list
                              // holds each command the dialog issued. An insert has three answers,
                              // word, position and name; a delete has only the first two, which is
                              // why the size is checked before the third is read.
                              ran.push_back(answers);
                              XSourceConfig::Apply(live, answers[0], std::stoi(answers[1]),
                                                   answers.size() > 2 ? answers[2] : "");
                          },
                          [&] { ++adjusted; }});
    EXPECT_EQ(dialog.SetName(), "Al K-1234");
    ASSERT_EQ(dialog.ListItems().size(), 6u);

    // Insert at the main line: the new line becomes line 0 with the photon energy.
    dialog.Selection = 0;
    ui.typed = "Beta";
    EXPECT_TRUE(dialog.OnInsert());
    EXPECT_EQ(live.LineName(0), "Beta");
    EXPECT_EQ(live.LineName(1), "Alpha1");
    EXPECT_FLOAT_EQ(float(live.PhotonEnergy()), 1486.706f);
    // After the insertion the order is Beta, Alpha1, Alpha2, Alpha', so position 3 removes Alpha'
    // and the set is back at six lines.
    dialog.Selection = 3;
    EXPECT_TRUE(dialog.OnDelete());
    dialog.Selection = 99;
    EXPECT_FALSE(dialog.OnDelete());  // outside the list: no command
    ui.typed = "";
    dialog.Selection = 1;
    EXPECT_FALSE(dialog.OnInsert());  // an empty name ends the command
    dialog.OnAdjust();
    EXPECT_EQ(adjusted, 1);
    // Only the two accepted actions appear here: the selection outside the list, the empty name
    // and the adjust button must not issue a command.
    const std::vector<std::vector<std::string>> want = {{"Insert", "0", "Beta"}, {"Delete", "3"}};
    EXPECT_EQ(ran, want);

    XAlKAlpha replayed;
    replayed.AttachToSpectrum(s.get());
    for (const auto& answers : ran)
        EXPECT_TRUE(XSourceConfig::Apply(replayed, answers[0], std::stoi(answers[1]),
                                         answers.size() > 2 ? answers[2] : ""));
    // The counts are compared first and the test stops if they differ, because the loop below
    // indexes both sets by the count of the live one.
    ASSERT_EQ(replayed.LineCount, live.LineCount);
    for (int k = 0; k < live.LineCount; ++k) {
        EXPECT_EQ(replayed.LineName(k), live.LineName(k));
        for (int j = 0; j < 3; ++j) EXPECT_EQ(replayed[3 * k + j].Value, live[3 * k + j].Value);
    }
    // Positions out of range, empty names and other words change nothing.
    for (const auto& [word, position, name] : std::vector<std::tuple<std::string, int, std::string>>{
             {"Delete", 17, ""}, {"Insert", -1, "X"}, {"Insert", 0, ""}, {"Cancel", 0, "X"}, {"", 0, ""}})
        EXPECT_FALSE(XSourceConfig::Apply(replayed, word, position, name)) << word << position;
    EXPECT_EQ(replayed.LineCount, live.LineCount);
}

TEST(LinearVibrations, PrototypeAndPoissonLines) {
    LinearVibrations v;
    EXPECT_EQ(v.KindName, "MultiLine|Vibration/linear");
    EXPECT_EQ(v.Label, "Linear Vibr.");
    EXPECT_EQ(v.LineCount, 4);
    // This is the float 0.4f widened to double, so an exact comparison with 0.4 would fail.
    EXPECT_EQ(v[0].Value, 0.4000000059604645);
    EXPECT_EQ(v[2].Flags, 0x82);
    const double want[] = {1, 0.4, 0.08, 0.010667};
    for (int k = 0; k < 4; ++k) {
        // Line k lies k spacings from the main line with the Poisson intensity S^k / k!. Its width
        // factor of 1 means that it keeps the width of the peak.
        const LineShape l = v.GetLine(k);
        EXPECT_NEAR(l.Intensity, want[k], 1e-6);
        EXPECT_NEAR(l.Offset, k * 0.4, 1e-6);
        EXPECT_EQ(l.Width, 1.0);
    }
}

TEST(LinearVibrations, ResetFromMarkers) {
    std::vector<double> e, y;
    for (int i = 0; i < 100; ++i) {
        e.push_back(10 + 0.1 * i);
        y.push_back(5);
    }
    // Channels 30 and 40 lie at 13.0 and 14.0 eV, so markers set there give a spacing of 1.0 and
    // an S factor of 40 / 100 = 0.4, with no background subtracted. Swapping the markers turns the
    // sign of the spacing but keeps the ratio at 0.4. Two markers on one channel would mean zero
    // spacing, and 1.0 is used instead; without markers the defaults stay.
    y[30] = 100;
    y[40] = 40;
    auto s = MakeSpectrum(e, y);
    LinearVibrations proto;
    std::vector<Component1Dim*> protos{&proto};
    struct Case { int m1, m2; double dE, S; };
    const Case cases[] = {{-1, -1, 0.4, 0.4000000059604645}, {30, 40, 1.0, 0.4}, {40, 30, -1.0, 0.4}, {30, 30, 1.0, 0.999}};  // S = 1 meets its upper limit
    for (const auto& c : cases) {
        auto* v = dynamic_cast<LinearVibrations*>(Create(*s, protos, "Vibration/linear|0x7|0x0", c.m1, c.m2));
        ASSERT_NE(v, nullptr);
        EXPECT_NEAR(v->ParameterValue(0), c.dE, 1e-5) << c.m1 << " " << c.m2;
        EXPECT_NEAR(v->ParameterValue(1), c.S, 1e-6) << c.m1 << " " << c.m2;
        EXPECT_EQ((*v)[1].Name, "S factor(damping)");
        // The sticks are drawn from the middle of the 100 channels.
        EXPECT_EQ(v->ReferenceChannel, 50);
        EXPECT_EQ(v->SupplementCount, 0);  // the spacing is below the shown range
        // Stick display: only line 0 is visible when the spacing is 0.
        EXPECT_EQ(v->GetValue(50), 1.0f);
        EXPECT_EQ(v->GetValue(51), 0.0f);
    }
}

TEST(LinearVibrations, AdjustChangesLineCount) {
    LinearVibrations v;
    QuietUi ui;
    // Plays the part of the user who types 6 into the third parameter, the number of lines, and
    // fixes it. Adjust has to carry this value over to LineCount afterwards.
    ui.adjust = [](ParameterSet& set) { set[2].Value = 6; set[2].Flags = 0x80; };
    v.Adjust(ui, nullptr);
    EXPECT_EQ(v.LineCount, 6);
    EXPECT_TRUE(v[2].Flags & FixedValue);
    // SupplementCount is the distance between sticks in channels: stick 2 stands at 10 + 2 * 3 =
    // 16, with height 0.4^2 / 2 = 0.08.
    v.SupplementCount = 3;
    v.ReferenceChannel = 10;
    const auto sticks = v.Sticks();
    ASSERT_EQ(sticks.size(), 6u);
    EXPECT_EQ(sticks[2].Channel, 16);
    EXPECT_NEAR(sticks[2].Height, 0.08, 1e-6);
}

TEST(MultiLine, AlSatellitesOfRegisteredGaussPeak) {
    // The registry is shared by all tests of the process, and each one may run alone or after
    // others. The kinds are therefore registered only if that has not happened yet.
    if (PeakKinds().empty()) RegisterKinds();
    std::vector<double> e, y;
    for (int i = 0; i < 600; ++i) {
        e.push_back(990 + 0.05 * i);
        y.push_back(10 + 1000 * std::exp(-std::pow((990 + 0.05 * i - 1000) / 0.5, 2)));
    }
    auto s = MakeSpectrum(e, y);
    Component1Dim* g = Create(*s, Prototypes(PeakKinds()), "Gauss|0x7|0x0", 180, 220);
    ASSERT_NE(g, nullptr);
    RemoveFromEnvelope(*g);
    (*g)[2].SetValue(0.3, true);  // narrow lines, well apart
    g->SetModified(true);
    AddToEnvelope(*g);
    // These are read after the width was narrowed, so they describe the peak that the lines
    // replicate.
    const double e0 = g->ParameterValue(0), height = g->ParameterValue(1);
    const double stored[3] = {(*g)[0].Value, (*g)[1].Value, (*g)[2].Value};
    Component1Dim* al = Create(*s, Prototypes(MultilineKinds()), "X-satel/Al K-1234|0x3f|0x0");
    ASSERT_NE(al, nullptr);
    Link(*g, *al);
    const auto& table = lines::AlKAlphaSet().lines;
    for (int k : {2, 5}) {
        const int c = PeakChannel(*g, e0 + table[size_t(k)].energy);
        // Channels are 0.05 apart here, so the nearest one misses the line by at most 0.025 and
        // loses about 2 % of the height. This fits into the tolerance without a correction.
        EXPECT_NEAR(g->GetValue(c), height * table[size_t(k)].intensity, 0.05 * height * table[size_t(k)].intensity)
            << "line " << k;
    }
    // Alpha2 at -0.413 eV with half the height, on the flank of the main line.
    const double flank = height * std::exp(-4 * std::log(2.0) * std::pow(0.413 / 0.3, 2));
    EXPECT_NEAR(g->GetValue(PeakChannel(*g, e0 - 0.413)), 0.5 * height + flank, 0.05 * height);
    for (int i = 0; i < 3; ++i) EXPECT_EQ((*g)[i].Value, stored[i]);
    for (int c = 0; c < 600; ++c) ASSERT_TRUE(std::isfinite(s->GetEnvelope(c)));
}

TEST(MultiLine, PeakCacheDescribesMainLineAfterwards) {
    if (PeakKinds().empty()) RegisterKinds();
    std::vector<double> e, y;
    for (int i = 0; i < 400; ++i) {
        e.push_back(980 + 0.1 * i);
        y.push_back(10 + 500 * std::exp(-std::pow((980 + 0.1 * i - 1000) / 0.8, 2)));
    }
    auto s = MakeSpectrum(e, y);
    auto* g = dynamic_cast<Peak*>(Create(*s, Prototypes(PeakKinds()), "Gauss|0x7|0x0", 190, 210));
    ASSERT_NE(g, nullptr);
    const int c0 = PeakChannel(*g, g->ParameterValue(0));
    // The value is taken before the lines are linked, so that the main line's own share can be
    // subtracted at the end.
    const double plain = g->GetValue(c0 + 4), h = g->ParameterValue(1);
    Component1Dim* v = Create(*s, Prototypes(MultilineKinds()), "Vibration/linear|0x7|0x0");
    ASSERT_NE(v, nullptr);
    Link(*g, *v);
    g->GetValue(0);
    // The lines are computed by moving the same peak object. Its cached centre and height must
    // return to the main line, or they would describe the last line, 1.2 eV further on.
    EXPECT_EQ(g->CentreEnergy, g->ParameterValue(0));
    EXPECT_EQ(g->PeakHeightValue, g->ParameterValue(1));
    // Four lines 0.4 eV apart with Poisson heights 1, 0.4, 0.08, ...: line 1 sits on channel c0 + 4.
    EXPECT_GT(g->GetValue(c0 + 4) - plain, 0.4 * h);
}

// Each satellite line carries its table intensity as a share of the main
// line's area, whatever the peak kind and whether its intensity is a height
// or an area.
TEST(XSatellites, LineAreasRelativeToTheMainLineAreTheTableIntensities) {
    if (PeakKinds().empty()) RegisterKinds();
    std::vector<double> e, y;
    for (int i = 0; i < 4001; ++i) {
        e.push_back(960 + 0.02 * i);
        y.push_back(0);
    }
    const struct {
        const char* set;
        const lines::SourceSet& table;
    } sets[] = {{"X-satel/Al K-1234", lines::AlKAlphaSet()}, {"X-satel/Mg K-1234", lines::MgKAlphaSet()}};
    for (const auto& set : sets)
        for (const char* kind : {"Gauss|0x0|0x0", "pVoigt|0x10|0x0", "Voigt-6|0x10|0x0", "Voigt-4|0x12|0x0"})
            for (int k = 1; k < 6; ++k) {
                auto s = MakeSpectrum(e, y);
                s->MinCountStep = 1e-7f;
                auto* peak = dynamic_cast<Peak*>(Create(*s, Prototypes(PeakKinds()), kind, 1500, 2500));
                ASSERT_NE(peak, nullptr);
                // Opening the limits first lets the values below be set as they are, whatever
                // range the kind allows. Only as many values as the kind has parameters are used,
                // so a kind with more than four would read past the array.
                RemoveFromEnvelope(*peak);
                const double values[] = {1000.0, 100.0, 0.5, 0.6};
                for (int i = 0; i < peak->Count(); ++i) {
                    (*peak)[i].LowLimit = -1e30f;
                    (*peak)[i].HighLimit = 1e30f;
                    (*peak)[i].SetValue(values[i], true);
                }
                peak->SetModified(true);
                AddToEnvelope(*peak);
                // Trapezoidal sum over the whole spectrum; the factor 0.02 is the channel step of
                // the scale above and has to change with it.
                auto integral = [&] {
                    double sum = 0;
                    for (int c = 0; c + 1 < s->PointCount; ++c)
                        sum += 0.5 * (peak->GetValue(c) + peak->GetValue(c + 1)) * 0.02;
                    return sum;
                };
                const double main = integral();
                // The plain sum must agree with the area the peak reports before it can serve as
                // the reference for the lines.
                EXPECT_NEAR(main, peak->PeakArea(), 0.005 * main) << kind;
                // The main line and line k alone.
                const std::string fields = std::string(set.set) + "|" + std::to_string(1 | (1 << k)) + "|0x0";
                Component1Dim* lines = Create(*s, Prototypes(MultilineKinds()), fields);
                ASSERT_NE(lines, nullptr);
                Link(*peak, *lines);
                const double total = integral();
                const double expected = set.table.lines[size_t(k)].intensity;
                // Areas add up even where the curves overlap, so the difference isolates line k
                // however close it lies to the main line. The heights could not be separated in
                // this way.
                EXPECT_NEAR((total - main) / main, expected, 0.01 * expected) << set.set << " " << kind << " line " << k;
            }
}

