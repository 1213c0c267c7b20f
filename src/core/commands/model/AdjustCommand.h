#pragma once
// The Adjust command (Component|Change|Adjust): every field of one parameter
// record of the current component. Batch lines, the adjusting dialog, the
// window's parameter table, the saved model files and the model-file check
// all build this type and run it, so its fields are defined here once and
// checked here once.
#include <optional>
#include <string>
#include <vector>

#include "base/Result.h"

namespace kiv {

class Answers;
class ModelShape;
class Parameter;
class ParameterSet;
class SpectrumFrameModel;

struct AdjustArgs {
    int Index = 0;
    int Flags = 0;
    double Low = 0.0, Value = 0.0, High = 0.0;
    double Step = 0.0, DiffBase = 0.0;  // 0: from the value
    int Width = 0, Precision = 0;

    // Record index of set as it stands: a linked record's stored operand.
    static AdjustArgs Of(const ParameterSet& set, int index);
    // The nine fields in order; nullopt when one is no number (a running
    // batch is aborted then, as for any bad number).
    static std::optional<AdjustArgs> Parse(Answers& fields);
    // The fields as a batch line carries them, numbers with every digit the
    // record keeps (limits, step and DiffBase are kept as float).
    std::vector<std::string> ToFields() const;

    // Why the fields cannot be stored in set: no such record, numbers that
    // do not fit the record. Empty when they can.
    Status Validate(const ParameterSet& set) const;
    Status ValidateFields() const;
    // Stores the validated fields: limits in order, an unlinked value inside
    // them, a zero step or DiffBase from the value.
    void ApplyTo(Parameter& p) const;
};

// Stores a number typed into one field (a ParameterField) of p, as the
// adjusting dialog and the window's parameter table take it: the value
// (as shown) within the limits, each limit on its side of the value, step
// and DiffBase within a tenth and ten times their size, width and
// precision within what prints. Answers the dialog's refusals in the order
// it shows them; none when v was stored (the field is unchanged otherwise).
std::vector<std::string> EditField(Parameter& p, int field, double v);

// Record index of set with one field typed in (EditField's rules; nullopt
// with the refusals when refused), or with its value fixed or freed.
std::optional<AdjustArgs> EditedArgs(const ParameterSet& set, int index, int field, double v,
                                     std::vector<std::string>& refusals);
AdjustArgs FixedArgs(const ParameterSet& set, int index, bool fixed);

// Runs the Adjust command on the component at position component of the
// current list: that component is selected for the command and the
// current one again afterwards, each step recorded as a batch line.
void AdjustComponent(SpectrumFrameModel& frame, int component, const AdjustArgs& args);

// The model-file check of an Adjust line: the current window of shape
// must have the record.
std::string CheckAdjust(ModelShape& shape, int id, Answers& fields);

}  // namespace kiv
