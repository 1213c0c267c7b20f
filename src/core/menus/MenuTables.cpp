/*
 * Builds the menu trees of the frames and answers lookups on them, by command id and by label
 * path. Small builders make entries, the Make functions nest them into bars, and the public
 * accessors keep one finished copy of a bar in a static. Searches by id walk depth first through
 * FindIn and PathIn, while CommandOfPath goes down one level per field and compares labels
 * stripped of '&' and accelerator. Label text is therefore part of the batch vocabulary: rewording
 * an entry or moving it to another submenu changes the path that reaches it, whereas moving its
 * '&' does not.
 */
#include "menus/MenuTables.h"

#include <utility>

#include "menus/CommandIds.h"

namespace kiv {

namespace {

using Kind = MenuEntry::Kind;

// The strings come in by value and are moved on, so a literal is built once here. The help text
// may be left out and is then empty; a leaf has no children, which is why the searches never
// descend into it.
MenuEntry Item(std::string label, int id, std::string help = {}) {
    return MenuEntry{Kind::Item, std::move(label), id, std::move(help), {}};
}

// The entry has no field for the check state, so the table says only that the command can be
// checked. In lookups it counts as a command just like a plain item.
MenuEntry CheckItem(std::string label, int id, std::string help = {}) {
    return MenuEntry{Kind::Check, std::move(label), id, std::move(help), {}};
}

// One of a group of radio items: the frame's check state tells which is on.
MenuEntry RadioItem(std::string label, int id, std::string help = {}) {
    // Nothing here ties the members of a group together; they belong together only by standing
    // side by side under the same parent.
    return MenuEntry{Kind::Radio, std::move(label), id, std::move(help), {}};
}

// Label and id are empty and 0, values that a lookup could hit by accident, so the search
// functions test the kind before they look at either.
MenuEntry Separator() { return MenuEntry{Kind::Separator, {}, 0, {}, {}}; }

// A submenu has an id of its own, and the searches by id can return the submenu itself. It takes
// no help text.
MenuEntry Sub(std::string label, int id, std::vector<MenuEntry> children) {
    return MenuEntry{Kind::Submenu, std::move(label), id, {}, std::move(children)};
}

// Top-level menus carry no id of their own.
MenuEntry Menu(std::string title, std::vector<MenuEntry> children) {
    // The id 0 cannot be looked up: MenuPath and FindEntry turn away ids of 0 or less and start
    // their search in the children of the title.
    return Sub(std::move(title), 0, std::move(children));
}

// Builds a new tree on each call, so the main bar, the two spectrum bars and BatchMenu() each own
// a separate copy. A change made here reaches all of them.
MenuEntry MakeBatchMenu() {
    return Menu("&Batch", {
        Item("&Execute", kIdBatchExecute, "Execute commands from a batch file"),
        Separator(),
        Item("&New", kIdBatchNew, "Create a new batch file"),
        Item("&Append", kIdBatchAppend, "Append to an existing batch file"),
        Item("&Close", kIdBatchClose, "Close an open batch file"),
        Separator(),
        Item("&Remark", kIdBatchRemark, "Add a remark"),
        Separator(),
        CheckItem("&Demo Mode", kIdBatchDemoMode, "Refresh display in batch mode"),
        CheckItem("&Log Mode", kIdBatchLogMode, "Log errors and user commands"),
    });
}

// The nesting of the braces is the nesting of the path: the fields "File", "Spectrum" and
// "Load..." lead to kIdSpectrumLoad. The dots belong to the label and must be given, the tab and
// what follows it must not.
MenuBar MakeMainFrameMenuBar() {
    MenuBar bar;
    bar.menus.push_back(Menu("&File", {
        Sub("&Spectrum", kIdSpectrumMenu, {
            Item("&Load...\tCtrl+O", kIdSpectrumLoad, "Load spectrum data file"),
            Item("&Edit", kIdEditTextFile, "Edit text file"),
            Item("&Select...", kIdSelectSpectrum, "Make an open spectrum window the target"),
        }),
        Item("&Print...", kIdPrintPage),
        Item("Print &Setup...", kIdPrintSetup),
        Item("Print Pre&view", kIdPreview),
        Separator(),
        Item("&Execute", kIdExecute, "Execute a command in op. system"),
        Separator(),
        Item("E&xit", kIdExit, "Leave KIV"),
    }));
    bar.menus.push_back(Menu("&Edit", {
        Item("Cu&t\tCtrl+X", kIdCut, "Cut out selected text"),
        Item("&Copy\tCtrl+C", kIdCopy, "Copy selected text"),
        Item("&Paste\tCtrl+V", kIdPaste, "Paste text"),
        Separator(),
        Item("&Undo\tCtrl+Z", kIdUndo, "Undo last uperation"),
        Item("&Redo\tCtrl+Y", kIdRedo, "Redo last uperation"),
    }));
    // The fit methods lie deepest, two submenus below the title. MenuPath gives
    // "Settings|Evaluate|Fit method|Powell" for kIdFitMethodPowell, and a batch path needs all
    // four labels.
    bar.menus.push_back(Menu("&Settings", {
        Sub("&General", kIdSettingsGeneral, {
            Item("&Datafile type", kIdDatafileType, "Set data file default extension"),
            Item("&Batchfile type", kIdBatchfileType, "Set batch file default extension"),
            Item("Confirmation &level", kIdConfirmationLevel, "Select a confirmation level"),
            Item("C&olours", kIdColours, "Select system colours"),
        }),
        Sub("&Evaluate", kIdSettingsEvaluate, {
            Item("&Mode", kIdEvaluationMode, "Select an evaluation mode"),
            Item("&Fit parameters", kIdFitParameters, "Set fit-affecting parameters"),
            Sub("&Fit method", kIdFitMethod, {
                RadioItem("&Powell", kIdFitMethodPowell, "Fit by Powell's direction-set method"),
                RadioItem("&Levenberg-Marquardt", kIdFitMethodLevenbergMarquardt,
                          "Fit by bounded Levenberg-Marquardt on the weighted residuals"),
            }),
            Item("Powell &tolerance", kIdPowellTolerance, "Set the decrease below which Powell's fit stops"),
            Item("Uncertainty &mode", kIdUncertaintyMode, "Select uncertainty setting mode"),
            Item("Uncertainty &percentage", kIdUncertaintyPercentage,
                 "Percentage ratio of uncertainty"),
            Item("Peak P&ositioning method", kIdPeakPositioning, "Select peak positioning method"),
        }),
    }));
    // The order of the push_back calls is the order of the titles, and also the order in which the
    // lookups try them.
    bar.menus.push_back(MakeBatchMenu());
    bar.menus.push_back(Menu("&Help", {Item("&About", kIdAbout, "KIV's 'Business Card'")}));
    return bar;
}

// Shared by the one- and two-dimensional bars, so that both offer the same labels and ids.
MenuEntry DatasetMenu() {
    return Sub("&Dataset", kIdDataset, {
        Item("&Select...", kIdSelectDataset, "Select one of the multiple datasets"),
        Item("&Remove", kIdRemoveDataset, "Remove current dataset"),
    });
}

// From the print submenu to "&Close"; the same in both kinds of frame.
void AppendSpectrumTail(std::vector<MenuEntry>& menu) {
    // The submenu, its print command and the plot command below have three different ids; kIdPrint
    // belongs to "P&lot", not to an entry labelled Print.
    menu.push_back(Sub("&Print", kIdSpectrumPrintMenu, {
        Item("&Print...", kIdPrintSpectrum, "Print out the spectrum"),
        Item("Print &Setup...", kIdPrintSetup, "Setup the printer"),
        Item("Print Pre&view", kIdPreview, "Preview the print image"),
    }));
    menu.push_back(Item("P&lot", kIdPrint, "Plot spectrum..."));
    menu.push_back(Item("&Export plot...", kIdExportPlot, "Export the plot as PNG, SVG or PDF"));
}

// Kept apart from AppendSpectrumTail because the one-dimensional bar puts its Save submenu between
// the two. It brings its own leading separator, so callers must not add one before it.
void AppendSpectrumEnd(std::vector<MenuEntry>& menu) {
    menu.push_back(Separator());
    menu.push_back(Item("Clo&ne", kIdClone, "Make a copy of the window"));
    menu.push_back(Item("&Load\tCtrl+O", kIdSpectrumLoad, "Load another spectrum"));
    menu.push_back(Item("&Close", kIdClose, "Close this spectrum window"));
}

// Two-dimensional frames have no supplements: no convolver, multiline or tail.
MenuEntry ChangeMenu(bool withSupplements) {
    // Entries are appended in display order, so the optional ones have to be pushed at the point
    // where they should appear.
    std::vector<MenuEntry> entries = {
        Item("&New", kIdNewComponent, "Insert a new component after the current one"),
        Item("&Delete", kIdDeleteComponent, "Delete current component"),
        Item("&Subtract", kIdSubtract, "Subtract this comp from envelope and remove it"),
        Separator(),
        Item("&Background", kIdBackground, "Create a background in this component"),
        Item("&Peak", kIdPeak, "Create a peak in this component"),
    };
    // These three continue the group of component kinds and must come before the next separator.
    if (withSupplements) {
        entries.push_back(Item("&Convolver", kIdConvolver, "Create a convolver in this component"));
        entries.push_back(Item("&MultiLine", kIdMultiLine, "Create a multiline structure in this component"));
        entries.push_back(Item("&Tail", kIdTail, "Create a tail in this component"));
    }
    entries.push_back(Separator());
    entries.push_back(Item("&Label", kIdLabel, "Change label of the current component"));
    entries.push_back(Item("&Adjust", kIdAdjust, "Adjust parameter of the current component"));
    // Assign closes the list instead of joining the other optional entries, which is why the flag
    // is tested a second time.
    if (withSupplements)
        entries.push_back(Item("A&ssign...", kIdAssign, "Assign the current peak to a core level"));
    return Sub("&Change", kIdChange, std::move(entries));
}

MenuEntry AdvanceMenu() {
    return Sub("&Advance", kIdAdvance, {
        Item("&Select...", kIdSelectComponent, "Select component from a list"),
        Item("&Next", kIdNext, "Go to next component"),
        Item("&Previous", kIdPrevious, "Go to previous component"),
        Item("&Root", kIdRoot, "Go to very first component"),
        Item("&Last", kIdLast, "Go to very last component"),
    });
}

// Uses ids of its own, apart from those of the spectrum's print submenu, so the paths stay
// distinct: kIdComponentPrint gives "Component|Print|Print", kIdPrintSpectrum gives
// "Spectrum|Print|Print...".
MenuEntry ComponentPrintMenu() {
    return Sub("&Print", kIdComponentPrintMenu, {
        Item("Pre&View", kIdComponentPreview, "Preview component data"),
        Item("&Print", kIdComponentPrint, "Print component data"),
        Item("&Setup", kIdComponentSetup, "Setup component data printing"),
        Item("P&lot", kIdComponentPlot, "Plot component data printing"),
    });
}

MenuEntry DisplayMenu() {
    return Sub("&Display", kIdDisplay, {
        CheckItem("&All components", kIdAllComponents, "Display all components in root window"),
        Item("&Marker...", kIdMarker, "Change marker position"),
        Item("&Zoom...", kIdZoom, "Zoom displayed ranges"),
        CheckItem("&TextMode", kIdTextMode, "Select graphic/alphanumeric mode"),
        Item("Axis M&ode...", kIdAxisMode, "Select component axis mode"),
        Item("Axis &Range...", kIdAxisRange, "Change axis limits and step"),
    });
}

// The same About command as in the main frame, but without a help text.
MenuEntry SpectrumHelpMenu() { return Menu("&Help", {Item("&About", kIdAbout)}); }

// The Spectrum menu is put together in a local vector first, because the shared helpers append to
// a vector, and is then moved into its title entry. The list below ends with a separator that
// divides Dataset from the print submenu that follows.
MenuBar MakeSpectrum1DimMenuBar() {
    std::vector<MenuEntry> spectrum = {
        Sub("&Correct", kIdCorrect, {
            Sub("&Smooth", kIdSmooth, {
                Item("Quadratic &Classic", kIdSmoothQuadraticClassic, "Use quadratic Savitzky-Golay"),
                Item("Quadratic &Windowed", kIdSmoothQuadraticWindowed, "Use windowed quadratic"),
                Item("&Fourier", kIdSmoothFourier, "Use Fourier transform"),
                Item("&Spline", kIdSmoothSpline, "Use splines"),
            }),
            Sub("&Energy scale", kIdEnergyScale, {
                Item("&Adjust", kIdEnergyAdjust, "Adjust energy scale"),
                Item("&Calibr", kIdEnergyCalibrate, "Calibrate energy scale"),
            }),
            Sub("&Deconvolve", kIdDeconvolve, {
                Item("Van Cittert &Difference", kIdVanCittertDifference, "Use difference of spectra"),
                Item("Van Cittert &Ratio", kIdVanCittertRatio, "Use ratio of spectra"),
                Item("&Fourier", kIdDeconvolveFourier, "Use Fourier transform"),
            }),
            Sub("&Deadtime", kIdDeadtime, {
                Item("&Linear", kIdDeadtimeLinear, "Linear deadtime correction"),
                Item("&Exponential", kIdDeadtimeExponential, "Exponential deadtime correction"),
            }),
            Sub("&Transmission", kIdTransmission, {
                Item("&Exponential", kIdTransmissionExponential,
                     "Correct for exponential transmission efficiency"),
            }),
        }),
        Sub("&Evaluate", kIdEvaluate, {
            Item("&Exclude", kIdExclude, "Exclude point from the fit"),
            Item("&Fit", kIdFit, "Optimize parameters"),
            Item("&Quantification", kIdQuantPanel, "Show the composition from the assigned peaks"),
        }),
        DatasetMenu(),
        Separator(),
    };
    // The order of these three steps fixes the menu: print and plot entries, then Save, then the
    // closing group.
    AppendSpectrumTail(spectrum);
    spectrum.push_back(Sub("&Save", kIdSaveMenu, {
        Item("&Parameters", kIdSaveParameters, "Create a saved batch file"),
        Item("&Components", kIdSaveComponents, "Create a table of component values"),
        Item("&Peaks", kIdSavePeaks, "Create a table of peak parameters"),
        Item("&Model", kIdSaveModel, "Create a batch file that rebuilds the whole model"),
        Item("&Quantification", kIdSaveQuant, "Create a table of the composition"),
    }));
    AppendSpectrumEnd(spectrum);

    MenuBar bar;
    // The vector is given away here, so anything meant for the Spectrum menu must be appended
    // before this.
    bar.menus.push_back(Menu("&Spectrum", std::move(spectrum)));
    bar.menus.push_back(Menu("&Component", {
        ChangeMenu(true),
        AdvanceMenu(),
        Sub("&Link", kIdLink, {
            Item("&Parameter...", kIdLinkParameter, "Link to another parameter"),
            Item("&MultiLine...", kIdLinkMultiLine, "Link to a multiline"),
            Item("&Convolver...", kIdLinkConvolver, "Link to a convolver"),
            Item("&Tail...", kIdLinkTail, "Link to a tail"),
        }),
        ComponentPrintMenu(),
    }));
    bar.menus.push_back(Menu("&Settings", {
        DisplayMenu(),
        Sub("&XPS", kIdXps, {
            Item("&Select X energy...", kIdSelectXEnergy, "Select excitation energy by name"),
            Item("&Adjust X energy...", kIdAdjustXEnergy, "Adjust excitation energy"),
            CheckItem("&BindingE scale...", kIdBindingEnergyScale,
                      "Switch between binding/kinetic scale"),
            Item("&Configure X source...", kIdConfigureXSource, "Configure exciting source"),
            Item("&Quantification...", kIdQuantSettings, "Sensitivity factors and corrections of quantification"),
            CheckItem("Quantify all &regions", kIdQuantAllRegions, "Quantify the open windows of one file together"),
        }),
    }));
    bar.menus.push_back(MakeBatchMenu());
    bar.menus.push_back(SpectrumHelpMenu());
    return bar;
}

// Puts the shared pieces together without the Correct, Evaluate, Save, Link and XPS submenus. A
// batch path through one of those finds nothing in this bar and gives -1.
MenuBar MakeSpectrum2DimMenuBar() {
    std::vector<MenuEntry> spectrum = {DatasetMenu(), Separator()};
    AppendSpectrumTail(spectrum);
    AppendSpectrumEnd(spectrum);

    MenuBar bar;
    bar.menus.push_back(Menu("&Spectrum", std::move(spectrum)));
    bar.menus.push_back(Menu("&Component", {
        ChangeMenu(false),
        AdvanceMenu(),
        ComponentPrintMenu(),
    }));
    bar.menus.push_back(Menu("&Settings", {DisplayMenu()}));
    bar.menus.push_back(MakeBatchMenu());
    bar.menus.push_back(SpectrumHelpMenu());
    return bar;
}

// Tests an entry before its children, so a submenu wins over a descendant with the same id, and
// the earlier of two equal ids wins. The pointer leads into the given tree and is good only while
// that tree lives unchanged.
const MenuEntry* FindIn(const std::vector<MenuEntry>& entries, int id) {
    for (const MenuEntry& e : entries) {
        if (e.kind == Kind::Separator) continue;
        if (e.id == id) return &e;
        if (e.kind == Kind::Submenu)
            if (const MenuEntry* found = FindIn(e.children, id)) return found;
    }
    return nullptr;
}

// On entry path holds the labels down to the parent of entries. It is extended only when the id is
// found; after a failed search it is as it was, so the caller can go on with the next branch.
bool PathIn(const std::vector<MenuEntry>& entries, int id, std::string& path) {
    for (const MenuEntry& e : entries) {
        if (e.kind == Kind::Separator) continue;
        if (e.id == id) {
            path += "|" + StripLabel(e.label);
            return true;
        }
        if (e.kind == Kind::Submenu) {
            // Works on a copy, so a dead end leaves no trace. For kIdEvaluationMode the search
            // tries "Settings|General", drops it, and then builds "Settings|Evaluate|Mode" in a
            // new copy.
            std::string sub = path + "|" + StripLabel(e.label);
            if (PathIn(e.children, id, sub)) {
                path = std::move(sub);
                return true;
            }
        }
    }
    return false;
}

}  // namespace

// The static is built on the first call and lives until the program ends, so the reference, and
// entry pointers found in it, may be kept.
const MenuBar& MainFrameMenuBar() {
    static const MenuBar bar = MakeMainFrameMenuBar();
    return bar;
}

const MenuBar& Spectrum1DimMenuBar() {
    static const MenuBar bar = MakeSpectrum1DimMenuBar();
    return bar;
}

const MenuBar& Spectrum2DimMenuBar() {
    static const MenuBar bar = MakeSpectrum2DimMenuBar();
    return bar;
}

// This menu is not the object inside the bars. Compare entries by id, not by address.
const MenuEntry& BatchMenu() {
    static const MenuEntry menu = MakeBatchMenu();
    return menu;
}

// Returns a new bar by value, unlike the accessors above. A pointer from FindEntry into it is good
// only while the caller keeps that bar, so do not search a temporary and hold the result.
MenuBar ChildFrameMenuBar(bool withPrintAndEdit) {
    std::vector<MenuEntry> file = {
        Item("&Close", kIdClose),
        Item("&Save", kIdSave),
        Item("Save &As...", kIdSaveAs),
    };
    if (withPrintAndEdit) {
        file.push_back(Separator());
        file.push_back(Item("&Print...", kIdPrintSpectrum));
        file.push_back(Item("&Setup...", kIdPrintSetup));
        file.push_back(Item("Pre&view", kIdPreview));
    }
    MenuBar bar;
    bar.menus.push_back(Menu("&File", std::move(file)));
    // Edit has to be pushed between File and Help to appear there.
    if (withPrintAndEdit)
        bar.menus.push_back(Menu("&Edit", {Item("&Undo", kIdUndo), Item("&Redo", kIdRedo), Separator()}));
    bar.menus.push_back(Menu("&Help", {}));
    return bar;
}

// Turns "&Load...\tCtrl+O" into "Load...". Case, blanks and dots stay, and they count in the
// comparison.
std::string StripLabel(const std::string& label) {
    std::string out;
    for (size_t i = 0; i < label.size(); ++i) {
        char c = label[i];
        if (c == '\t') break;
        if (c == '&') {
            // A doubled '&' stands for one visible '&'. Skipping the second keeps it from being
            // read as a new mark: "&&&X" gives "&X". A single '&' is dropped, also at the very
            // end, where the size test prevents a read past the label.
            if (i + 1 < label.size() && label[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += c;
    }
    return out;
}

std::string MenuPath(const MenuBar& bar, int id) {
    if (id <= 0) return {};
    for (const MenuEntry& menu : bar.menus) {
        // Starts afresh for each title, so the result begins with the title of the menu that holds
        // the id.
        std::string path = StripLabel(menu.label);
        if (PathIn(menu.children, id, path)) return path;
    }
    return {};
}

const MenuEntry* FindEntry(const MenuBar& bar, int id) {
    // Titles and separators have the id 0; without this test a request for 0 would walk the whole
    // bar for nothing.
    if (id <= 0) return nullptr;
    for (const MenuEntry& menu : bar.menus)
        if (const MenuEntry* found = FindIn(menu.children, id)) return found;
    return nullptr;
}

// Looks at one level only. Separators are skipped because their empty label would match an empty
// field. Of siblings with equal stripped labels only the first can be reached.
const MenuEntry* MatchLabel(const std::vector<MenuEntry>& entries, const std::string& field) {
    for (const MenuEntry& e : entries)
        if (e.kind != Kind::Separator && StripLabel(e.label) == field) return &e;
    return nullptr;
}

// Takes one field for the title, even if no menu has it, and one for each level below. "Settings",
// "Evaluate", "Fit method", "Powell" makes four calls and returns kIdFitMethodPowell; fields after
// that are left for the caller.
int CommandOfPath(const MenuBar& bar, const std::function<std::string()>& nextField) {
    const std::string title = nextField();
    const MenuEntry* menu = nullptr;
    for (const MenuEntry& m : bar.menus)
        if (StripLabel(m.label) == title) {
            menu = &m;
            break;
        }
    if (!menu) return -1;
    const std::vector<MenuEntry>* entries = &menu->children;
    // The field is used up even when nothing matches it. A path that stops at a submenu goes on
    // asking for a label, so nextField must be able to answer when its input has run out; an
    // answer that matches no entry gives -1.
    while (const MenuEntry* e = MatchLabel(*entries, nextField())) {
        // Check and radio entries end the path as well, since anything but a submenu is a command.
        if (e->kind != Kind::Submenu) return e->id;
        entries = &e->children;
    }
    return -1;
}

}  // namespace kiv
