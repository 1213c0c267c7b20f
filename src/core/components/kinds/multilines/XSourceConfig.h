#pragma once
// The X source configuration dialog as data and handlers: the set's name,
// the list of its lines and the Insert, Delete, Adjust, OK and Cancel
// buttons. The GUI draws it. The dialog only gathers answers: each button
// hands them to the configure command (or the Adjust command), which
// applies them and records its line, as a batch line would.
//
// Answers of the configure command: Insert|p|name and Delete|p; any other
// word changes nothing.
#include <functional>
#include <string>
#include <vector>

namespace kiv {

class XSatellites;
class Ui;

class XSourceConfig {
public:
    // What the buttons run: the configure command with its answers, and the
    // Adjust command on the set (which asks its own dialog).
    struct Commands {
        std::function<void(std::vector<std::string> answers)> Configure;
        std::function<void()> Adjust;
    };
    XSourceConfig(XSatellites& set, Ui& ui, Commands commands);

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

    // Buttons. Insert and Delete take the list's selection (Insert asks the
    // name) and run the configure command; each answers whether the set changed.
    bool OnInsert();
    bool OnDelete();
    void OnAdjust();
    // OK (5100) or Cancel (5101) after the confirmation; 0 when the user
    // declined and the dialog stays open.
    int OnOk();
    int OnCancel();

    // The configure command's change: word "Insert" puts a line named name
    // before line position, "Delete" removes line position. False (nothing
    // changed) for any other word, a position outside the list or an empty name.
    static bool Apply(XSatellites& set, const std::string& word, int position, const std::string& name);

private:
    XSatellites& set_;
    Ui& ui_;
    Commands commands_;
};

}  // namespace kiv
