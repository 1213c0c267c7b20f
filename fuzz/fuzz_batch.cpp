// Batch files as a careless script writes them: lines drawn from the real
// menu tables (main frame and one-dimensional spectrum frame) with hostile
// answers, executed the way kiv-batch executes them, on a small model of a
// real spectrum. Besides crashes, sanitizer reports and hangs it stops on a
// command that did nothing, recorded nothing and said nothing: such a line
// would let kiv-batch exit 0 after a batch that did not do what it asked.
//
// Files the commands write stay in a scratch folder: answers drawn from the
// input lose their '/', and kiv.log there is /dev/null.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/HeadlessUi.h"
#include "app/Session.h"
#include "batch/BatchProcessor.h"
#include "commands/SpectrumFrameModel.h"
#include "components/Component1Dim.h"
#include "menus/CommandIds.h"
#include "menus/MenuTables.h"
#include "settings/EvaluationSettings.h"

namespace {

namespace fs = std::filesystem;

struct Command {
    std::string path;
    int id;
};

void Collect(const std::vector<kiv::MenuEntry>& entries, const std::string& prefix, std::vector<Command>& out) {
    for (const kiv::MenuEntry& e : entries) {
        if (e.kind == kiv::MenuEntry::Kind::Separator) continue;
        const std::string path = prefix + kiv::StripLabel(e.label);
        if (e.kind == kiv::MenuEntry::Kind::Submenu)
            Collect(e.children, path + "|", out);
        else
            out.push_back({path, e.id});
    }
}

// Commands that by their nature record nothing and need not say so: the
// settings chosen in a batch, reports to the Print page, the page box, the
// check items without a command, editing of a text control, closing.
const std::set<int> kQuietCommands = {
    kiv::kIdEvaluationMode, kiv::kIdPeakPositioning, kiv::kIdUncertaintyMode,
    kiv::kIdConfirmationLevel, kiv::kIdSmoothQuadraticWindowed, kiv::kIdPrintSpectrum,
    kiv::kIdComponentPrint, kiv::kIdPrintPage, kiv::kIdBatchDemoMode, kiv::kIdBatchLogMode,
    kiv::kIdCut, kiv::kIdCopy, kiv::kIdPaste, kiv::kIdUndo, kiv::kIdRedo, kiv::kIdClose,
    kiv::kIdExit, kiv::kIdConfigureXSource,
};

struct World {
    std::vector<Command> commands;
    std::vector<std::string> answers;  // the hostile pool
    std::string spectrum;
    std::vector<std::string> model;
};

World& Setup() {
    static World w = [] {
        World world;
        const fs::path dir = fs::temp_directory_path() / ("kiv_fuzz_batch_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        fs::current_path(dir);
        std::error_code ec;
        fs::remove(dir / "kiv.log", ec);
        fs::create_symlink("/dev/null", dir / "kiv.log", ec);
        // A spectrum like tests/data/columns/C1s_sample.csv, made here, in a
        // folder that no answer can name (a batch may replace c1s.csv).
        fs::create_directories(dir / "spectrum");
        world.spectrum = (dir / "spectrum" / "c1s.csv").string();
        {
            std::ofstream out(world.spectrum);
            out << "BE/eV,InC1s_sample\n";
            for (int i = 0; i <= 160; ++i) {
                const double e = 294 - 0.1 * i, x1 = (e - 284.7) / 0.6, x2 = (e - 286.3) / 0.7;
                out << e << "," << 200 + 30 * (e < 284.7) + 900 * std::exp(-x1 * x1) + 300 * std::exp(-x2 * x2)
                    << "\n";
            }
        }
        world.model = {"Component|Change|New|1",        "Settings|Display|Marker...|285.4|283.9",
                       "Component|Change|Peak|Gauss|0x0|0x0", "Component|Change|New|2",
                       "Settings|Display|Marker...|287|285.5", "Component|Change|Peak|Gauss|0x0|0x0"};
        Collect(kiv::MainFrameMenuBar().menus, "", world.commands);
        Collect(kiv::Spectrum1DimMenuBar().menus, "", world.commands);
        world.answers = {"", "0", "1", "2", "3", "5", "7", "-1", "20", "51", "255", "65535", "65536",
                         "32767", "32768", "2147483647", "-2147483648", "4294967296", "99999999999999999999",
                         "0x0", "0x3f", "0x7fffffff", "0xffffffff", "0x", "1e999", "-1e999", "1e-999", "1e38",
                         "3.5e38", "1e300", "-1e300", "4.9e-324", "-0", "0.5", "1e-6", "0.01", "100", "100001",
                         "283.9", "285.4", "287", "295", "-10", "-100", "1E4", " 12", "12 ", "nan", "inf",
                         "=", "+", "*", "@", "Insert", "Delete", "c1s.csv", "params.lrn", "comps.dat",
                         "peaks.dat", "kiv.log", "rec.lrn", "plot.png", "plot.svg", "plot.pdf", "x"};
        kiv::PrepareSpectrumCommands();
        for (int cls = 1; cls <= 4; ++cls)
            for (kiv::Component1Dim* p : kiv::DefaultContext().KindPrototypes(cls)) {
                const std::string& kind = p->KindName;
                const auto bar = kind.find('|');
                if (bar != std::string::npos) world.answers.push_back(kind.substr(bar + 1));
            }
        return world;
    }();
    return w;
}

std::string Answer(FuzzedDataProvider& in, const World& w) {
    switch (in.ConsumeIntegralInRange(0, 7)) {
        case 0: {
            std::string raw = in.ConsumeRandomLengthString(24);
            for (char& c : raw)
                if (c == '/' || c == '\n' || c == '\r' || c == '\0') c = '_';
            return raw;
        }
        case 1: return std::to_string(in.ConsumeIntegral<int64_t>());
        case 2: {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%.17g", in.ConsumeFloatingPoint<double>());
            return buffer;
        }
        default: return w.answers[in.ConsumeIntegralInRange<size_t>(0, w.answers.size() - 1)];
    }
}

// The line number in the batch file of the fuzz input, or -1 while a file
// it executed runs.
int LineOfInput(const kiv::BatchProcessor& batch) {
    const std::string where = batch.Where();
    if (where.find("file 'fuzz.lrn'") == std::string::npos) return -1;
    const auto hash = where.rfind('#');
    return hash == std::string::npos ? 0 : std::atoi(where.c_str() + hash + 1);
}

std::ostream& Null() {
    static std::ostream null(nullptr);
    return null;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& w = Setup();
    FuzzedDataProvider in(data, size);

    std::vector<std::string> lines = w.model;
    std::vector<int> ids(lines.size(), -1);
    const int count = in.ConsumeIntegralInRange(1, 12);
    for (int i = 0; i < count && in.remaining_bytes() > 0; ++i) {
        const Command& c = w.commands[in.ConsumeIntegralInRange<size_t>(0, w.commands.size() - 1)];
        std::string line = c.path;
        const int fields = in.ConsumeIntegralInRange(0, 10);
        for (int f = 0; f < fields; ++f) line += "|" + Answer(in, w);
        lines.push_back(line);
        ids.push_back(c.id);
    }

    kiv::ResetSettings();
    kiv::BatchProcessor& batch = kiv::Batch();
    batch.ClearProblems();
    kiv::HeadlessUi ui(Null(), Null());
    {
        kiv::Session session(ui, kiv::DefaultContext());
        session.MainFrame().runCommand = [](const std::string&) { return 0; };
        session.spectrumOpener = [](const std::string& path, kiv::Session& s) {
            auto frames = kiv::OpenSpectrumFrames(s.Context(), path, s.GetUi(), &s.MainFrame());
            for (auto& f : frames) {
                kiv::SpectrumFrameModel* frame = f.get();
                frame->onClose = [&s, frame] { s.CloseFrame(frame); };
                s.AddFrame(std::move(f));
            }
            return !frames.empty();
        };
        if (!session.OpenSpectrum(w.spectrum)) std::abort();
        batch.SetTarget(session.Frames().back());
        batch.PushInput("fuzz.lrn", lines);

        // One step at a time, as kiv-batch runs them, watching what each did.
        while (batch.Executing() && !session.MainFrame().ExitRequested()) {
            const std::size_t logged = ui.PageText("Log").size();
            const std::size_t said = ui.Errors().size() + batch.Problems().size();
            const int first = LineOfInput(batch);  // the step runs the next line
            batch.Step();
            if (first < 0 || first >= static_cast<int>(ids.size()) || ids[first] < 0) continue;
            const bool recorded = ui.PageText("Log").size() > logged;
            const bool complained = ui.Errors().size() + batch.Problems().size() > said;
            if (!recorded && !complained && !kQuietCommands.count(ids[first])) {
                std::fprintf(stderr, "silently skipped: '%s'\n", lines[first].c_str());
                std::abort();
            }
        }
        if (batch.Executing()) batch.Abort(kiv::kAbortStopped);
        if (batch.Recording()) batch.Close(session.MainFrame());
    }
    return 0;
}
