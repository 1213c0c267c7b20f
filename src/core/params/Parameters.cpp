/*
 * Keeps numeric parameters with limits and lets a parameter take its shown value from one in
 * another set or in its own. A link is recorded in up to three places: the slave's master fields,
 * the SlaveCount of the master parameter and, between different sets, the Dependents list of the
 * master set. SetLink and ReleaseLinks change these together, because the sets hold plain pointers
 * to each other. Value is the stored operand, EffectiveValue combines it with the master, and
 * LinkOperand goes the other way.
 */
#include "params/Parameters.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "format/FormatNumber.h"

namespace kiv {

const char* const ParameterFieldNames[ParameterFieldCount] = {
    "LowLimit", "Value", "HighLimit", "Step", "DiffBase", "Width", "Precision"};

// SetLink lists a set once per link, so a set with two links to the same master stands there
// twice. Dropping one link must leave the other entry in place.
bool RemoveOnce(std::vector<ParameterSet*>& list, const ParameterSet* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

void RemoveAll(std::vector<ParameterSet*>& list, const ParameterSet* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// ---------------------------------------------------------------- Parameter

const Parameter* Parameter::MasterParameter() const {
    // The index is checked on every use, since the master set can be allocated anew with fewer
    // parameters while the link exists.
    if (!Master || MasterIndex < 0 || MasterIndex >= Master->Count()) return nullptr;
    return &(*Master)[MasterIndex];
}

// With a master value of 500 and a stored 1.5, replace shows 500, add shows 501.5 and multiply
// shows 750. If the master index is out of range the master counts as 0.
double Parameter::EffectiveValue(bool raw) const {
    if (raw || !Master) return Value;
    const Parameter* m = MasterParameter();
    const double mv = m ? m->Value : 0.0;
    switch (LinkMode & 0x0F) {
        case LinkNone: return Value;
        case LinkReplace: return mv;
        case LinkAdd: return mv + Value;
        case LinkMultiply: return std::fabs(mv) * Value;
        default: return 0.0;
    }
}

namespace {

// The stored operand that makes a parameter linked in mode show `wanted`
// beside a master of value `master`.
double LinkOperand(double wanted, double master, int mode) {
    // Only the low four bits choose the operation, as in EffectiveValue. To show 501.5 beside 500,
    // add stores 1.5; to show 750, multiply stores 1.5. A master of almost zero cannot be divided
    // by, so the factor becomes 0.
    switch (mode & 0x0F) {
        case LinkReplace: return master;
        case LinkAdd: return wanted - master;
        // Divides by the signed master value although EffectiveValue
        // multiplies by its magnitude; kept so recorded files replay alike.
        case LinkMultiply: return std::fabs(master) > 1e-10 ? wanted / master : 0.0;
        default: return wanted;
    }
}

}  // namespace

// The limits apply to the number given, before it is turned into an operand, so a stored operand
// may lie outside them. With limits 0 to 10, an add link and a master of 7, a request for 12 is
// cut to 10 and stored as 3. The result tells whether the stored Value changed.
bool Parameter::SetValue(double x, bool noClamp, bool raw) {
    if (!noClamp) {
        if (LowLimit > x) x = LowLimit;
        if (HighLimit < x) x = HighLimit;
    }
    if (!raw && Master) {
        const Parameter* mp = MasterParameter();
        x = LinkOperand(x, mp ? mp->Value : 0.0, LinkMode);
    }
    // Any difference counts: a relative test would hide small steps (below
    // half a meV at 500 eV) from the model, and the envelope would no longer
    // show the values.
    const bool changed = x != Value;
    Value = x;
    return changed;
}

// Replaces any earlier link and keeps the shown value where the mode allows it. A null master
// removes the link. A bad index returns false before anything is changed.
bool Parameter::SetLink(ParameterSet* masterSet, int masterIndex, int mode, ParameterSet* ownSet) {
    if (!masterSet) mode = 0;
    if (mode != 0 && (masterIndex < 0 || masterIndex >= masterSet->Count())) return false;

    // Must be read before the old link is undone, because it depends on the old master and mode.
    const double a = EffectiveValue(false);

    if (Master) {
        // Links within one set are counted but not listed in Dependents, so there is no entry to
        // remove.
        if (Master != ownSet) RemoveOnce(Master->Dependents, ownSet);
        if (MasterIndex >= 0 && MasterIndex < Master->Count()) --(*Master)[MasterIndex].SlaveCount;
    }

    // Set when a link is removed too, so an unlinked parameter stays fixed until the flag is
    // cleared elsewhere.
    Flags |= FixedValue;
    MasterIndex = static_cast<std::int16_t>(masterIndex);
    Master = masterSet;
    LinkMode = static_cast<std::uint16_t>(mode);

    double b = 0.0;
    if (masterSet && mode != 0) {
        Parameter& mp = (*masterSet)[masterIndex];
        b = mp.EffectiveValue(false);
        ++mp.SlaveCount;
    } else {
        mode = 0;
        LinkMode = 0;
    }

    if ((mode & 0x0F) == LinkNone) {
        ClearLink();
        // The number shown so far becomes the parameter's own value.
        Value = a;
    } else if ((mode & 0x0F) <= LinkMultiply) {
        Value = LinkOperand(a, b, mode);
    }

    // Only a link actually made is listed; "No link" with a master given
    // would otherwise leave an entry nobody releases.
    if (Master && Master != ownSet && ownSet) Master->Dependents.push_back(ownSet);
    return true;
}

char Parameter::LinkMark() const {
    switch (LinkMode) {
        case LinkNone: return '@';
        case LinkReplace: return '=';
        case LinkAdd: return '+';
        case LinkMultiply: return '*';
        default: return ' ';
    }
}

std::string Parameter::LinkText() const {
    if (!Master) return {};
    const Parameter* m = MasterParameter();
    return std::string("(") + LinkMark() + ") linked to " + Master->Label + "'s " +
           (m ? m->Name : std::string());
}

std::string Parameter::GetFieldText(int field, bool raw) const {
    const int w = PrintWidth();
    const bool integer = IsIntegerValued();
    int scientificWidth = w;
    // Step and DiffBase are printed with precision -1 and may need more room than the value:
    // precision 6 in width 8 widens to 11, precision 2 stays at 8.
    if (Precision >= 0 && w < Precision + 5) scientificWidth = Precision + 5;
    switch (field) {
        case FieldLowLimit: return FormatNumber(LowLimit, Precision, w, integer);
        case FieldValue: return FormatNumber(raw ? Value : EffectiveValue(false), Precision, w, integer);
        case FieldHighLimit: return FormatNumber(HighLimit, Precision, w, integer);
        case FieldStep: return FormatNumber(Step, -1, scientificWidth, integer);
        case FieldDiffBase: return FormatNumber(DiffBase, -1, scientificWidth, integer);
        case FieldWidth: return FormatNumber(Width, Precision, 2, true);
        case FieldPrecision: return FormatNumber(Precision, Precision, 2, true);
        default: return {};
    }
}

// ------------------------------------------------------------- ParameterSet

ParameterSet::ParameterSet() = default;

ParameterSet::ParameterSet(int count, std::string label)
    : Parameters(static_cast<std::size_t>(std::max(count, 0))), Label(std::move(label)) {}

ParameterSet::ParameterSet(const ParameterSet& other)
    : Parameters(other.Parameters),
      Label(other.Label),
      Modified(other.Modified),
      Attachments(other.Attachments),
      Dependents(other.Dependents) {}

ParameterSet::~ParameterSet() { ReleaseLinks(); }

void ParameterSet::AllocateParameters(int count) {
    // Records being replaced may hold links; release them at their masters.
    for (Parameter& p : Parameters)
        if (p.Master && p.Master != this) p.SetLink(nullptr, 0, 0, this);
    // Everything defined before is lost, so each parameter needs DefineParameter again.
    Parameters.assign(static_cast<std::size_t>(std::max(count, 0)), Parameter());
}

// Clears the link fields and SlaveCount without telling any other set, so use it on fresh records,
// not on ones that take part in a link. An index out of range is ignored.
void ParameterSet::DefineParameter(int index, const ParameterSpec& spec) {
    if (index < 0 || index >= Count()) return;
    Parameter& p = Parameters[static_cast<std::size_t>(index)];
    p.Name = spec.Name;
    p.Flags = spec.Flags;
    double low = spec.Low, high = spec.High;
    if (low > high) std::swap(low, high);
    p.LowLimit = static_cast<float>(low);
    p.HighLimit = static_cast<float>(high);
    double value = spec.Value;
    // Compares with the limits as stored in float, not with those of the spec, so rounding cannot
    // leave the value outside them.
    if (p.LowLimit > value) value = p.LowLimit;
    if (p.HighLimit < value) value = p.HighLimit;
    p.Value = value;
    // Without a positive step, one hundredth of the value is used, and DiffBase falls back to a
    // tenth of the step: a value of 500 gives 5 and 0.5, a value of 0 gives 0 for both.
    p.Step = static_cast<float>(spec.Step > 0.0 ? spec.Step : std::fabs(value * 0.01));
    p.DiffBase = static_cast<float>(spec.DiffBase > 0.0 ? spec.DiffBase : p.Step * 0.1);
    p.Width = static_cast<std::int16_t>(spec.Width);
    p.Precision = static_cast<std::int16_t>(spec.Precision);
    p.Unit = spec.Unit;
    p.ClearLink();
    p.SlaveCount = 0;
}

bool ParameterSet::IsMaster() const {
    return std::any_of(Parameters.begin(), Parameters.end(),
                       [](const Parameter& p) { return p.SlaveCount > 0; });
}

void ParameterSet::CountParameters(int& total, int& active) const {
    total = Count();
    active = static_cast<int>(std::count_if(Parameters.begin(), Parameters.end(),
                                            [](const Parameter& p) { return !p.IsFixed(); }));
}

std::string ParameterSet::GetFieldText(int index, int field) const {
    if (index < 0 || index >= Count()) return {};
    return Parameters[static_cast<std::size_t>(index)].GetFieldText(field, false);
}

double ParameterSet::ParameterValue(int index) const {
    if (index < 0 || index >= Count()) return 0.0;
    return Parameters[static_cast<std::size_t>(index)].EffectiveValue(false);
}

// Undoes links in both directions and then the attachments. The destructor relies on it, as other
// sets would otherwise keep pointers to a dead one.
void ParameterSet::ReleaseLinks() {
    // Own links: release them at their masters. A copy of a linked set is not
    // listed at the master, so it has nothing to release there.
    for (Parameter& p : Parameters) {
        if (!p.Master || p.Master == this) continue;
        ParameterSet* m = p.Master;
        if (RemoveOnce(m->Dependents, this) && p.MasterIndex >= 0 && p.MasterIndex < m->Count())
            --(*m)[p.MasterIndex].SlaveCount;
        p.ClearLink();
    }
    // Slaves elsewhere keep the value they show and become unlinked; sets this
    // one is attached to forget the attachment.
    std::vector<ParameterSet*> dependents;
    // Emptying the list first lets the loop run on a private copy. A set listed twice does no
    // harm: its links are cleared on the first visit and the second finds none.
    dependents.swap(Dependents);
    for (ParameterSet* d : dependents) {
        if (!d || d == this) continue;
        RemoveAll(d->Attachments, this);
        for (Parameter& q : d->Parameters) {
            if (q.Master != this) continue;
            // Read while the link and this set's parameters still exist. A slave adding 1.5 to 500
            // ends up with 501.5 of its own.
            const double shown = q.EffectiveValue(false);
            if (q.MasterIndex >= 0 && q.MasterIndex < Count()) --Parameters[q.MasterIndex].SlaveCount;
            q.ClearLink();
            q.Value = shown;
            q.Flags |= FixedValue;
        }
    }
    std::vector<ParameterSet*> attachments;
    attachments.swap(Attachments);
    for (ParameterSet* a : attachments)
        if (a && a != this) RemoveAll(a->Dependents, this);
}

}  // namespace kiv
