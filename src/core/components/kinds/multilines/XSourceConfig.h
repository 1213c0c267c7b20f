#pragma once
// The X source configuration dialog as data and handlers: the set's name,
// the list of its lines and the Insert, Delete, Adjust, OK and Cancel
// buttons. The GUI draws it; batch replay drives the same handlers.
//
// Recorded lines: path|Insert|p|name and path|Delete|p. The configure command
// reads one text field after the dialog; it is the action word, and the
// handler of that button then reads its own fields, so a recorded line
// replays exactly the action it records (see Replay).
#include <string>
#include <vector>

namespace kiv {

class XSatellites;
class Ui;
class AdjustHost;
class CommandFrame;

class XSourceConfig {
public:
    // frame: the frame whose menu path of the configure command is recorded.
    XSourceConfig(XSatellites& set, Ui& ui, const CommandFrame* frame, AdjustHost* host = nullptr);

    // Dialog layout (pixels), as built by the GUI.
    struct Button {
        const char* Label;
        int Id;
        int X, Y;
    };
    static const std::vector<Button>& Buttons();
    static constexpr int TextX = 10, TextY = 10;
    static constexpr int ListX = 10, ListY = 25, ListWidth = 100, ListHeight = 150;
    static constexpr const char* ConfirmText = "You are about to finish X source configuration.";

    std::string SetName() const;
    std::vector<std::string> ListItems() const;
    int Selection = 0;  // the list's selection, -1 for none

    // Buttons. Insert and Delete read their fields from the batch while it
    // executes; otherwise they take the list's selection (and ask the name).
    // Each answers whether it changed the set (and recorded a line).
    bool OnInsert();
    bool OnDelete();
    int OnAdjust();
    // OK (5100) or Cancel (5101) after the confirmation; 0 when the user
    // declined and the dialog stays open.
    int OnOk();
    int OnCancel();

    // In batch execution: the action word read after the dialog. "Insert" and
    // "Delete" run that button (which reads its fields); any other word, the
    // empty one included, ends the dialog. Answers the end code.
    int Replay(const std::string& word);

    // The same changes without a batch or a person.
    bool Insert(int position, const std::string& name);
    bool Delete(int position);

private:
    XSatellites& set_;
    Ui& ui_;
    const CommandFrame* frame_;
    AdjustHost* host_;
};

}  // namespace kiv
