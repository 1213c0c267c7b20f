/*
 * Checks the list of components that belongs to a spectrum and the envelope, the running sum of
 * what they contribute. Components are added to the list, replaced in their window when a kind is
 * created, linked through their parameters and removed again, while values and fit figures are
 * computed only when read. A change to a component in the envelope follows a fixed order: take it
 * out, change it, mark it modified, put it back. The randomized test at the end holds the envelope
 * against a fresh sum after a long mix of such steps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "Support.h"
#include "format/FormatNumber.h"
#include "components/kinds/Peak.h"
#include "menus/CommandIds.h"
#include "menus/MenuTables.h"

namespace kiv {
namespace {

using test::AddWindow;
using test::CreateFromBatch;
using test::MakeSpectrum;
using test::RecordingUi;

// A component that counts its computations.
class CountingComponent : public Component1Dim {
public:
    // Contributes is set so that the component counts as part of the envelope, which the window
    // fit test needs.
    CountingComponent(SpectrumBase* s, int n) : Component1Dim(s, n, "") { Contributes = true; }
    void Compute() override {
        ++computed;
        Component1Dim::Compute();
        // The component has values only on channels 2 to 4, each equal to its channel number, so a
        // test can tell a computed value from the 0 given outside the range.
        FirstChannel = 2;
        LastChannel = 4;
        for (int c = 2; c <= 4; ++c) SetValueAt(c, float(c));
    }
    int computed = 0;
};

// The root is there from the start as window 0, and a new window takes the lowest free number:
// with 0, 1 and 3 in use that is 2.
TEST(ComponentTree, WindowNumbersAndLabels) {
    auto s = MakeSpectrum(20, 0, 1, [](int) { return 10.0; });
    auto& list = s->CurrentComponents();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->WindowNumber, 0);
    list.push_back(std::make_unique<Component1Dim>(s.get(), 1, "Empty"));
    list.push_back(std::make_unique<Component1Dim>(s.get(), 3, "Empty"));
    EXPECT_EQ(FreeWindowNumber(*s), 2);
    EXPECT_EQ(list[1]->Label, "Nothing1");
    EXPECT_EQ(list[2]->Label, "Nothing3");
    // A label already taken pushes the number up.
    list[1]->Label = "Nothing2";
    list.push_back(std::make_unique<Component1Dim>(s.get(), 2, "Empty"));
    // The label starts from the window number 2, but "Nothing2" and "Nothing3" are taken, so it
    // ends at 4. The window number itself stays 2.
    EXPECT_EQ(list[3]->Label, "Nothing4");
    // A new window shows the whole spectrum, and its markers span it too.
    EXPECT_EQ(list[3]->FirstShown, 0);
    EXPECT_EQ(list[3]->LastShown, 19);
    EXPECT_EQ(list[3]->As1Dim()->FirstMarker, 0);
    EXPECT_EQ(list[3]->As1Dim()->LastMarker, 19);
    EXPECT_FALSE(list[3]->As1Dim()->AllComponents);
    EXPECT_TRUE(list[0]->As1Dim()->AllComponents);
}

// Values are computed on the first read and kept until SetModified. The count tells the two apart:
// reading channels 3 and 4 costs one computation, and the read after SetModified costs a second.
TEST(ComponentTree, GetValueIsLazy) {
    auto s = MakeSpectrum(10, 0, 1, [](int) { return 1.0; });
    CountingComponent c(s.get(), 1);
    EXPECT_EQ(c.GetValue(3), 0.0f);  // no parameter records: nothing computed
    EXPECT_EQ(c.computed, 0);
    c.AllocateParameters(1);
    EXPECT_EQ(c.GetValue(3), 3.0f);
    EXPECT_EQ(c.GetValue(4), 4.0f);
    EXPECT_EQ(c.computed, 1);
    EXPECT_EQ(c.GetValue(5), 0.0f);  // outside its range
    c.SetModified(true);
    EXPECT_EQ(c.GetValue(2), 2.0f);
    EXPECT_EQ(c.computed, 2);
}

// Recomputes both figures by hand for several sets of exclusions. Chi-square is the sum of squared
// residuals over the number of channels used; without exclusions that is 85 / 10 = 8.5. An
// excluded range may reach past either end of the spectrum, and only the part inside it counts.
TEST(ComponentTree, ChiSquareSkipsExcludedRanges) {
    // Residual r(c) = c - 4 on ten channels (envelope 4 everywhere), shown 0..9.
    const struct {
        std::vector<ExcludedRange> excluded;
        std::vector<int> used;
    } cases[] = {
        {{}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {{{0, 2}}, {3, 4, 5, 6, 7, 8, 9}},          // covers the first shown channel
        {{{3, 4}, {7, 7}}, {0, 1, 2, 5, 6, 8, 9}},
        {{{8, 30}}, {0, 1, 2, 3, 4, 5, 6, 7}},       // partly outside
        {{{-5, 1}}, {2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const auto& c : cases) {
        auto s = MakeSpectrum(10, 0, 1, [](int i) { return double(i); });
        for (int i = 0; i < 10; ++i) s->SetEnvelope(i, 4.0f);
        s->CurrentExclusions() = c.excluded;
        auto* root = s->CurrentComponents()[0]->As1Dim();
        double s2 = 0, s1 = 0;
        // -2 keeps channel 0 from looking like the successor of an earlier channel.
        int previous = -2;
        double previousR = 0;
        for (int ch : c.used) {
            const double r = ch - 4.0;
            s2 += r * r;
            // Only direct neighbours form a product, so a gap breaks the chain. With 3, 4 and 7
            // excluded, the pairs 2-5 and 6-8 are left out: the products add up to 40, the squares
            // to 75, and the autocorrelation is 0.533.
            if (ch == previous + 1) s1 += r * previousR;
            previous = ch;
            previousR = r;
        }
        EXPECT_NEAR(root->ComputeChiSquare(), s2 / c.used.size(), 1e-12);
        EXPECT_NEAR(root->Autocorrelation, s1 / s2, 1e-12);
    }
}

// With residuals of zero the autocorrelation would be 0 / 0; it is defined as 1 in that case.
TEST(ComponentTree, ChiSquareOfAPerfectFit) {
    auto s = MakeSpectrum(10, 0, 1, [](int i) { return double(i); });
    for (int i = 0; i < 10; ++i) s->SetEnvelope(i, float(i));
    auto* root = s->CurrentComponents()[0]->As1Dim();
    EXPECT_EQ(root->ComputeChiSquare(), 0.0);
    EXPECT_EQ(root->Autocorrelation, 1.0);
}

TEST(ComponentTree, WindowFitsFollowTheEnvelopeWhenRead) {
    // A window's chi-square is not recomputed on every envelope change, but
    // what its readers answer is always that of the envelope as it is.
    auto s = MakeSpectrum(10, 0, 1, [](int) { return 10.0; });
    auto& list = s->CurrentComponents();
    list.push_back(std::make_unique<CountingComponent>(s.get(), 1));
    auto* peak = static_cast<CountingComponent*>(list.back().get());
    peak->AllocateParameters(1);
    Component1Dim* window = AddWindow(*s);
    AddToEnvelope(*peak);

    // Changing the envelope only marks the window's fit as stale; the next reader has to bring it
    // up to date.
    RemoveFromEnvelope(*peak);
    EXPECT_TRUE(window->FitStale);
    const double withoutPeak = window->GetChiSquare();
    AddToEnvelope(*peak);

    const double chiSquare = window->GetChiSquare();
    const double autocorrelation = window->GetAutocorrelation();
    EXPECT_NE(chiSquare, withoutPeak);
    // ComputeChiSquare works from the envelope as it stands, so it tells whether the getter gave a
    // fresh value or one kept from before.
    EXPECT_EQ(chiSquare, window->ComputeChiSquare());
    EXPECT_EQ(autocorrelation, window->Autocorrelation);

    // Out and in again leaves the envelope as it was but makes the fit stale once more. GetInfo
    // must therefore refresh it, print the same number and clear the flag.
    RemoveFromEnvelope(*peak);
    AddToEnvelope(*peak);
    std::vector<std::string> lines;
    window->GetInfo(lines);
    const std::string expected = "Normalized chisq = " + FormatNumber(chiSquare, 2, 7, false) + " for ";
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.rfind(expected, 0) == 0; }),
              lines.end());
    EXPECT_FALSE(window->FitStale);
}

// A linked parameter is printed with its own name and range but with its master's value: b's
// energy was defined as 105, yet the line says 104.00 and calls it fixed. The next line names the
// master and the parameter it follows.
TEST(ComponentTree, InfoOfAWindowWithALinkedParameter) {
    auto s = MakeSpectrum(11, 100, 1, [](int) { return 100.0; });
    Component1Dim* a = AddWindow(*s);
    a->Label = "Peak A";
    a->AllocateParameters(1);
    a->DefineParameter(0, {.Name = "Position", .Value = 104, .Low = 100, .High = 110, .Step = 0.5,
                           .DiffBase = 0.05, .Width = 8, .Precision = 2});
    Component1Dim* b = AddWindow(*s);
    b->AllocateParameters(2);
    b->DefineParameter(0, {.Name = "Energy", .Value = 105, .Low = 100, .High = 110, .Step = 0.25,
                           .DiffBase = 0.05, .Width = 8, .Precision = 2});
    b->DefineParameter(1, {.Name = "Count", .Value = 3, .Low = 0, .High = 10, .Step = 1, .DiffBase = 0.1,
                           .Width = 8, .Precision = 0, .Flags = IsInteger});
    (*b)[0].SetLink(a, 0, LinkReplace, b);
    std::vector<std::string> lines;
    b->GetInfo(lines);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "Window#2:" + b->Label);
    EXPECT_EQ(lines[1], "Contains component " + b->Label + " with 2 parameters");
    EXPECT_EQ(lines[2], "0: Energy 104.00,fixed  [100.00,110.00]");
    EXPECT_EQ(lines[3], "     ((=) linked to Peak A's Position:104.00)");
    // A free parameter shows its step behind +/-, and a precision of 0 drops the decimals.
    EXPECT_EQ(lines[4], "1: Count 3+/-1 [0,10] <Integer>");
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.rfind("Displayed between", 0) == 0; }),
              lines.end());
}

// Gives the creation tests a spectrum of 101 channels from 280 to 290 with a Gaussian at 285, and
// the registered kinds. Batch() gets the fixture's own ui, so the destructor has to detach it
// before that object goes away.
struct CreateFixture : ::testing::Test {
    CreateFixture() {
        RegisterKinds();
        s = MakeSpectrum(101, 280, 0.1, test::GaussCounts(280, 0.1, 285, 1000, 1.0, 10));
        Batch().SetUi(&ui);
    }
    ~CreateFixture() override { Batch().SetUi(nullptr); }
    Component1Dim* Current() { return s->CurrentComponents()[s->CurrentComponent]->As1Dim(); }
    RecordingUi ui;
    std::unique_ptr<Spectrum1Dim> s;
};

TEST_F(CreateFixture, ThroughTheDialogs) {
    AddWindow(*s);
    ui.choiceAnswer = 0;  // Gauss
    Component1Dim* peak = test::CreateKindAsked(*s, Prototypes(PeakKinds()), ui);
    ASSERT_NE(peak, nullptr);
    EXPECT_EQ(ui.choiceCaptions.back(), "Select 'Peak' subtype");
    EXPECT_EQ(ui.lastChoices.front(), "Gauss");
    ASSERT_EQ(ui.shownTerms.size(), 1u);
    EXPECT_EQ(ui.shownTerms[0].Title, "Select Peak|Gauss terms");
    EXPECT_EQ(peak->KindName, "Peak|Gauss");
    EXPECT_EQ(peak->Label, "Peak_Gauss1");
    EXPECT_EQ(peak->Count(), 3);
    // The new peak takes the place of the empty window in the list; it is not appended behind it.
    EXPECT_EQ(s->CurrentComponents()[1].get(), peak);
    // The envelope holds the new peak.
    for (int c = 0; c < 101; ++c) EXPECT_FLOAT_EQ(s->GetEnvelope(c), peak->GetValue(c));
}

// The list must still hold the very same window object, so nothing may be replaced before the last
// dialog has been confirmed.
TEST_F(CreateFixture, CancelledTermsChangeNothing) {
    Component1Dim* window = AddWindow(*s);
    ui.termsAnswer = false;
    EXPECT_EQ(test::CreateKindAsked(*s, Prototypes(PeakKinds()), ui), nullptr);
    EXPECT_EQ(Current(), window);
    EXPECT_EQ(window->KindName, "Nothing");
}

// Creation is refused in the root and in a window whose component is of another class. The error
// comes back in the Result, and the window keeps what it had.
TEST_F(CreateFixture, RefusalsChangeNothing) {
    Result<Component1Dim*> onRoot = CreateKind(*s, Prototypes(PeakKinds()), {"Gauss"});
    ASSERT_FALSE(onRoot.ok());
    EXPECT_EQ(onRoot.error(), "Cannot create component in the root window");

    AddWindow(*s);
    Component1Dim* peak = CreateFromBatch(*s, PeakKinds(), "Gauss|0x0|0x0", ui);
    ASSERT_NE(peak, nullptr);
    // A background prototype list on a peak window.
    std::vector<Component1Dim*> backgrounds{nullptr};
    class FakeBackground : public Component1Dim {
    public:
        // Only the class differs from that of a peak, and this is what the refusal rests on.
        FakeBackground() { ComponentClass = ClassBackground; KindName = "Background|Fake"; }
    } fake;
    backgrounds[0] = &fake;
    Result<Component1Dim*> onPeak = CreateKind(*s, backgrounds, {"Fake"});
    ASSERT_FALSE(onPeak.ok());
    EXPECT_EQ(onPeak.error(), "Must be empty or the same type");
    EXPECT_EQ(Current(), peak);
    // Asking refuses the same windows without a question.
    const std::size_t asked = ui.choiceCaptions.size();
    // The window is checked before a dialog opens, so the number of questions stays the same.
    EXPECT_FALSE(AskKind(*s, backgrounds, ui).has_value());
    EXPECT_EQ(ui.choiceCaptions.size(), asked);
}

// A subtype must match by its whole name: "Gaussian" is not taken for "Gauss".
TEST_F(CreateFixture, UnknownSubtypeIsRefused) {
    AddWindow(*s);
    EXPECT_EQ(CreateFromBatch(*s, PeakKinds(), "Gaussian|0x0|0x0", ui), nullptr);
    EXPECT_EQ(Current()->KindName, "Nothing");
}

TEST_F(CreateFixture, APeakReplacingAPeakKeepsPositionAndIntensity) {
    AddWindow(*s);
    Component1Dim* first = CreateFromBatch(*s, PeakKinds(), "Gauss|0x0|0x0", ui);
    ASSERT_NE(first, nullptr);
    first->SetModified(true);
    (*first)[0].SetValue(285.3);
    (*first)[1].SetValue(900);
    // The current window already holds a peak of the same class, so the new one takes over
    // position and intensity from it. From here on only second is read, since first has been
    // replaced.
    Component1Dim* second = CreateFromBatch(*s, PeakKinds(), "Lorentz|0x0|0x0", ui);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->KindName, "Peak|Lorentz");
    EXPECT_NEAR((*second)[0].Value, 285.3, 1e-9);
    EXPECT_NEAR((*second)[1].Value, 900, 1e-9);
}

// A component made in a zoomed window keeps the window's range; params.lrn
// puts the zoom and markers before its creation line, with every digit.
TEST_F(CreateFixture, CreationKeepsTheWindowAndParamsKeepZoomAndMarkers) {
    Component1Dim* window = AddWindow(*s);
    window->FirstShown = 20;
    window->LastShown = 80;
    window->FirstMarker = 30;
    window->LastMarker = 70;
    Component1Dim* peak = CreateFromBatch(*s, PeakKinds(), "Gauss|0x0|0x0", ui);
    ASSERT_NE(peak, nullptr);
    EXPECT_EQ(peak->FirstShown, 20);
    EXPECT_EQ(peak->LastShown, 80);
    const std::vector<std::string> lines = peak->CreationLines(Spectrum1DimMenuBar());
    ASSERT_EQ(lines.size(), 3u);
    // Channel 20 lies at 280 + 20 * 0.1 = 282 and channel 30 at 283. Only the start of the line is
    // compared, as the full number of digits may follow.
    EXPECT_EQ(lines[0].rfind("Settings|Display|Zoom...|282", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("Settings|Display|Marker...|283", 0), 0u) << lines[1];
    // Creation comes last because a replay has to find zoom and markers already set when it makes
    // the component.
    EXPECT_EQ(lines[2], "Component|Change|Peak|Gauss|0x0|0x0");
}

// The envelope always equals the sum of the contributing components, through
// any sequence of creation, adjustment (also of link masters) and deletion.
TEST(EnvelopeProperty, EqualsTheSumOfContributingComponents) {
    RegisterKinds();
    RecordingUi ui;
    // The fixed seed makes a failing run repeatable, and the message below names its run, step and
    // channel.
    std::mt19937 random(12345);
    const char* kinds[] = {"Gauss", "Lorentz", "pVoigt", "Voigt-2", "Voigt-4", "Voigt-6",
                           "Doniach-Sunjic", "PCI-Kuchiev", "Drude"};
    for (int run = 0; run < 20; ++run) {
        auto s = MakeSpectrum(200, 100, 0.5, test::GaussCounts(100, 0.5, 150, 500, 4, 20));
        // The envelope is kept in single precision: its rounding grows with the
        // largest value that ever passed through a channel.
        std::vector<double> largest(200, 0.0);
        for (int step = 0; step < 40; ++step) {
            auto& list = s->CurrentComponents();
            const int action = std::uniform_int_distribution<int>(0, 4)(random);
            // With only the root left there is nothing to change, so a component is created
            // whatever the draw.
            if (action == 0 || list.size() < 2) {
                AddWindow(*s);
                Component1Dim* window = s->CurrentComponents().back()->As1Dim();
                window->FirstMarker = std::uniform_int_distribution<int>(0, 150)(random);
                // The markers lie 2 to 40 channels apart and end at 190 at the latest, inside the
                // 200 channels.
                window->LastMarker = window->FirstMarker + std::uniform_int_distribution<int>(2, 40)(random);
                const std::string kind = kinds[std::uniform_int_distribution<int>(0, 8)(random)];
                CreateFromBatch(*s, PeakKinds(), kind + "|0x0|0x0", ui);
            } else {
                // Starts at 1, which leaves the root out of adjusting, linking and removal.
                const int index = std::uniform_int_distribution<int>(1, int(list.size()) - 1)(random);
                ComponentBase& c = *list[index];
                if (action == 1 && c.Count() > 0) {  // adjust
                    // The old values have to be subtracted before the parameter changes.
                    // Afterwards they could no longer be computed, and the envelope would keep a
                    // remainder of the old shape.
                    RemoveFromEnvelope(c);
                    const int p = std::uniform_int_distribution<int>(0, c.Count() - 1)(random);
                    const double f = std::uniform_real_distribution<double>(0.8, 1.2)(random);
                    c[p].SetValue(c[p].EffectiveValue() * f);
                    c.SetModified(true);
                    AddToEnvelope(c);
                } else if (action == 2 && list.size() > 2 && c.Count() > 1) {  // link
                    const int other = std::uniform_int_distribution<int>(1, int(list.size()) - 1)(random);
                    ComponentBase& m = *list[other];
                    // A master must not be linked itself, and a component with slaves must not
                    // become one. Links therefore stay one level deep and cannot form a ring.
                    if (&m != &c && m.Count() > 1 && !m[1].IsLinked() && c[1].SlaveCount == 0) {
                        RemoveFromEnvelope(c);
                        // The step number cycles the link mode through 1, 2 and 3.
                        c[1].SetLink(&m, 1, 1 + step % 3, &c);
                        c.SetModified(true);
                        AddToEnvelope(c);
                    }
                } else if (action == 3) {
                    RemoveComponent(*s, index);
                } else if (c.Count() > 1) {  // adjust a master (or any) through the envelope
                    // Also reached when a link was drawn but the list is too short for one. If
                    // other components follow c, their values move along with it, and the envelope
                    // has to take up those changes as well.
                    RemoveFromEnvelope(c);
                    c[1].SetValue(c[1].EffectiveValue() * 1.1);
                    c.SetModified(true);
                    AddToEnvelope(c);
                }
            }
            // Check.
            auto& now = s->CurrentComponents();
            for (int ch = 0; ch < 200; ++ch) {
                double sum = 0, magnitude = 0;
                for (auto& c : now)
                    if (c->Contributes) {
                        // The reference sum is formed in double precision from the components' own
                        // values, independent of the running envelope.
                        sum += c->GetValue(ch);
                        magnitude += std::fabs(c->GetValue(ch));
                    }
                // The bound never shrinks within a run, because rounding left by a large component
                // stays after its removal. If 5000 once passed through a channel, the tolerance
                // there is 1e-3 + 0.05 = 0.051. Magnitudes are added without sign, so values that
                // cancel still count in full.
                largest[ch] = std::max(largest[ch], magnitude);
                ASSERT_NEAR(s->GetEnvelope(ch), sum, 1e-3 + 1e-5 * largest[ch])
                    << "run " << run << " step " << step << " channel " << ch;
            }
        }
    }
}

TEST(ComponentTree, RemovingAComponentMovesTheCurrentIndex) {
    auto s = MakeSpectrum(10, 0, 1, [](int) { return 1.0; });
    AddWindow(*s);
    AddWindow(*s);
    // The refused call must leave the list alone: the final count of two is the root and the first
    // window.
    EXPECT_FALSE(RemoveComponent(*s, 0));  // never the root
    EXPECT_TRUE(RemoveComponent(*s, 2));
    EXPECT_EQ(s->CurrentComponent, 0);  // the last one went: the root
    EXPECT_EQ(s->CurrentComponents().size(), 2u);
}

}  // namespace
}  // namespace kiv

