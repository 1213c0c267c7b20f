/*
 * Turns a spectrum's current dataset into the text of its result files and puts that text on disk.
 * Each table or batch file has a function that builds its lines and a thin writer that passes them
 * to WriteLinesWhole, which joins them with CR LF and leaves the replacing of the target to
 * WriteTextWhole. The batch files are sequences of menu paths with answers, so the order of their
 * lines is the order of replay: a window is created before a line selects it or links to it.
 * MayWriteOver is a separate question; the writers here do not ask it themselves.
 */
#include "commands/spectrum/ResultFiles.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>
#include <fstream>
#include <system_error>
#include <filesystem>

#include "base/Version.h"
#include "batch/BatchProcessor.h"
#include "batch/Fields.h"
#include "commands/model/AdjustCommand.h"
#include "components/Component1Dim.h"
#include "components/ComponentTree.h"
#include "components/kinds/Peak.h"
#include "fit/PeakReport.h"
#include "format/FormatNumber.h"
#include "format/TemporaryFile.h"
#include "menus/CommandIds.h"
#include "menus/MenuTables.h"
#include "spectrum/Spectrum1Dim.h"

namespace kiv {

namespace {

// Text already at or over the width comes back unchanged, so a wide number pushes its row to the
// right and loses no digits.
std::string PadLeft(std::string s, std::size_t width) {
    if (s.size() < width) s.insert(0, width - s.size(), ' ');
    return s;
}

}  // namespace

std::string ResultPath(const std::string& dir, const std::string& name) {
    // By the rules of std::filesystem an absolute name replaces dir in the joined path.
    if (dir.empty()) return name;
    return (std::filesystem::path(dir) / name).string();
}

Status WriteLinesWhole(const std::string& path, const std::vector<std::string>& lines) {
    std::string text;
    // The last line gets its CR LF too, and an empty list still leads to a file, of zero length.
    for (const std::string& l : lines) text += l + "\r\n";
    return WriteTextWhole(path, text);
}

// All text goes to the temporary file first and path is touched only by the final rename, so a
// failure at an earlier step leaves an existing file as it was. Every failing step returns through
// fail, which also removes the temporary file.
Status WriteTextWhole(const std::string& path, const std::string& text) {
    const std::string temporary = TemporaryPath(path);
    // The error number comes in by value and the message is built first, because close and unlink
    // may change errno. An fd of -1 means there is nothing to close.
    auto fail = [&](int error, int fd) -> Status {
        const std::string why = "Cannot write " + path + ": " + std::strerror(error);
        if (fd >= 0) ::close(fd);
        ::unlink(temporary.c_str());
        return Error{why};
    };
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return fail(errno, -1);
    // write may accept only part of the text, so done counts the bytes taken so far and the next
    // call starts there. With 10000 bytes and a first write of 4096, the second call offers the
    // remaining 5904.
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // A signal that interrupts the call before any byte is written is no failure; the same
        // piece is offered again.
        if (n < 0 && errno == EINTR) continue;
        // A return of 0 sets no errno, so a full disk is reported in its place; this also keeps
        // the loop from spinning without progress.
        if (n <= 0) return fail(n == 0 ? ENOSPC : errno, fd);
        done += static_cast<std::size_t>(n);
    }
    // close can report a write error that was held back until then, so it has to succeed before
    // the rename. The descriptor is not closed a second time when it fails.
    if (::close(fd) != 0) return fail(errno, -1);
    if (::rename(temporary.c_str(), path.c_str()) != 0) return fail(errno, -1);
    return {};
}

// Over the recording its later lines would go to a file no longer in the
// folder.
Status MayWriteOver(const BatchProcessor& batch, const std::string& path) {
    // An empty answer means that path is free to write; otherwise the answer is the text that
    // names the file in the message.
    const std::string recording = batch.RecordingAt(path);
    if (recording.empty()) return {};
    return Error{"Cannot write " + path + " over " + recording};
}

// ------------------------------------------------------------- comps.dat

std::vector<std::string> ComponentTableLines(Spectrum1Dim& s) {
    std::vector<std::string> lines;
    auto& list = s.CurrentComponents();
    // Without components or channels there is no table at all, not even a header; the check also
    // guards the front() below.
    if (list.empty() || s.PointCount < 1) return lines;
    Component1Dim* root = list.front()->As1Dim();
    if (!root) return lines;

    // Decimals follow from a hundredth of the count step. A step of 5 gives log10(0.05) = -1.3,
    // cut to -1, so p = 1; a step of 100 or more gives p = 0.
    int p = -std::min(0, static_cast<int>(std::trunc(std::log10(s.MinCountStep * 0.01))));
    const double maxCount = std::fabs(s.MaxCount(0, s.PointCount - 1, false));
    // q is the power of ten of the largest count, and w leaves room for q + 1 digits, the point
    // and p decimals. A maximum of 25000 gives q = 4, and with p = 1 the width is 7, as in
    // 25000.0. The test for zero keeps log10 away from it.
    const int q = maxCount > 0 ? static_cast<int>(std::trunc(std::log10(maxCount))) : 0;
    const int w = q + 2 + p;
    // From a maximum of ten million on, the precision passed is -1; w is already computed and
    // keeps its earlier value.
    if (q > 6) p = -1;

    // The header and all rows walk this one list, which keeps names and values in the same column.
    // The root at index 0 is left out, and so are empty windows and components whose AllComponents
    // is off.
    std::vector<Component1Dim*> columns;
    for (std::size_t i = 1; i < list.size(); ++i) {
        Component1Dim* c = list[i]->As1Dim();
        if (c && c->ComponentClass != ClassEmpty && c->AllComponents) columns.push_back(c);
    }
    std::string header = "Energy";
    // The root's AllComponents decides on the two sum columns; the rows below repeat the same test
    // and must stay in step with it.
    if (root->AllComponents) header += "\tMeasured\tFitted";
    for (Component1Dim* c : columns) header += "\t" + c->Label;
    lines.push_back(header);

    const AxisCalibration& ea = s.EnergyAxis;
    for (int i = 0; i < s.PointCount; ++i) {
        std::string l = FormatNumber(root->GetEnergy(i), ea.Precision, ea.Width, false);
        if (root->AllComponents)
            l += "\t" + FormatNumber(s.GetCount(i), p, w, false) + "\t" + FormatNumber(s.GetEnvelope(i), p, w, false);
        for (Component1Dim* c : columns) l += "\t" + FormatNumber(c->GetValue(i), p, w, false);
        lines.push_back(l);
    }
    return lines;
}

Status WriteComponentTable(Spectrum1Dim& s, const std::string& path) {
    return WriteLinesWhole(path, ComponentTableLines(s));
}

// ------------------------------------------------------------- peaks.dat

std::vector<std::string> PeakTableLines(Spectrum1Dim& s, const MenuBar& bar, std::vector<std::string>* rows) {
    const std::string version = kVersionText;
    std::vector<std::string> lines{"# ", "# " + MenuPath(bar, kIdBatchRemark) + "|File prepared by " + "# Created by " + version,
                                   "# ", "# Created by " + version,
                                   "#Seq     Area(%) Energy  Intensity      Width      Label"};
    // Area(%) is a peak's share of the summed area of the peaks listed.
    const PeakReport report = MakePeakReport(s);
    // The column line names three parameters; a kind with other or more
    // columns (the Voigt kinds' Lorentz and Gauss widths) names its own,
    // once per kind.
    std::vector<std::string> named;
    for (const PeakReportRow& r : report.Rows) {
        const Peak& c = *r.Source;
        if (c.Count() <= 3 || std::find(named.begin(), named.end(), c.KindName) != named.end()) continue;
        named.push_back(c.KindName);
        std::string l = "# " + c.KindName + " rows:";
        for (int k = 0; k < c.Count(); ++k) l += (k ? ", " : " ") + c[k].Name;
        lines.push_back(l);
    }
    // The doubts stand before the first row and are not copied to rows.
    for (const std::string& d : report.Doubts) lines.push_back("# Doubtful fit: " + d);
    // A row is the component number, the area share, each parameter of the kind and the label. The
    // label comes last and unpadded, so blanks in it cannot shift the numeric columns.
    for (const PeakReportRow& r : report.Rows) {
        const Peak& c = *r.Source;
        std::string l = PadLeft(std::to_string(r.Component), 4);
        l += " " + PadLeft(FormatNumber(r.AreaShare, 2, 5, false), 8);
        for (int k = 0; k < c.Count(); ++k) {
            const Parameter& p = c[k];
            // Value and precision come from the reported column, while the print width and the
            // integer form come from the parameter itself.
            const Peak::ReportColumn column = c.ReportedParameter(k);
            l += " " + PadLeft(FormatNumber(column.Value, column.Precision, p.PrintWidth(), p.IsIntegerValued()), 10);
        }
        l += " " + c.Label;
        lines.push_back(l);
        // Rows are appended; what the caller's vector already holds stays.
        if (rows) rows->push_back(l);
    }
    return lines;
}

Status WritePeakTable(Spectrum1Dim& s, const MenuBar& bar, const std::string& path, std::vector<std::string>* rows) {
    return WriteLinesWhole(path, PeakTableLines(s, bar, rows));
}

// ------------------------------------------------------------ params.lrn

std::vector<std::string> ParameterFileLines(SpectrumBase& s, const MenuBar& bar) {
    std::vector<std::string> lines{"# ", "# " + MenuPath(bar, kIdBatchRemark) + "|File prepared by " + kVersionText,
                                   "# "};
    auto& list = s.CurrentComponents();
    // The root is skipped: the lines create only the windows after it.
    for (std::size_t i = 1; i < list.size(); ++i) {
        ComponentBase& c = *list[i];
        // "New" with an existing window number makes that window current, so
        // the line both creates and reaches the window.
        lines.push_back(MenuPath(bar, kIdNewComponent) + "|" + std::to_string(c.WindowNumber));
        // An empty window is finished with its creation line, and its assignment is not written
        // either.
        if (c.ComponentClass == ClassEmpty) continue;
        if (const Component1Dim* c1 = c.As1Dim())
            for (std::string& line : c1->CreationLines(bar)) lines.push_back(std::move(line));
        if (!c.Assignment.empty()) lines.push_back(MenuPath(bar, kIdAssign) + "|" + EscapeField(c.Assignment));
    }
    return lines;
}

Status WriteParameterFile(SpectrumBase& s, const MenuBar& bar, const std::string& path) {
    return WriteLinesWhole(path, ParameterFileLines(s, bar));
}

// ------------------------------------------------------------- model.lrn

namespace {

// Each answer is escaped on its own, while the menu path and the separating bars are written as
// they are. Without answers the line is the bare menu path.
std::string Line(const MenuBar& bar, int id, const std::vector<std::string>& answers = {}) {
    std::string line = MenuPath(bar, id);
    for (const std::string& a : answers) line += "|" + EscapeField(a);
    return line;
}

}  // namespace

// Works in passes over the component list: first all windows, then labels, attachments and links,
// then the parameter records, then the excluded ranges. The passes cannot be merged, since a link
// may name a window that comes later in the list.
std::vector<std::string> ModelFileLines(SpectrumBase& s, const MenuBar& bar, int ownDatasetEntry) {
    std::vector<std::string> lines{"# ", "# " + MenuPath(bar, kIdBatchRemark) + "|Model prepared by " + kVersionText,
                                   "# "};
    auto& list = s.CurrentComponents();
    // Label, link and adjust lines do not name the window they act on, so this line has to come
    // before them. The root has its own command and the others go by window number.
    auto select = [&](const ComponentBase& c) {
        lines.push_back(c.IsRoot() ? Line(bar, kIdRoot) : Line(bar, kIdSelectComponent, {std::to_string(c.WindowNumber)}));
    };
    auto energy = [](const ComponentBase& c, int channel) {
        const Component1Dim* c1 = c.As1Dim();
        return c1 ? RecordedNumber(c1->GetEnergy(channel)) : std::to_string(channel);
    };
    // The windows and what each holds, as params.lrn has them.
    for (std::size_t i = 1; i < list.size(); ++i) {
        ComponentBase& c = *list[i];
        lines.push_back(Line(bar, kIdNewComponent, {std::to_string(c.WindowNumber)}));
        if (c.ComponentClass != ClassEmpty)
            if (const Component1Dim* c1 = c.As1Dim())
                for (std::string& line : c1->CreationLines(bar)) lines.push_back(std::move(line));
    }
    // Then, every window existing, what refers to others and every number.
    for (std::size_t i = 0; i < list.size(); ++i) {
        ComponentBase& c = *list[i];
        select(c);
        if (!c.IsRoot()) lines.push_back(Line(bar, kIdLabel, {c.Label}));
        if (const Component1Dim* c1 = c.As1Dim())
            lines.push_back(Line(bar, kIdAllComponents, {c1->AllComponents ? "1" : "0"}));
        for (const ParameterSet* a : c.Attachments) {
            const auto* attached = dynamic_cast<const ComponentBase*>(a);
            // Attachments that are no components, or whose window number is not found in this
            // spectrum, get no line, as a replay would have no window to name.
            if (!attached || !FindComponentByWindow(s, attached->WindowNumber)) continue;
            const int id = attached->ComponentClass == ClassMultiline ? kIdLinkMultiLine : kIdLinkTail;
            lines.push_back(Line(bar, id, {std::to_string(attached->WindowNumber)}));
        }
        for (int k = 0; k < c.Count(); ++k) {
            const Parameter& p = c[k];
            const auto* master = dynamic_cast<const ComponentBase*>(p.Master);
            // Finding a window with the master's number is not enough; it must be the same object.
            // A master elsewhere may carry a number that also exists here, and the link would then
            // name the wrong component.
            if (!master || FindComponentByWindow(s, master->WindowNumber) != master) continue;
            // The answers are the parameter's index, the link mark, the dataset entry if there is
            // one, the master's window and the master's parameter index. Parameter 1 linked to
            // parameter 0 of window 2 in entry 3 gives 1, the mark, 3, 2, 0; without an entry the
            // 3 is left out.
            std::vector<std::string> answers{std::to_string(k), std::string(1, p.LinkMark())};
            if (ownDatasetEntry >= 0) answers.push_back(std::to_string(ownDatasetEntry));
            answers.push_back(std::to_string(master->WindowNumber));
            answers.push_back(std::to_string(p.MasterIndex));
            lines.push_back(Line(bar, kIdLinkParameter, answers));
        }
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        ComponentBase& c = *list[i];
        // The root takes part in this pass too when it has parameters.
        if (!c.HasParameters()) continue;
        select(c);
        for (int k = 0; k < c.Count(); ++k) lines.push_back(Line(bar, kIdAdjust, AdjustArgs::Of(c, k).ToFields()));
    }
    // Excluded ranges, given in the root window, which shows every channel.
    if (!list.empty() && list.front()->As1Dim()) {
        select(*list.front());
        for (const ExcludedRange& r : s.CurrentExclusions())
            lines.push_back(Line(bar, kIdExclude, {energy(*list.front(), r.First), energy(*list.front(), r.Last)}));
    }
    // The inner max keeps the upper bound at 0 for an empty list, because clamp needs bounds in
    // order. With four components an index of 7 becomes 3.
    const int current = std::clamp(s.CurrentComponent, 0, std::max(0, static_cast<int>(list.size()) - 1));
    // The lines above moved the selection about, so the last one returns to the window that is
    // current now.
    if (!list.empty()) select(*list[static_cast<std::size_t>(current)]);
    return lines;
}

Status WriteModelFile(SpectrumBase& s, const MenuBar& bar, const std::string& path, int ownDatasetEntry) {
    return WriteLinesWhole(path, ModelFileLines(s, bar, ownDatasetEntry));
}

}  // namespace kiv
