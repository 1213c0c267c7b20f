// Replay is exact: random sessions of commands given through the interactive
// path (dialogs answered at random, mouse drags on the plot geometry, two
// windows switched by click, closed and opened again, undo and redo, batch
// files executing batch files) are recorded; executing the recording as a
// batch file in a fresh session gives byte-identical result files, the same
// model state and the same recording.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "../batch/BatchTestSupport.h"
#include "../support/StubUi.h"
#include "ReplayFolder.h"
#include "app/Session.h"
#include "batch/Fields.h"
#include "commands/model/AdjustCommand.h"
#include "commands/model/ModelFileCheck.h"
#include "commands/model/UndoHistory.h"
#include "commands/SpectrumFrameModel.h"
#include "components/Component1Dim.h"
#include "menus/CommandIds.h"
#include "params/Parameters.h"
#include "plot/Plot1D.h"
#include "plot/SpectrumPlot.h"
#include "settings/EvaluationSettings.h"
#include "spectrum/Spectrum1Dim.h"
#include "ui/TermsDialog.h"

namespace kiv {
namespace {

namespace fs = std::filesystem;

// Answers every question at random, as a restless user would: mostly OK
// with some value within the dialog's limits, now and then Cancel.
class RandomUi : public test::StubUi {
public:
    explicit RandomUi(unsigned seed) : rng(seed) {}

    Answer Message(const std::string&, const std::string&, Icon, bool) override { return Answer::Ok; }
    std::optional<std::string> TextEntry(const std::string&, const std::string&, const std::string&) override {
        if (Chance(0.05)) return std::nullopt;
        static const char* const labels[] = {"C 1s", "", "a|b", "\"quoted\"", "|", "x\"|\"y", "Peak 2", " lead"};
        return std::string(labels[Pick(std::size(labels))]);
    }
    int SingleChoice(const std::string&, const std::string&, const std::vector<std::string>& list, int) override {
        if (list.empty() || Chance(0.05)) return -1;
        return static_cast<int>(Pick(list.size()));
    }
    std::optional<std::string> FileChoice(const std::string&, const std::string&, const std::string&,
                                          const std::string&, const std::string&, bool) override {
        return file;
    }
    void AppendLog(const std::string& text) override { log += text; }
    int AdjustParameters(ParameterSet& set, AdjustHost* host, const std::string&) override {
        if (Chance(0.05)) return DialogCancel;
        // Live changes as the dialog makes them, then OK.
        if (host) host->RemoveFromEnvelope();
        for (int i = 0; i < set.Count(); ++i) {
            if (!Chance(0.6)) continue;
            Parameter& p = set[i];
            const double low = p.LowLimit, high = p.HighLimit;
            double v = low + (high - low) * std::uniform_real_distribution<double>(0, 1)(rng);
            if (p.IsIntegerValued()) v = std::floor(v);
            if (!(p.Flags & FixedValue) || !p.IsLinked()) p.SetValue(v);
            if (Chance(0.2)) p.Flags ^= FixedValue;
        }
        if (host) host->AddToEnvelope();
        return DialogOk;
    }
    int RadioChoice(const std::string&, const std::string&, const std::vector<std::string>& choices, int) override {
        if (Chance(0.05)) return -1;
        return static_cast<int>(Pick(choices.size()));
    }
    bool ChooseAxisMode(std::uint16_t& e, std::uint16_t& i) override {
        if (Chance(0.1)) return false;
        // Linear or transformed energies only: the decade rounding of a
        // square-root or log energy axis does not end on a falling scale
        // (mended in the axis rounding, apart from this work).
        e = static_cast<std::uint16_t>((Chance(0.5) ? 0 : 1) | 0x40);
        i = static_cast<std::uint16_t>(AxisScaleBits(static_cast<int>(Pick(4))) | (Chance(0.5) ? 0x80 : 0));
        return true;
    }
    // Terms as a person ticks them: any enabled box or radio item.
    bool ChooseTerms(TermsDialogSpec& dialog) override {
        if (Chance(0.05)) return false;
        for (TermsCheckBox& b : dialog.Boxes)
            if (b.Enabled && Chance(0.3)) b.Checked = !b.Checked;
        for (TermsRadioBox& r : dialog.Radios)
            if (r.Enabled && !r.Items.empty() && Chance(0.3)) r.Selection = static_cast<int>(Pick(r.Items.size()));
        return true;
    }
    bool Interactive() const override { return true; }

    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }
    std::size_t Pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); }

    std::mt19937 rng;
    std::optional<std::string> file;
    std::string log;
};

// A small C 1s-like spectrum: two peaks on a step, falling energies.
std::string WriteSpectrum(const fs::path& dir, const std::string& name = "c1s.csv") {
    const fs::path path = dir / name;
    std::ofstream out(path);
    out << "BE/eV,Test\n";
    for (int k = 0; k <= 64; ++k) {
        const double e = 296.0 - 0.25 * k;
        const double g1 = std::exp(-0.5 * std::pow((e - 285.0) / 0.9, 2));
        const double g2 = std::exp(-0.5 * std::pow((e - 288.6) / 1.1, 2));
        const double counts = 200 + 150.0 / (1 + std::exp((e - 285.5) / 0.6)) + 2400 * g1 + 900 * g2 + (k * 37 % 23);
        out << RecordedNumber(e) << "," << RecordedNumber(std::round(counts)) << "\n";
    }
    return path.string();
}

// What a model is: every number of every component, the data (corrections
// change it), the excluded ranges and the settings.
std::string ModelState(const SpectrumFrameModel& frame) {
    std::ostringstream o;
    const SpectrumBase& sb = frame.Spectrum();
    const auto* s = dynamic_cast<const Spectrum1Dim*>(&sb);
    for (int ch = 0; s && ch < s->PointCount; ++ch)
        o << RecordedNumber(s->ChannelEnergy(ch)) << ' ' << RecordedNumber(s->GetCount(ch)) << ' '
          << RecordedNumber(s->GetUncertainty(ch)) << '\n';
    for (const ExcludedRange& r : sb.CurrentExclusions()) o << "excluded " << r.First << '-' << r.Last << '\n';
    o << "current " << sb.CurrentComponent << '\n';
    for (const auto& c : const_cast<SpectrumBase&>(sb).CurrentComponents()) {
        o << c->WindowNumber << ' ' << c->KindName << " [" << c->Label << "] " << c->ComponentClass << " shown " << c->FirstShown << '-' << c->LastShown << " flags "
          << c->ScaleFlags << ' ' << c->DisplayFlags << ' ' << c->TextMode << '\n';
        if (const Component1Dim* c1 = c->As1Dim())
            o << "  markers " << c1->FirstMarker << '-' << c1->LastMarker << " terms " << c1->Terms << ' ' << c1->Option << " x " << RecordedNumber(c1->Excitation) << " all "
              << c1->AllComponents << " axes " << RecordedNumber(c1->EnergyAxisStart) << ' '
              << RecordedNumber(c1->EnergyAxisEnd) << ' ' << RecordedNumber(c1->IntensityAxisStart) << ' '
              << RecordedNumber(c1->IntensityAxisEnd) << ' ' << c1->IntensityAxisFlags << '\n';
        for (int k = 0; k < c->Count(); ++k) {
            o << "  ";
            for (const std::string& f : AdjustArgs::Of(*c, k).ToFields()) o << f << ' ';
            const Parameter& p = (*c)[k];
            if (p.Master) o << "link " << p.LinkMark() << AsComponent(p.Master)->WindowNumber << '/' << p.MasterIndex;
            o << '\n';
        }
        for (const ParameterSet* a : c->Attachments) o << "  attached " << static_cast<const ComponentBase*>(a)->WindowNumber << '\n';
    }
    const EvaluationSettings& st = Settings();
    o << "settings " << st.EvaluationMode << ' ' << st.PeakPositioning << ' ' << st.UncertaintyMode << ' '
      << st.ConfirmationLevel << ' ' << st.MaxIterations << ' ' << st.DisplayFrequency << ' '
      << RecordedNumber(st.RequestedPrecision) << ' ' << RecordedNumber(st.UncertaintyPercentage) << '\n';
    return o.str();
}

struct Outcome {
    std::string state;
    std::map<std::string, std::string> files;
    std::string log;
};

const char* const kResultFiles[] = {"comps.dat", "peaks.dat", "params.lrn", "model.lrn"};

// One session over a fresh folder; the opener puts each window's result
// files in a folder of its own there, numbered in opening order.
class Run {
public:
    Run(Ui& ui, const fs::path& dir) : dir_(dir), session_(ui, DefaultContext()) {
        // kiv.log is written in append mode: emptied, it holds this run's lines.
        fs::resize_file(Batch().LogFilePath(), 0);
        ResetSettings();
        Batch().ClearProblems();
        fs::create_directories(dir);
        session_.spectrumOpener = [this](const std::string& path, Session& s) {
            auto frames = OpenSpectrumFrames(s.Context(), path, s.GetUi(), &s.MainFrame());
            for (auto& f : frames) {
                const fs::path own = dir_ / std::to_string(++opened_);
                fs::create_directories(own);
                f->resultDirectory = own.string();
                SpectrumFrameModel* frame = f.get();
                frame->onClose = [this, &s, frame] {
                    std::erase(frames_, frame);
                    s.CloseFrame(frame);
                };
                frames_.push_back(frame);
                s.AddFrame(std::move(f));
            }
            return !frames.empty();
        };
    }
    Session& GetSession() { return session_; }
    SpectrumFrameModel* Frame() { return frames_.empty() ? nullptr : frames_.back(); }
    const std::vector<SpectrumFrameModel*>& Frames() const { return frames_; }
    // What the run recorded: the new part of kiv.log (the Log page also
    // shows what is not recorded, as a fit's progress).
    Outcome Result() {
        const std::string log = test::ReadFile(Batch().LogFilePath());
        Outcome out{{}, {}, log};
        for (SpectrumFrameModel* f : frames_) out.state += f->Title() + "\n" + ModelState(*f);
        for (int k = 1; k <= opened_; ++k)
            for (const char* name : kResultFiles) {
                const std::string key = std::to_string(k) + "/" + name;
                out.files[key] = test::ReadFile((dir_ / key).string());
            }
        return out;
    }

private:
    fs::path dir_;
    Session session_;
    std::vector<SpectrumFrameModel*> frames_;
    int opened_ = 0;
};

// Batch files a session executes: an outer file that runs an inner one, the
// inner choosing a window by its title. Their lines hold all their answers.
struct NestedFiles {
    std::string outer;
};

NestedFiles WriteNestedFiles(const fs::path& dir, unsigned seed, RandomUi& ui, const std::vector<SpectrumFrameModel*>& frames) {
    const std::string tag = std::to_string(seed) + "_" + std::to_string(ui.Pick(1000000));
    const fs::path inner = dir / ("inner" + tag + ".lrn"), outer = dir / ("outer" + tag + ".lrn");
    const int window = 40 + static_cast<int>(ui.Pick(20));
    {
        std::ofstream in(inner);
        in << "# chooses a window by its title\n";
        in << "File|Spectrum|Select...|" << frames[ui.Pick(frames.size())]->Title() << "\n";
        in << "Component|Change|New|" << window << "\n";
        in << "Component|Change|Label|inner " << tag << "\n";
        if (ui.Chance(0.5)) in << "Component|Advance|Root\n";
    }
    {
        std::ofstream out(outer);
        out << "Component|Change|New|" << window + 20 << "\n";
        out << "Component|Change|Label|outer\n";
        out << "Batch|Execute|" << inner.string() << "\n";
        if (ui.Chance(0.3)) out << "Spectrum|Correct|Energy scale|Adjust|0.1|1\n";
        out << "Component|Advance|Root\n";
    }
    return {outer.string()};
}

// Spectrum-frame commands a person gives from the menus, weighted towards
// building a model so that later commands have something to act on.
const int kFrameCommands[] = {
    kIdNewComponent, kIdNewComponent, kIdPeak, kIdPeak, kIdPeak, kIdBackground, kIdBackground, kIdAdjust,
    kIdAdjust, kIdAdjust, kIdLabel, kIdSelectComponent, kIdNext, kIdPrevious, kIdRoot, kIdLast,
    kIdDeleteComponent, kIdSubtract, kIdLinkParameter, kIdLinkParameter, kIdMultiLine, kIdTail, kIdLinkMultiLine,
    kIdLinkTail, kIdExclude, kIdSmoothQuadraticClassic, kIdEnergyAdjust, kIdDeadtimeLinear,
    kIdDeadtimeExponential, kIdTransmissionExponential, kIdAllComponents, kIdTextMode, kIdMarker, kIdZoom,
    kIdAxisMode, kIdAxisRange, kIdSelectXEnergy, kIdAdjustXEnergy, kIdBindingEnergyScale, kIdFit,
};
const int kMainCommands[] = {kIdEvaluationMode,  kIdPeakPositioning,   kIdUncertaintyMode,
                             kIdConfirmationLevel, kIdFitParameters, kIdUncertaintyPercentage};

// A drag on the plot as the window's mouse handling turns it into commands.
void MouseDrag(SpectrumFrameModel& frame, RandomUi& ui) {
    Spectrum1Dim* s = frame.Data();
    if (!s) return;
    PlotLayout layout;
    layout.Compute(CollectPlotData(*s));
    const PlotRect r = layout.Region();
    auto x = [&] { return r.x + static_cast<int>(ui.Pick(static_cast<std::size_t>(r.width))); };
    auto y = [&] { return r.y + static_cast<int>(ui.Pick(static_cast<std::size_t>(r.height))); };
    if (ui.Chance(0.5)) {
        frame.MouseZoom(layout.EnergyAt(x()), layout.EnergyAt(x()), layout.IntensityAt(y()), layout.IntensityAt(y()));
    } else {
        int a = frame.ChannelOfShownEnergy(layout.EnergyAt(x())), b = frame.ChannelOfShownEnergy(layout.EnergyAt(x()));
        if (a > b) std::swap(a, b);
        frame.MouseMarkers(a, b);
    }
}

Outcome Interactive(unsigned seed, const fs::path& dir, const std::string& spectrum, const std::string& second) {
    RandomUi ui(seed);
    Run run(ui, dir);
    ui.file = spectrum;
    run.GetSession().MainFrame().HandleCommand(kIdSpectrumLoad);
    SpectrumFrameModel* frame = run.Frame();
    if (!frame) return {};
    std::map<SpectrumFrameModel*, UndoHistory> histories;
    // A command in a window: clicked first (recorded as its Select line when
    // the window changes), kept in its undo history as the window does.
    auto give = [&](SpectrumFrameModel& f, int id) {
        SpectrumFrameActivated(Batch(), f);
        UndoHistory& history = histories[&f];
        history.Begin(f);
        f.HandleCommand(id);
        // A window that closed itself is gone from the list, its history with it.
        if (std::find(run.Frames().begin(), run.Frames().end(), &f) != run.Frames().end())
            history.End(f);
        else
            histories.erase(&f);
    };
    // A model first (windows, backgrounds, peaks), then anything.
    static const int build[] = {kIdNewComponent, kIdPeak, kIdBackground, kIdPeak, kIdNewComponent, kIdPeak};
    const int built = 2 + static_cast<int>(ui.Pick(6));
    for (int k = 0; k < built; ++k) give(*frame, build[ui.Pick(std::size(build))]);
    const int steps = 8 + static_cast<int>(ui.Pick(20));
    for (int k = 0; k < steps; ++k) {
        if (ui.Chance(0.1)) {
            run.GetSession().MainFrame().HandleCommand(kMainCommands[ui.Pick(std::size(kMainCommands))]);
        } else if (ui.Chance(0.1)) {
            SpectrumFrameActivated(Batch(), *frame);
            MouseDrag(*frame, ui);
        } else if (ui.Chance(0.08)) {
            // Another window: a second spectrum, or a click on the other one.
            if (run.Frames().size() < 2) {
                ui.file = ui.Chance(0.5) ? second : spectrum;
                run.GetSession().MainFrame().HandleCommand(kIdSpectrumLoad);
            }
            for (SpectrumFrameModel* f : run.Frames())
                if (f != frame) frame = f;
            SpectrumFrameActivated(Batch(), *frame);
        } else if (ui.Chance(0.05) && run.Frames().size() > 1) {
            give(*frame, kIdClose);
            frame = run.Frame();
        } else if (ui.Chance(0.1)) {
            UndoHistory& history = histories[frame];
            SpectrumFrameActivated(Batch(), *frame);
            if (ui.Chance(0.6))
                history.Undo(*frame);
            else
                history.Redo(*frame);
        } else if (ui.Chance(0.06)) {
            // Batch|Execute from the window's menu; the batch then runs to
            // its end as the window's idle time runs it.
            ui.file = WriteNestedFiles(dir, seed, ui, run.Frames()).outer;
            give(*frame, kIdBatchExecute);
            run.GetSession().RunBatchToEnd();
            if (!Batch().Problems().empty()) ADD_FAILURE() << "seed " << seed << ": " << Batch().Problems().front();
        } else {
            const int id = kFrameCommands[ui.Pick(std::size(kFrameCommands))];
            // Fits are the slow part; a few keep the suite fast.
            if (id == kIdFit && !ui.Chance(0.2)) continue;
            give(*frame, id);
        }
    }
    for (SpectrumFrameModel* f : run.Frames())
        for (int id : {kIdSaveComponents, kIdSavePeaks, kIdSaveParameters, kIdSaveModel}) give(*f, id);
    Outcome out = run.Result();
    // Whatever model a person makes, its model file fits a fresh window of
    // the same spectrum: the check before a model file runs refuses no such file.
    if (auto fresh = OpenSpectrumFrames(DefaultContext(), spectrum, ui, nullptr); !fresh.empty()) {
        std::vector<std::string> lines;
        std::istringstream model(out.files["1/model.lrn"]);
        for (std::string l; std::getline(model, l);) lines.push_back(l.empty() || l.back() != '\r' ? l : l.substr(0, l.size() - 1));
        if (!lines.empty()) {
            EXPECT_TRUE(IsModelFile(lines)) << "seed " << seed;
            EXPECT_EQ(ModelFileMismatch(*fresh.front(), lines), "") << "seed " << seed;
        }
    }
    return out;
}

Outcome Replay(const std::string& recording, const fs::path& dir) {
    RandomUi ui(0);  // asked nothing: a batch reads its answers
    Run run(ui, dir);
    std::vector<std::string> lines;
    std::istringstream in(recording);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    EXPECT_TRUE(Batch().PushInput("kiv.log", lines));
    run.GetSession().RunBatchToEnd();
    EXPECT_TRUE(Batch().Problems().empty()) << Batch().Problems().front();
    return run.Result();
}

std::string Commands(const std::string& log) {
    std::istringstream in(log);
    std::string kept;
    for (std::string l; std::getline(in, l);)
        if (l.rfind("# ", 0) != 0) kept += l + "\n";
    return kept;
}

class ReplayProperty : public ::testing::Test {
protected:
    void SetUp() override {
        root = test::ReplayFolder() / "property";
        fs::create_directories(root);
    }
    fs::path root;
};

TEST_F(ReplayProperty, RecordedSessionsReplayExactly) {
    const std::string spectrum = WriteSpectrum(root), second = WriteSpectrum(root, "c1s_second.csv");
    // KIV_REPLAY_SESSIONS and KIV_REPLAY_FIRST pick other sessions (a failing seed alone).
    const unsigned kSessions = std::getenv("KIV_REPLAY_SESSIONS") ? std::stoul(std::getenv("KIV_REPLAY_SESSIONS")) : 1000;
    const unsigned first = std::getenv("KIV_REPLAY_FIRST") ? std::stoul(std::getenv("KIV_REPLAY_FIRST")) : 1;
    int checked = 0;
    std::size_t recorded = 0;
    for (unsigned seed = first; seed < first + kSessions; ++seed) {
        const fs::path a = root / ("a" + std::to_string(seed)), b = root / ("b" + std::to_string(seed));
        const Outcome original = Interactive(seed, a, spectrum, second);
        ASSERT_FALSE(original.state.empty()) << "seed " << seed;
        const Outcome again = Replay(original.log, b);
        ASSERT_EQ(again.state, original.state) << "seed " << seed << ", recording:\n" << original.log;
        ASSERT_EQ(again.files.size(), original.files.size()) << "seed " << seed;
        for (const auto& [name, text] : original.files)
            ASSERT_EQ(again.files.at(name), text) << name << ", seed " << seed << ":\n" << original.log;
        // The same commands; the comments naming executed files are for the
        // reader and not executed again.
        ASSERT_EQ(Commands(again.log), Commands(original.log)) << "seed " << seed;
        fs::remove_all(a);
        fs::remove_all(b);
        ++checked;
        recorded += static_cast<std::size_t>(std::count(original.log.begin(), original.log.end(), '\n'));
    }
    EXPECT_EQ(checked, static_cast<int>(kSessions));
    // The sessions do something: on average more than a load and the saves.
    EXPECT_GT(recorded, 15u * kSessions);
}

}  // namespace
}  // namespace kiv
