/*
 * Edits a working copy of a parameter set and derives from it everything the dialog shows. Events
 * pass through TakeInput, which reads the box text and stores it by way of Store and EditField,
 * and then ShowSelected rebuilds the display and the box texts; slider moves go to Store directly.
 * A second copy holds the state for Restore, while the caller's set is written by Apply and Ok
 * alone. The previous parameter and field record whose number is in the box, so they must be
 * brought up to date after each input taken.
 */
#include "commands/model/AdjustDialogModel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "commands/model/AdjustCommand.h"
#include "format/FormatNumber.h"
#include "settings/Confirmation.h"

namespace kiv {

namespace {

const char* const kFinishText = "You are about to finish adjusting.";

// Links inside the set point at the set itself; in a copy they must point at
// the copy, and back again when records return to the original.
void Redirect(ParameterSet& set, const ParameterSet* from, ParameterSet* to) {
    // Masters in other sets are left alone, as those sets are not copied.
    for (Parameter& p : set.Parameters)
        if (p.Master == from) p.Master = to;
}

std::unique_ptr<ParameterSet> CopyOf(ParameterSet& set) {
    auto copy = std::make_unique<ParameterSet>(set);
    // With its links turned to the copy, a linked parameter follows its master while both are
    // being edited, before anything reaches the original.
    Redirect(*copy, &set, copy.get());
    return copy;
}

// Width and precision count as whole numbers whatever the parameter itself holds; this decides
// both truncation and print format.
bool IntegerField(int field, const Parameter& p) {
    return p.IsIntegerValued() || field == FieldWidth || field == FieldPrecision;
}

double FieldValueOf(const Parameter& p, int field) {
    switch (field) {
        case FieldLowLimit: return p.LowLimit;
        case FieldValue: return p.EffectiveValue(false);
        case FieldHighLimit: return p.HighLimit;
        case FieldStep: return p.Step;
        case FieldDiffBase: return p.DiffBase;
        case FieldWidth: return p.Width;
        case FieldPrecision: return p.Precision;
        default: return 0.0;
    }
}

}  // namespace

AdjustDialogModel::AdjustDialogModel(ParameterSet& set, Ui& ui, AdjustHost* host,
                                     const std::string& title)
    : edited_(set), ui_(ui), host_(host) {
    working_ = CopyOf(set);
    // Restore before any Save therefore brings back the records as they were when the dialog
    // opened.
    saved_ = CopyOf(set);
    display_.title = title + " " + set.GetLabel();
    for (const Parameter& p : set.Parameters) display_.parameterNames.push_back(p.Name);
    Refresh();
}

AdjustDialogModel::~AdjustDialogModel() = default;

// ------------------------------------------------------------------ display

bool AdjustDialogModel::LogSlider(int field) const {
    // For the value the answer depends on logBox_, so ShowSelected has to settle that before it
    // places the slider.
    return field == FieldStep || field == FieldDiffBase || (field == FieldValue && logBox_);
}

// The text a box shows for a value of a field. Step and DiffBase are printed
// in scientific notation as everywhere else, so that a small step is not
// shown (and then read back) as zero.
std::string AdjustDialogModel::FieldFormat(double v, int field, const Parameter& p) const {
    const bool integer = IntegerField(field, p);
    if (field == FieldStep || field == FieldDiffBase) {
        int w = p.PrintWidth();
        // At precision 4 a print width of 7 is widened to 9, leaving five places beyond the digits
        // asked for.
        if (p.Precision >= 0 && w < p.Precision + 5) w = p.Precision + 5;
        return FormatNumber(v, -1, w, integer);
    }
    return FormatNumber(integer ? std::trunc(v) : v, p.Precision, p.PrintWidth(), integer);
}

// Besides the display this resets logBox_ and both box texts, so typed text that must be kept has
// to be read before it runs.
void AdjustDialogModel::ShowSelected() {
    AdjustDisplay& d = display_;
    d.parameter = parameter_;
    d.field = field_;
    d.applyEnabled = host_ != nullptr;

    int links = 0;
    for (const Parameter& q : working_->Parameters)
        if (q.IsLinked()) ++links;
    d.links = links;
    d.attachments = static_cast<int>(working_->Attachments.size());
    d.dependents = static_cast<int>(working_->Dependents.size());

    // An empty set has no record to index, so the controls are switched off and the rest is
    // skipped.
    if (working_->Count() == 0) {
        d.currentEnabled = d.stepEnabled = d.logEnabled = false;
        d.minimumText = d.currentText = d.maximumText = {};
        return;
    }
    Parameter& p = (*working_)[parameter_];
    const int f = field_;
    const double eff = p.EffectiveValue(false);
    // Each field is looked up by its own bit, so a limit can be fixed while the value stays free.
    const bool fieldFixed = (p.Flags & FixedBit(f)) != 0;

    d.height = p.IsLinked() ? 320 : 255;
    d.fixedChecked = fieldFixed;
    d.integerChecked = IntegerField(f, p);
    d.currentEnabled = !fieldFixed;
    d.stepEnabled = f == FieldValue && !fieldFixed;

    // The LogMode box: always ticked for Step and DiffBase; for the value only
    // offered when a logarithmic scale is possible (everything positive).
    if (f == FieldStep || f == FieldDiffBase) {
        logBox_ = true;
        d.logEnabled = false;
    } else if (f == FieldValue && eff > 0 && p.LowLimit > 0 && p.HighLimit > 0) {
        logBox_ = (p.Flags & LogMode) != 0;
        d.logEnabled = true;
    } else {
        logBox_ = false;
        d.logEnabled = false;
    }
    d.logChecked = logBox_;

    double lo = 0, hi = 0, cur = 0;
    switch (f) {
        case FieldLowLimit:
            // The slider may go below the present limit by the full distance between the limits:
            // with 2 and 10 it starts at -6. The upper end is the shown value, which the low limit
            // may not pass.
            lo = double(p.LowLimit) - (double(p.HighLimit) - p.LowLimit);
            hi = eff;
            cur = p.LowLimit;
            break;
        case FieldValue:
            lo = p.LowLimit;
            hi = p.HighLimit;
            cur = eff;
            break;
        case FieldHighLimit:
            lo = eff;
            // The mirror image of the low limit: with 2 and 10 the slider ends at 18.
            hi = double(p.HighLimit) + (double(p.HighLimit) - p.LowLimit);
            cur = p.HighLimit;
            break;
        case FieldStep:
            // A tenth to ten times the size is the range EditField accepts, and the current step
            // always lies at its logarithmic middle.
            lo = p.Step * 0.1;
            hi = p.Step * 10.0;
            cur = p.Step;
            break;
        case FieldDiffBase:
            lo = p.DiffBase * 0.1;
            hi = p.DiffBase * 10.0;
            cur = p.DiffBase;
            break;
        case FieldWidth:
            cur = p.Width;
            lo = p.Precision < 0 ? 9 : p.Precision;
            // A width already below the usual end widens the range, so the slider can still stand
            // at it: at precision -1 a width of 5 gives 5 to 15 instead of 9 to 15.
            if (cur < lo) lo = cur;
            hi = 15;
            break;
        case FieldPrecision:
            cur = p.Precision;
            lo = p.Width < 7 ? 0 : -1;
            if (cur < lo) lo = cur;
            hi = p.Width - 1;
            break;
        default: break;
    }
    if (IntegerField(f, p)) cur = std::trunc(cur);
    d.minimum = lo;
    d.maximum = hi;
    d.current = cur;
    d.minimumText = FieldFormat(lo, f, p);
    d.maximumText = FieldFormat(hi, f, p);
    d.currentText = FieldFormat(cur, f, p);
    // The box starts from the printed text, so an event that takes input without any typing reads
    // this same text back.
    currentText_ = d.currentText;

    // Equal ends would divide by zero in both scales, so they get a set position instead.
    if (lo != hi) {
        double pos;
        // A logarithmic slider needs positive ends; a negative step (possible
        // from a batch line) falls back to the linear scale.
        if (LogSlider(f) && lo > 0 && hi > 0 && cur > 0)
            pos = 250.0 * (std::log10(cur) - std::log10(lo)) / (std::log10(hi) - std::log10(lo));
        else
            pos = 250.0 * (cur - lo) / (hi - lo);
        // Rounding a number that is not finite to an integer has no defined result, hence this
        // test before lround. The clamp then covers a current number outside the ends.
        if (!std::isfinite(pos)) pos = 0;
        d.sliderPosition = static_cast<int>(std::lround(std::clamp(pos, 0.0, 250.0)));
        d.sliderPage = 10;
        if (f == FieldValue) {
            // One page is one step of the parameter in slider units: limits 0 and 100 with a step
            // of 2 give 5. Very small steps still move the slider by 1.
            const double page = 250.0 * p.Step / (hi - lo);
            d.sliderPage = std::isfinite(page) ? std::max(1, static_cast<int>(std::lround(page))) : 10;
        }
    } else {
        d.sliderPage = 10;
        d.sliderPosition = 100;
    }

    if (p.IsLinked()) {
        d.linkMark = std::string(1, p.LinkMark());
        const Parameter* m = p.MasterParameter();
        // The master parameter may be absent, in which case the name after the slash stays empty.
        d.partner = p.Master->GetLabel() + "/" + (m ? m->Name : std::string());
        if (f == FieldValue) {
            // This is the stored operand of the link, not the value shown in the current box.
            d.unlinkedText = FormatNumber(p.Value, -1, p.PrintWidth(), false);
            d.unlinkedEnabled = !p.IsFixed();
        } else {
            d.unlinkedText.clear();
            d.unlinkedEnabled = false;
        }
    } else {
        d.partner = p.SlaveCount > 0 ? "Is Master" : "Not linked";
        d.linkMark.clear();
        d.unlinkedText.clear();
        d.unlinkedEnabled = false;
    }
    unlinkedText_ = d.unlinkedText;
}

void AdjustDialogModel::Refresh() { ShowSelected(); }

// ------------------------------------------------------------------- input

void AdjustDialogModel::Refuse(const std::string& text) {
    ui_.Message("Parameter input error", text, Icon::None, false);
}

// Stores the text of the box for the parameter and field shown before the event, then moves on to
// the new selection. The answer is false for an empty set alone: unreadable or refused input still
// gives true, so callers go on with the old number.
bool AdjustDialogModel::TakeInput(Event event) {
    const bool selectionChanged = parameter_ != previousParameter_ || field_ != previousField_;
    const bool forced = event == Event::Ok || event == Event::Apply || event == Event::Save ||
                        event == Event::EnterCurrent || event == Event::EnterUnlinked;
    if (working_->Count() == 0) {
        Refresh();
        return false;
    }
    // Stepping and toggling do not force input, so a number typed but not entered is replaced by
    // the stored one.
    if (!selectionChanged && !forced) {
        Refresh();
        return true;
    }
    const bool fromUnlinked = event == Event::EnterUnlinked && field_ == FieldValue;
    std::string text = fromUnlinked ? unlinkedText_ : currentText_;

    // Blanks around the number are not part of it.
    auto first = text.find_first_not_of(" \t");
    auto last = text.find_last_not_of(" \t");
    text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    Parameter& target = (*working_)[previousParameter_];
    // An emptied box stands for the number already stored, not for zero.
    if (text.empty()) {
        text = fromUnlinked ? FormatNumber(target.Value, -1, target.PrintWidth(), false)
                            : FieldFormat(FieldValueOf(target, previousField_), previousField_, target);
    }

    const char* begin = text.c_str();
    char* end = nullptr;
    double v = std::strtod(begin, &end);
    // The whole text has to be a number. For "12abc" the message names "abc", and for "abc" all of
    // it; nothing is stored in either case.
    if (end == begin || *end != '\0') {
        const std::string rest = end == begin ? text : std::string(end);
        ui_.Message(rest, "problem at", Icon::None, false);
    } else {
        if (fromUnlinked) {
            Parameter& p = (*working_)[parameter_];
            p.SetValue(v, true, true);
            // Store expects the value as shown, so the typed operand is first turned into the
            // value it yields.
            v = p.EffectiveValue(false);
        }
        Store(v, previousField_, previousParameter_);
    }
    // From here on the box belongs to the new selection; without this the next event would store
    // its text in the field just left.
    previousParameter_ = parameter_;
    previousField_ = field_;
    Refresh();
    return true;
}

void AdjustDialogModel::Store(double v, int field, int index) {
    if (index < 0 || index >= working_->Count()) return;
    working_->Modified = true;
    // One number can bring two messages, as a DiffBase of -1 is both not above zero and out of
    // range.
    for (const std::string& refusal : EditField((*working_)[index], field, v)) Refuse(refusal);
}

// ------------------------------------------------------------------ events

void AdjustDialogModel::SelectField(int field) {
    if (field < 0 || field >= ParameterFieldCount) return;
    // Set before TakeInput, which sees the difference from previousField_ and stores the box text
    // in the field being left.
    field_ = field;
    TakeInput(Event::Choice);
}

void AdjustDialogModel::SelectParameter(int index) {
    if (index < 0 || index >= working_->Count()) return;
    parameter_ = index;
    TakeInput(Event::Choice);
}

void AdjustDialogModel::EnterCurrent() { TakeInput(Event::EnterCurrent); }

void AdjustDialogModel::EnterUnlinked() { TakeInput(Event::EnterUnlinked); }

void AdjustDialogModel::SliderMoved(int position) {
    // The position has meaning only with the ends last displayed, so a move is ignored unless they
    // belong to the selected field.
    if (working_->Count() == 0 || display_.field != field_) return;
    position = std::clamp(position, 0, 250);
    Parameter& p = (*working_)[parameter_];
    const double a = display_.minimum, b = display_.maximum;
    if (a == b || (p.Flags & FixedBit(field_))) return;
    double v;
    if (LogSlider(field_) && a > 0 && b > 0)
        v = std::pow(10.0, std::log10(a) + (std::log10(b) - std::log10(a)) * position * 0.004);
    else
        v = a + (b - a) * position * 0.004;
    // What the box will show is what is stored, as if typed.
    const std::string text = FieldFormat(v, field_, p);
    v = std::strtod(text.c_str(), nullptr);
    Store(v, field_, parameter_);
    // The slider bypasses TakeInput, so it marks the selection as handled itself.
    previousParameter_ = parameter_;
    previousField_ = field_;
    Refresh();
}

void AdjustDialogModel::StepBy(double sign) {
    if (!TakeInput(Event::Step)) return;
    Parameter& p = (*working_)[parameter_];
    // The step is added to the shown value, so a linked parameter moves by what the user sees; the
    // set counts as modified just when SetValue reports success.
    if (p.SetValue(p.EffectiveValue(false) + sign * p.Step, false, false)) working_->Modified = true;
    Refresh();
}

void AdjustDialogModel::StepDown() { StepBy(-1.0); }
void AdjustDialogModel::StepUp() { StepBy(1.0); }

void AdjustDialogModel::CopyInto(const ParameterSet& from, ParameterSet& to) const {
    // Records are copied in place up to the shorter list; other members of the target set are not
    // touched.
    const std::size_t n = std::min(from.Parameters.size(), to.Parameters.size());
    for (std::size_t i = 0; i < n; ++i) {
        to.Parameters[i] = from.Parameters[i];
        // A link left pointing at the source would dangle once EndWith destroys the working copy.
        if (to.Parameters[i].Master == &from) to.Parameters[i].Master = &to;
    }
}

void AdjustDialogModel::Save() {
    // Input is taken first so that a number still in the box is part of what is saved.
    TakeInput(Event::Save);
    CopyInto(*working_, *saved_);
    saved_->Modified = working_->Modified;
    Refresh();
}

void AdjustDialogModel::Restore() {
    // No input is taken here: text waiting in the box is dropped and replaced by the saved number.
    CopyInto(*saved_, *working_);
    working_->Modified = true;
    Refresh();
}

void AdjustDialogModel::Apply() {
    TakeInput(Event::Apply);
    // The host removes before the records change and adds again after; in another order the
    // removal would work with the new numbers. Without a host just the set is updated.
    if (host_) host_->RemoveFromEnvelope();
    CopyInto(*working_, edited_);
    edited_.SetModified(working_->Modified);
    if (host_) {
        host_->AddToEnvelope();
        host_->Refresh();
    }
    Refresh();
}

void AdjustDialogModel::ToggleFixed() {
    if (!TakeInput(Event::Toggle)) return;
    (*working_)[parameter_].Flags ^= FixedBit(field_);
    Refresh();
}

void AdjustDialogModel::ToggleLogMode() {
    if (!TakeInput(Event::Toggle)) return;
    (*working_)[parameter_].Flags ^= LogMode;
    Refresh();
}

void AdjustDialogModel::EndWith(int code) {
    // The code must not be 0, because Ended tests for exactly that.
    endCode_ = code;
    working_.reset();
    saved_.reset();
    // Keep the accessors usable after the end.
    working_ = CopyOf(edited_);
}

bool AdjustDialogModel::Ok() {
    // A repeated call neither asks again nor copies the records a second time.
    if (Ended()) return true;
    // The box is read before the question, so its number stays in the working copy even when the
    // user chooses to go on editing.
    TakeInput(Event::Ok);
    if (Confirm(ui_, 0, kFinishText) != Answer::Ok) return false;
    if (host_) host_->RemoveFromEnvelope();
    CopyInto(*working_, edited_);
    edited_.SetModified(true);
    if (host_) {
        host_->AddToEnvelope();
        host_->Refresh();
    }
    EndWith(DialogOk);
    return true;
}

bool AdjustDialogModel::Cancel() {
    if (Ended()) return true;
    if (Confirm(ui_, 0, kFinishText) != Answer::Ok) return false;
    // The records are not copied back, but whatever an earlier Apply stored in the caller's set
    // remains.
    EndWith(DialogCancel);
    return true;
}

}  // namespace kiv
