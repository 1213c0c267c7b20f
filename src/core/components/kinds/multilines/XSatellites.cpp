/*
 * Keeps an editable table of source lines as parameter triples and turns it into shifted, scaled
 * copies of the attached peak through GetLine. FillFromTable and SetLine write the triples and
 * ChangeLineCount inserts or removes one, keeping LineCount in step with the number of triples.
 * Names carry meaning too: XKAlphaSet matches them against its table to prune the lines whose
 * Terms bits are clear. Sticks and GetValue draw the set itself around ReferenceChannel.
 */
#include "components/kinds/multilines/XSatellites.h"

#include <algorithm>

#include "components/kinds/backgrounds/TermsDialogs.h"
#include "spectrum/SpectrumBase.h"

namespace kiv {

XSatellites::XSatellites() : XSatellites(std::string(), 1) {}

XSatellites::XSatellites(const std::string& setName, int lineCount) {
    KindName += "|X-satel";
    if (!setName.empty()) KindName += "/" + setName;
    KindNumber = 11;
    LineCount = std::max(lineCount, 0);
    AllocateParameters(3 * LineCount);
}

void XSatellites::FillFromTable(const lines::SourceSet& set) {
    LineCount = int(set.lines.size());
    AllocateParameters(3 * LineCount);
    for (int k = 0; k < LineCount; ++k) {
        const auto& l = set.lines[size_t(k)];
        SetLine(k, l.name, l.energy, l.intensity, l.width);
    }
}

void XSatellites::SetLine(int k, const std::string& name, double e, double i, double w) {
    // Tests the last index of the triple, so a line that is only partly allocated is not written.
    if (k < 0 || 3 * k + 2 >= Count()) return;
    // The limits follow the width and not the energy, so a zero or negative offset still gets an
    // ordered range. Energy 9.526 with width 0.6922 gives 2.604 to 16.448.
    DefineParameter(3 * k, {.Name = name + ".Energy", .Value = e, .Low = e - 10 * w, .High = e + 10 * w,
                            .Step = 0.1 * w, .DiffBase = 0.01 * w, .Width = 7, .Precision = 2,
                            .Flags = FixedValue});
    DefineParameter(3 * k + 1, {.Name = name + ".Intensity", .Value = i, .Low = 0.8 * i, .High = 1.2 * i,
                                .Step = 0.1 * i, .DiffBase = 0.01 * i, .Width = 7, .Precision = 5,
                                .Flags = FixedValue});
    DefineParameter(3 * k + 2, {.Name = name + ".Width", .Value = w, .Low = 0.8 * w, .High = 1.2 * w,
                                .Step = 0.1 * w, .DiffBase = 0.01 * w, .Width = 7, .Precision = 3,
                                .Flags = FixedValue});
}

bool XSatellites::ChangeLineCount(int change, int position, const std::string& name) {
    if ((change != 1 && change != -1) || position < 0 || position >= LineCount) return false;
    // LineCount is a public field and may exceed what the parameters hold; the copy loops would
    // then read past the end of the old list.
    if (3 * LineCount > Count()) return false;
    // The links of the line to be deleted are cleared while its parameters are still in place.
    if (change == -1)
        for (int j = 0; j < 3; ++j)
            if ((*this)[3 * position + j].IsLinked()) (*this)[3 * position + j].SetLink(nullptr, 0, 0, this);
    // Copied first, because AllocateParameters changes the list that the loops below take their
    // records from.
    std::vector<Parameter> old = Parameters;
    const int newCount = LineCount + change;
    AllocateParameters(3 * newCount);
    int to = 0;
    for (int k = 0; k < position; ++k, ++to)
        for (int j = 0; j < 3; ++j) Parameters[size_t(3 * to + j)] = old[size_t(3 * k + j)];
    int from = position;
    if (change == 1) {
        const double e = old[size_t(3 * position)].Value, i = old[size_t(3 * position + 1)].Value,
                     w = old[size_t(3 * position + 2)].Value;
        SetLine(to++, name, e, i, w);
    } else {
        ++from;  // the deleted line is skipped
    }
    for (int k = from; k < LineCount; ++k, ++to)
        for (int j = 0; j < 3; ++j) Parameters[size_t(3 * to + j)] = old[size_t(3 * k + j)];
    // Updated last, since the loop above still needs the old count.
    LineCount = newCount;
    return true;
}

std::string XSatellites::LineName(int k) const {
    if (k < 0 || 3 * k >= Count()) return {};
    const std::string& n = (*this)[3 * k].Name;
    // Cutting at the last dot keeps dots inside the line's own name: "a.b.Energy" gives "a.b".
    const auto dot = n.rfind('.');
    return dot == std::string::npos ? n : n.substr(0, dot);
}

std::string XSatellites::SetName() const {
    // Cuts at the first slash, so a set name may contain one but the kind name before it must not.
    const auto slash = KindName.find('/');
    return slash == std::string::npos ? std::string() : KindName.substr(slash + 1);
}

LineShape XSatellites::GetLine(int k) const {
    LineShape l;
    if (k < 0 || 3 * k + 2 >= Count()) return l;
    // Parameter 0 is the absolute photon energy and must not be taken for a shift. The other
    // offsets are returned as stored; ApplyTo gives them their sign.
    l.Offset = k == 0 ? 0.0 : ParameterValue(3 * k);
    // The intensity is the line's area relative to the main line's, and every
    // line replicates the main line's shape, so the linked peak's intensity
    // scales by it whether that intensity is a height or an area.
    l.Intensity = ParameterValue(3 * k + 1);
    l.Width = 1.0;
    return l;
}

std::vector<Stick> XSatellites::Sticks() const {
    std::vector<Stick> sticks;
    if (!Spectrum || Spectrum->PointCount <= 0 || Spectrum->EnergyTable.empty()) return sticks;
    // The smaller size bounds r, so the lookup below stays inside the energy table even if
    // PointCount is larger.
    const int n = std::min<int>(Spectrum->PointCount, int(Spectrum->EnergyTable.size()));
    const int r = std::clamp<int>(ReferenceChannel, 0, n - 1);
    const double b = Spectrum->EnergyTable[size_t(r)];
    for (int k = 0; k < LineCount; ++k) {
        const LineShape l = GetLine(k);
        const int c = Spectrum->NearestChannel(b + l.Offset);
        // The first line at a channel is the one drawn.
        if (std::none_of(sticks.begin(), sticks.end(), [&](const Stick& s) { return s.Channel == c; }))
            sticks.push_back({c, l.Intensity});
    }
    return sticks;
}

float XSatellites::GetValue(int channel) {
    if (!HasParameters()) return 0.0f;
    for (const Stick& s : Sticks())
        if (s.Channel == channel) return float(s.Height);
    return 0.0f;
}

// ---- K-alpha sets

XKAlphaSet::XKAlphaSet(const lines::SourceSet& set) : XSatellites(set.setName, int(set.lines.size())), table_(&set) {
    // Only the address of the set is kept, and clones share it, so the set must outlive them all.
    // Both subclasses pass static ones.
    FillFromTable(set);
    // Bit k stands for table line k, so 63 keeps all six.
    Terms = 63;
    Option = 0;
}

std::unique_ptr<TermsDialogSpec> XKAlphaSet::CreateTermsDialog() {
    return termsdlg::Make(KindName, {"Alpha1 ", "Alpha2 ", "Alpha' ", "Alpha3 ", "Alpha3'", "Alpha4 "}, 0x1);
}

void XKAlphaSet::InitTermsDialog() {
    Terms = 63;
    Option = 0;
    termsdlg::SetBoxes(TermsDialog.get(), Terms);
}

void XKAlphaSet::ReadTermsDialog() { Terms = termsdlg::ReadBoxes(TermsDialog.get()) & 63u; }

bool XKAlphaSet::EstimateFromMarkers() {
    if (!MultiLine::EstimateFromMarkers()) return false;
    // Lines are found by their table names, so a second EstimateFromMarkers prunes nothing
    // twice; the main line always stays.
    for (int k = int(table_->lines.size()) - 1; k >= 1; --k) {
        // Terms = 59 has only bit 2 clear, which removes Alpha'. The loop only deletes, so setting
        // a bit again does not bring its line back here.
        if (Terms & (1u << k)) continue;
        for (int j = 1; j < LineCount; ++j)
            if (LineName(j) == table_->lines[size_t(k)].name) {
                // The deletion moves the lines behind j and lowers LineCount, so the search ends
                // here.
                ChangeLineCount(-1, j);
                break;
            }
    }
    return true;
}

XAlKAlpha::XAlKAlpha() : XKAlphaSet(lines::AlKAlphaSet()) {}
XMgKAlpha::XMgKAlpha() : XKAlphaSet(lines::MgKAlphaSet()) {}

// ---- He I

XHeI::XHeI() : XSatellites(lines::HeISet().setName, int(lines::HeISet().lines.size())) {
    FillFromTable(lines::HeISet());
    Terms = 7;
    Option = 0;
}

std::unique_ptr<TermsDialogSpec> XHeI::CreateTermsDialog() {
    return termsdlg::Make(KindName, {"Alpha1 ", "Alpha2 ", "Alpha' "}, 0x0);
}

void XHeI::InitTermsDialog() {
    Terms = 7;
    Option = 0;
    termsdlg::SetBoxes(TermsDialog.get(), Terms);
}

void XHeI::ReadTermsDialog() { Terms = termsdlg::ReadBoxes(TermsDialog.get()) & 7u; }

// Terms is not consulted, so clearing a box removes no line.
bool XHeI::EstimateFromMarkers() { return MultiLine::EstimateFromMarkers(); }

}  // namespace kiv
