#pragma once
// The behaviour of the parameter adjusting dialog without any window: which
// field of which parameter is edited, what the boxes, the slider and the
// check boxes show, how typed text and slider moves are stored (with their
// refusals), and Save, Restore, Apply, OK and Cancel. The GUI dialog only
// copies texts and positions between its controls and this model.
#include <memory>
#include <string>
#include <vector>

#include "params/Parameters.h"
#include "ui/Ui.h"

namespace kiv {

// Everything the controls show, recomputed after every event.
struct AdjustDisplay {
    std::string title;
    int width = 302;
    int height = 255;  // 320 when the parameter is linked
    int parameter = 0;
    int field = FieldValue;
    std::vector<std::string> parameterNames;

    std::string minimumText, currentText, maximumText;
    double minimum = 0, maximum = 0, current = 0;
    bool currentEnabled = true;  // current-value box and slider
    bool stepEnabled = true;     // the two stepping buttons
    int sliderPosition = 125;    // 0..250
    int sliderPage = 10;

    bool fixedChecked = false;
    bool integerChecked = false;  // always disabled
    bool logChecked = false;
    bool logEnabled = false;
    bool applyEnabled = false;

    int links = 0, attachments = 0, dependents = 0;
    std::string partner;       // "Linked to" box
    std::string linkMark;      // "Mode" box
    std::string unlinkedText;  // "Unlinked value" box
    bool unlinkedEnabled = false;
};

class AdjustDialogModel {
public:
    // Works on copies of set; the set changes only on Apply and OK.
    AdjustDialogModel(ParameterSet& set, Ui& ui, AdjustHost* host, const std::string& title);
    ~AdjustDialogModel();
    AdjustDialogModel(const AdjustDialogModel&) = delete;
    AdjustDialogModel& operator=(const AdjustDialogModel&) = delete;

    const AdjustDisplay& Display() const { return display_; }

    // Contents of the two editable boxes as the user left them.
    void SetCurrentText(const std::string& text) { currentText_ = text; }
    void SetUnlinkedText(const std::string& text) { unlinkedText_ = text; }

    // Events. Out-of-range selections are ignored.
    void SelectField(int field);
    void SelectParameter(int index);
    void EnterCurrent();
    void EnterUnlinked();
    void SliderMoved(int position);
    void StepDown();
    void StepUp();
    void Save();
    void Restore();
    void Apply();
    void ToggleFixed();
    void ToggleLogMode();
    // Both answer true when the dialog ends (the confirmation was given).
    bool Ok();
    bool Cancel();

    bool Ended() const { return endCode_ != 0; }
    int EndCode() const { return endCode_; }

    // The copy being edited (for tests and the GUI's read-only views).
    const ParameterSet& Working() const { return *working_; }

private:
    enum class Event { Choice, EnterCurrent, EnterUnlinked, Step, Save, Apply, Ok, Toggle };

    bool TakeInput(Event event);
    void Store(double v, int field, int index);
    void Refresh();
    void ShowSelected();
    bool LogSlider(int field) const;
    std::string FieldFormat(double v, int field, const Parameter& p) const;
    void StepBy(double sign);
    void CopyInto(const ParameterSet& from, ParameterSet& to) const;
    void Refuse(const std::string& text);
    void EndWith(int code);

    ParameterSet& edited_;
    Ui& ui_;
    AdjustHost* host_;
    std::unique_ptr<ParameterSet> working_, saved_;
    int parameter_ = 0, field_ = FieldValue;
    int previousParameter_ = 0, previousField_ = FieldValue;
    std::string currentText_, unlinkedText_;
    bool logBox_ = false;  // state of the LogMode check box
    int endCode_ = 0;
    AdjustDisplay display_;
};

}  // namespace kiv
