// Losses lie at lower kinetic energy whatever the file's order and the shown
// scale: the same counts as a kinetic-energy file, as its binding-energy
// mirror and as the kinetic file shown on the binding scale give the same
// component values, channel by channel, for every background kind, the tail
// and the asymmetric peaks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

#include "KindsFixture.h"
#include "components/ComponentTree.h"
#include "components/kinds/KindRegistry.h"
#include "components/kinds/Peak.h"
#include "spectrum/SpectrumLoader.h"

using namespace kiv;
using namespace kiv::test;
namespace fs = std::filesystem;

namespace {

// Energies and the photon energy are exact in single precision, so the three
// spectra hold the same energy differences to the last bit.
constexpr int N = 241;
constexpr double Hv = 1486.5;
double Kinetic(int i) { return 1180.0 + 0.125 * i; }

// A C 1s-like line at 1195 eV kinetic energy on a step that is higher on the
// low-kinetic-energy side, and a small second line.
double Count(int i) {
    const double e = Kinetic(i);
    const double x = (e - 1195.0) / 0.8;
    const double y = (e - 1191.0) / 1.2;
    return 200.0 + 300.0 / (1.0 + std::exp((e - 1195.0) * 2.0)) + 4000.0 * std::exp(-x * x) +
           600.0 * std::exp(-y * y);
}

enum class Loaded { Kinetic, BindingFile, KineticShownBinding };

struct Case {
    const char* name;
    KindList& (*registry)();
    const char* fields;
    int firstMarker, lastMarker;  // channels of the kinetic file
    // Parameters set after creation (index, value on the kinetic scale, is an energy).
    std::vector<std::tuple<int, double, bool>> parameters;
    bool asymmetric = false;    // the Gauss prototype's asymmetry flag
    const char* tail = nullptr;  // a tail attached to the peak created first
};

class Orientation : public ::testing::Test {
protected:
    void SetUp() override {
        if (PeakKinds().empty()) RegisterKinds();
        dir_ = fs::temp_directory_path() / ("kiv_orientation_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::unique_ptr<Spectrum1Dim> Load(Loaded how) {
        const bool bindingFile = how == Loaded::BindingFile;
        const fs::path path = dir_ / (bindingFile ? "binding.txt" : "kinetic.txt");
        {
            std::ofstream out(path);
            out.precision(12);
            out << (bindingFile ? "Binding energy\n" : "Kinetic energy\n");
            for (int i = 0; i < N; ++i) out << (bindingFile ? Hv - Kinetic(i) : Kinetic(i)) << " " << Count(i) << "\n";
        }
        LoadOutcome outcome = LoadSpectrumFile(path.string(), nullptr);
        EXPECT_TRUE(outcome.Ok);
        std::unique_ptr<Spectrum1Dim> s(dynamic_cast<Spectrum1Dim*>(outcome.Spectra.at(0).Spectrum.release()));
        Component1Dim* root = s->CurrentComponents().front()->As1Dim();
        root->Excitation = float(Hv);
        if (how == Loaded::KineticShownBinding) root->ScaleFlags |= ScaleFlagBinding;
        EXPECT_EQ(s->EnergiesAreBinding, bindingFile);
        return s;
    }

    // The channel of the spectrum that holds kinetic channel i.
    static int Channel(Loaded how, int i) { return how == Loaded::BindingFile ? N - 1 - i : i; }

    // The case's components in a spectrum; answers the one to compare.
    Component1Dim* Build(Spectrum1Dim& s, Loaded how, const Case& c) {
        int m1 = Channel(how, c.firstMarker), m2 = Channel(how, c.lastMarker);
        if (m1 > m2) std::swap(m1, m2);
        Component1Dim* proto = nullptr;
        for (auto& k : c.registry())
            if (k->KindName.ends_with("|" + std::string(c.fields).substr(0, std::string(c.fields).find('|'))))
                proto = k.get();
        auto* peakProto = dynamic_cast<Peak*>(proto);
        const bool wasAsymmetric = peakProto && peakProto->Asymmetric;
        if (peakProto) peakProto->Asymmetric = c.asymmetric;
        Component1Dim* made = Create(s, Prototypes(c.registry()), c.fields, m1, m2);
        if (peakProto) peakProto->Asymmetric = wasAsymmetric;
        EXPECT_NE(made, nullptr) << c.name;
        if (!made) return nullptr;
        if (!c.parameters.empty()) {
            RemoveFromEnvelope(*made);
            for (const auto& [index, value, energy] : c.parameters) {
                Parameter& p = (*made)[index];
                p.LowLimit = -1e30f;
                p.HighLimit = 1e30f;
                p.SetValue(energy && how != Loaded::Kinetic ? Hv - value : value, true);
            }
            made->SetModified(true);
            AddToEnvelope(*made);
        }
        if (!c.tail) return made;
        Component1Dim* tail = Create(s, Prototypes(TailKinds()), c.tail);
        RemoveFromEnvelope(*made);
        made->Attachments.push_back(tail);
        tail->Dependents.push_back(made);
        made->SetModified(true);
        AddToEnvelope(*made);
        return made;
    }

    fs::path dir_;
};

TEST_F(Orientation, SameValuesOnEveryScaleAndOrder) {
    const Case cases[] = {
        {"Shirley", BackgroundKinds, "Shirley|0x3|0x0", 20, 220, {}},
        {"Shirley iterated with gap", BackgroundKinds, "Shirley|0xf|0x0", 20, 220, {}},
        {"Tougaard universal", BackgroundKinds, "Tougaard|0xb|0x0", 20, 220, {}},
        {"Tougaard 3-parameter with gap", BackgroundKinds, "Tougaard|0x1f|0x5", 20, 220, {{4, 2.0, false}}},
        {"Wanier", BackgroundKinds, "Wanier|0xf|0x0", 60, 200, {}},
        {"Polynom", BackgroundKinds, "Polynom|0xd|0x0", 20, 220, {}},
        {"ArcTan", BackgroundKinds, "ArcTan|0xf|0x0", 20, 220, {}},
        {"Doniach-Sunjic", PeakKinds, "Doniach-Sunjic|0x8|0x0", 100, 140, {{0, 1195.0, true}, {3, 0.25, false}}},
        {"PCI-Kuchiev", PeakKinds, "PCI-Kuchiev|0x8|0x0", 100, 140, {{0, 1195.0, true}, {3, -0.8, false}}},
        {"Gauss with asymmetry", PeakKinds, "Gauss|0x8|0x0", 100, 140, {{0, 1195.0, true}, {3, 0.4, false}}, true},
        {"Shirley tail with gap and slope", PeakKinds, "Gauss|0x0|0x0", 100, 140, {{0, 1195.0, true}}, false,
         "Shirley|0x7|0x0"},
    };
    for (const Case& c : cases) {
        auto kinetic = Load(Loaded::Kinetic);
        auto binding = Load(Loaded::BindingFile);
        auto shown = Load(Loaded::KineticShownBinding);
        Component1Dim* k = Build(*kinetic, Loaded::Kinetic, c);
        Component1Dim* b = Build(*binding, Loaded::BindingFile, c);
        Component1Dim* sb = Build(*shown, Loaded::KineticShownBinding, c);
        ASSERT_TRUE(k && b && sb) << c.name;
        double largest = 0;
        for (int i = 0; i < N; ++i) largest = std::max(largest, std::fabs(double(k->GetValue(i))));
        ASSERT_GT(largest, 1.0) << c.name;
        for (int i = 0; i < N; ++i) {
            const double v = k->GetValue(i);
            ASSERT_NEAR(b->GetValue(Channel(Loaded::BindingFile, i)), v, 1e-6 * largest)
                << c.name << ", binding file, kinetic channel " << i;
            ASSERT_NEAR(sb->GetValue(i), v, 1e-6 * largest) << c.name << ", binding scale, channel " << i;
        }
    }
}

// Where the losses go: more background at lower kinetic energy, and the
// asymmetric tails there too.
TEST_F(Orientation, LossesAtLowerKineticEnergy) {
    const Case cases[] = {
        {"Shirley", BackgroundKinds, "Shirley|0x1|0x0", 20, 220, {}},
        {"Tougaard", BackgroundKinds, "Tougaard|0x3|0x0", 20, 220, {}},
        {"Wanier", BackgroundKinds, "Wanier|0x7|0x0", 60, 200, {}},
        {"Doniach-Sunjic", PeakKinds, "Doniach-Sunjic|0x8|0x0", 100, 140, {{0, 1195.0, true}, {3, 0.25, false}}},
        {"Shirley tail", PeakKinds, "Gauss|0x0|0x0", 100, 140, {{0, 1195.0, true}}, false, "Shirley|0x1|0x0"},
    };
    for (const Case& c : cases) {
        auto s = Load(Loaded::BindingFile);
        Component1Dim* m = Build(*s, Loaded::BindingFile, c);
        ASSERT_NE(m, nullptr);
        // 1187.5 and 1202.5 eV kinetic energy: 299 and 284 eV binding energy.
        const double lowKinetic = m->GetValue(Channel(Loaded::BindingFile, 60));
        const double highKinetic = m->GetValue(Channel(Loaded::BindingFile, 180));
        EXPECT_GT(lowKinetic, highKinetic + 1.0) << c.name;
    }
}

}  // namespace
