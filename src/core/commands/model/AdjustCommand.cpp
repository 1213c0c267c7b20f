/*
 * Carries one parameter record as nine plain fields between its stored form, batch text and edits
 * typed by a user. EditedArgs tries a number on a copy through EditField and FixedArgs flips the
 * fixed flag; both return full arguments for AdjustComponent, which sends them as command fields.
 * ApplyTo writes arguments into a record with narrowing casts, so Validate or ValidateFields has
 * to pass first. CheckAdjust makes the same field checks against a model's shape, without a
 * parameter set.
 */
#include "commands/model/AdjustCommand.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "batch/Answers.h"
#include "batch/Fields.h"
#include "commands/SpectrumFrameModel.h"
#include "commands/model/ModelFileCheck.h"
#include "components/ComponentBase.h"
#include "format/FormatNumber.h"
#include "menus/CommandIds.h"
#include "params/Parameters.h"

namespace kiv {

// Bounds of the display width and precision a batch may give.
namespace {
constexpr int kMaxWidth = 64;
constexpr int kMaxPrecision = 30;
}  // namespace

// The braces fill the members by position, so this list must follow the declaration order in
// AdjustArgs. The index is not checked here.
AdjustArgs AdjustArgs::Of(const ParameterSet& set, int index) {
    const Parameter& p = set[index];
    return {index, p.Flags, p.LowLimit, p.Value, p.HighLimit, p.Step, p.DiffBase, p.Width, p.Precision};
}

// The reads consume the answers one by one, in the order ToFields writes them. One test of Ok
// after the ninth read covers a bad field anywhere among them.
std::optional<AdjustArgs> AdjustArgs::Parse(Answers& fields) {
    AdjustArgs a;
    a.Index = fields.Int();
    a.Flags = fields.Int();
    a.Low = fields.Real();
    a.Value = fields.Real();
    a.High = fields.Real();
    a.Step = fields.Real();
    a.DiffBase = fields.Real();
    a.Width = fields.Int();
    a.Precision = fields.Int();
    if (!fields.Ok()) return std::nullopt;
    return a;
}

std::vector<std::string> AdjustArgs::ToFields() const {
    // Narrowing first makes the text match what ApplyTo will store: a Low of 0.1 is written as the
    // float nearest to 0.1. Value skips this because the record holds it as a double.
    auto kept = [](double x) { return RecordedNumber(static_cast<float>(x)); };
    return {std::to_string(Index), std::to_string(Flags), kept(Low),
            RecordedNumber(Value), kept(High),            kept(Step),
            kept(DiffBase),        std::to_string(Width), std::to_string(Precision)};
}

// The comparison is negated so that NaN is refused too: it fails every ordered comparison, while a
// plain test for greater than the maximum would let it pass.
Status AdjustArgs::ValidateFields() const {
    // Everything is kept as float or 16 bits: what does not fit is refused
    // rather than cut to another number.
    for (double x : {Low, Value, High, Step, DiffBase})
        if (!(std::fabs(x) <= std::numeric_limits<float>::max()))
            return Error{"Parameter values must be finite numbers"};
    if (Flags < 0 || Flags > 0xFFFF) return Error{"Parameter flags must be from 0 to 0xffff"};
    if (Width < 0 || Width > kMaxWidth) return Error{"Parameter width must be from 0 to " + std::to_string(kMaxWidth)};
    if (Precision < -1 || Precision > kMaxPrecision)
        return Error{"Parameter precision must be from -1 to " + std::to_string(kMaxPrecision)};
    return {};
}

Status AdjustArgs::Validate(const ParameterSet& set) const {
    if (Index < 0 || Index >= set.Count())
        return Error{"No parameter #" + std::to_string(Index) + " in this component"};
    return ValidateFields();
}

// The order matters: limits are sorted, then the value is clamped, then a zero step or DiffBase is
// derived from the clamped value. With limits 0 and 200, a value of 300 becomes 200, giving a step
// of 1 and a DiffBase of 0.2.
void AdjustArgs::ApplyTo(Parameter& p) const {
    p.Flags = static_cast<std::uint16_t>(Flags);
    p.Width = static_cast<std::int16_t>(Width);
    p.Precision = static_cast<std::int16_t>(Precision);
    double low = Low, high = High, value = Value;
    if (high < low) std::swap(low, high);
    // A linked parameter stores the operand of its link; the limits are
    // those of the value it shows.
    if (!p.Master) {
        if (value < low) value = low;
        if (value > high) value = high;
    }
    p.LowLimit = static_cast<float>(low);
    p.HighLimit = static_cast<float>(high);
    p.Value = value;
    p.Step = static_cast<float>(Step == 0.0 ? value * 0.005 : Step);
    p.DiffBase = static_cast<float>(DiffBase == 0.0 ? value * 0.001 : DiffBase);
}

std::vector<std::string> EditField(Parameter& p, int field, double v) {
    // Limits and width are judged against the value as shown, which for a linked parameter differs
    // from the stored operand.
    const double shown = p.EffectiveValue(false);
    switch (field) {
        case FieldLowLimit:
            if (v > shown) return {"Value should be lower than " + p.GetFieldText(FieldValue, false)};
            p.LowLimit = static_cast<float>(v);
            return {};
        case FieldValue: {
            const double old = p.Value;
            // SetValue takes the shown value, so the result is read back and tested, and the old
            // stored number is put back if it falls outside the limits. Both limits themselves are
            // accepted.
            p.SetValue(v, false, false);
            const double now = p.EffectiveValue(false);
            if (now >= p.LowLimit && now <= p.HighLimit) return {};
            p.Value = old;
            return {"Value should be between " + p.GetFieldText(FieldLowLimit, false) + " and " +
                    p.GetFieldText(FieldHighLimit, false)};
        }
        case FieldHighLimit:
            if (v < shown) return {"Value should be higher than " + p.GetFieldText(FieldValue, false)};
            p.HighLimit = static_cast<float>(v);
            return {};
        case FieldStep:
            if (v <= 0) return {"Step Value should be >0"};
            // A step of 0.5 can thus become anything from 0.05 to 5 in one edit; a larger change
            // takes several.
            if (double(p.Step) * 0.1 <= v && v <= double(p.Step) * 10.0) {
                p.Step = static_cast<float>(v);
                return {};
            }
            return {"Step size should be between " + FormatNumber(p.Step * 0.1, -1, 8, false) + " and " +
                    FormatNumber(p.Step * 10.0, -1, 8, false)};
        case FieldDiffBase: {
            // A number not above 0 is told as such, and then the range.
            std::vector<std::string> refusals;
            if (v <= 0) refusals.push_back("dBase Value should be >0");
            if (double(p.DiffBase) * 0.1 <= v && v <= double(p.DiffBase) * 10.0)
                p.DiffBase = static_cast<float>(v);
            else
                refusals.push_back("dBase size should be between " + FormatNumber(p.DiffBase * 0.1, -1, 8, false) +
                                   " and " + FormatNumber(p.DiffBase * 10.0, -1, 8, false));
            return refusals;
        }
        case FieldWidth: {
            // With precision 4 the width may be 5 to 12, or 6 to 12 when the shown value is
            // negative and needs a place for its sign. A negative precision gives 7 to 18 instead,
            // again one more at the lower end for a negative value.
            int lower = p.Precision < 0 ? 7 : p.Precision + 1;
            if (shown < 0) ++lower;
            const int upper = p.Precision < 0 ? 18 : 12;
            if (v >= lower && v <= upper) {
                p.Width = static_cast<std::int16_t>(v);
                return {};
            }
            return {"Field width should be between " + FormatNumber(lower, 2, 6, true) + " and " +
                    FormatNumber(upper, 2, 6, true)};
        }
        case FieldPrecision: {
            const int lower = -1;
            // The bound depends on the precision still in force, not on the one typed: at width 10
            // it is 9, or 17 while the precision is negative.
            const int upper = p.Precision < 0 ? p.Width + 7 : p.Width - 1;
            if (v >= lower && v <= upper) {
                p.Precision = static_cast<std::int16_t>(v);
                return {};
            }
            return {"Precision should be between " + FormatNumber(lower, 2, 6, true) + " and " +
                    FormatNumber(upper, 2, 6, true)};
        }
        default: return {};
    }
}

std::optional<AdjustArgs> EditedArgs(const ParameterSet& set, int index, int field, double v,
                                     std::vector<std::string>& refusals) {
    // Edited in a copy of the set, so that a linked record computes its
    // operand from its master as it would in place.
    ParameterSet copy(set);
    // The caller's list is replaced, not added to, and set itself stays unchanged whether the edit
    // succeeds or not.
    refusals = EditField(copy[index], field, v);
    if (!refusals.empty()) return std::nullopt;
    return AdjustArgs::Of(copy, index);
}

AdjustArgs FixedArgs(const ParameterSet& set, int index, bool fixed) {
    AdjustArgs a = AdjustArgs::Of(set, index);
    a.Flags = fixed ? (a.Flags | FixedValue) : (a.Flags & ~int(FixedValue));
    return a;
}

void AdjustComponent(SpectrumFrameModel& frame, int component, const AdjustArgs& args) {
    const auto& list = frame.Spectrum().CurrentComponents();
    if (component < 0 || component >= static_cast<int>(list.size())) return;
    const int current = frame.CurrentIndex();
    auto select = [&](int k) {
        // The select command takes the component's window number, whereas the code around it works
        // with positions in the list.
        frame.RunCommand(kIdSelectComponent, {std::to_string(list[static_cast<std::size_t>(k)]->WindowNumber)});
    };
    if (component != current) select(component);
    frame.RunCommand(kIdAdjust, args.ToFields());
    // The earlier selection is restored just when it was a valid position; a current of -1 leaves
    // nothing to go back to.
    if (component != current && current >= 0 && current < static_cast<int>(list.size())) select(current);
}

std::string CheckAdjust(ModelShape& shape, int, Answers& fields) {
    const std::optional<AdjustArgs> args = AdjustArgs::Parse(fields);
    if (!args) return "it holds a field that is no number";
    // The record's existence is asked of shape, so ValidateFields is called below in place of
    // Validate, which needs a real set. An empty answer means the line passed.
    if (!shape.HasParameter(shape.Current(), args->Index))
        return "window " + std::to_string(shape.Current()) + " has no parameter #" + std::to_string(args->Index);
    if (Status s = args->ValidateFields(); !s) return s.error();
    return {};
}

}  // namespace kiv
