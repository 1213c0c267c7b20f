/*
 * Pins the menu bars of the main frame, the spectrum windows and the child frames, which are trees
 * of MenuEntry. FindEntry and MenuPath go from an id to its entry or to its path of stripped
 * labels, and MatchLabel goes from a stripped label back to an entry. Ids and shortcuts must be
 * unique within a bar, but the same id may stand in several bars, at different paths and with
 * different help texts. The recursive walks check this over whole trees, while the other tests
 * pick out single entries.
 */
#include "menus/MenuTables.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <set>

#include "menus/CommandIds.h"

namespace kiv {
namespace {

// The label is cut at the tab, a single ampersand is dropped and a double one becomes one: "Salt
// && &Pepper" gives "Salt & Pepper". Blanks and trailing dots stay, which is why the paths below
// contain "Zoom...".
TEST(StripLabel, AmpersandsAndAccelerators) {
    const std::pair<const char*, const char*> cases[] = {
        {"&Exclude", "Exclude"},          {"Cu&t\tCtrl+X", "Cut"},
        {"&Zoom...", "Zoom..."},          {"Salt && &Pepper", "Salt & Pepper"},
        {"E&xit", "Exit"},                {"&", ""},
        {"\tCtrl+Z", ""},                 {" &Blank ", " Blank "},
    };
    for (auto [label, stripped] : cases) EXPECT_EQ(StripLabel(label), stripped) << label;
}

// An empty path means that the bar has no entry with this id.
struct PathCase {
    const MenuBar* bar;
    int id;
    const char* path;
};

// Ids of submenus resolve as well as those of commands: kIdChange gives "Component|Change", and
// kIdConvolver lies one level below it.
TEST(MenuPath, OfIdsInEveryBar) {
    const MenuBar& main = MainFrameMenuBar();
    const MenuBar& one = Spectrum1DimMenuBar();
    const MenuBar& two = Spectrum2DimMenuBar();
    const PathCase cases[] = {
        {&one, kIdExclude, "Spectrum|Evaluate|Exclude"},
        {&one, kIdZoom, "Settings|Display|Zoom..."},
        {&one, kIdChange, "Component|Change"},
        {&one, kIdConvolver, "Component|Change|Convolver"},
        {&one, kIdBindingEnergyScale, "Settings|XPS|BindingE scale..."},
        {&one, kIdSpectrumLoad, "Spectrum|Load"},
        {&one, kIdPreview, "Spectrum|Print|Print Preview"},
        {&one, kIdExportPlot, "Spectrum|Export plot..."},
        {&one, kIdBatchRemark, "Batch|Remark"},
        {&one, kIdAbout, "Help|About"},
        {&one, kIdSmoothFourier, "Spectrum|Correct|Smooth|Fourier"},
        {&one, kIdDeconvolveFourier, "Spectrum|Correct|Deconvolve|Fourier"},
        {&two, kIdExclude, ""},
        {&two, kIdBindingEnergyScale, ""},
        {&two, kIdZoom, "Settings|Display|Zoom..."},
        {&two, kIdExportPlot, "Spectrum|Export plot..."},
        {&two, kIdClose, "Spectrum|Close"},
        {&main, kIdSpectrumLoad, "File|Spectrum|Load..."},
        {&main, kIdExecute, "File|Execute"},
        {&main, kIdBatchExecute, "Batch|Execute"},
        {&main, kIdCut, "Edit|Cut"},
        {&main, kIdConfirmationLevel, "Settings|General|Confirmation level"},
        {&main, kIdPeakPositioning, "Settings|Evaluate|Peak Positioning method"},
        {&main, kIdAbout, "Help|About"},
        {&main, kIdExclude, ""},
        {&main, 0, ""},
    };
    for (const PathCase& c : cases) EXPECT_EQ(MenuPath(*c.bar, c.id), c.path) << c.id;
}

TEST(MenuTables, TitlesInOrder) {
    // Joins the raw labels, ampersands included, so a missing, added or moved menu changes the
    // string, and so does a changed mnemonic.
    auto titles = [](const MenuBar& bar) {
        std::string t;
        for (const MenuEntry& m : bar.menus) t += m.label + ",";
        return t;
    };
    EXPECT_EQ(titles(MainFrameMenuBar()), "&File,&Edit,&Settings,&Batch,&Help,");
    EXPECT_EQ(titles(Spectrum1DimMenuBar()), "&Spectrum,&Component,&Settings,&Batch,&Help,");
    EXPECT_EQ(titles(Spectrum2DimMenuBar()), "&Spectrum,&Component,&Settings,&Batch,&Help,");
}

// Gathers the text after the tab of each label, depth first: "&Redo\tCtrl+Y" adds "Ctrl+Y". An
// entry without a tab adds nothing, but its children are still visited. The keys are appended and
// never cleared, so one list can take in several menus.
void CollectAccelerators(const std::vector<MenuEntry>& entries, std::vector<std::string>& keys) {
    for (const MenuEntry& e : entries) {
        const auto tab = e.label.find('\t');
        if (tab != std::string::npos) keys.push_back(e.label.substr(tab + 1));
        CollectAccelerators(e.children, keys);
    }
}

TEST(MenuTables, StandardShortcutsWithoutCollisions) {
    for (const MenuBar* bar : {&MainFrameMenuBar(), &Spectrum1DimMenuBar(), &Spectrum2DimMenuBar()}) {
        // A fresh list for each bar, because the same key in two bars is no collision.
        std::vector<std::string> keys;
        for (const MenuEntry& menu : bar->menus) CollectAccelerators(menu.children, keys);
        // adjacent_find sees only neighbours, so equal keys must first be sorted next to each
        // other.
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end()) << "a key serves two entries";
    }
    std::vector<std::string> main;
    for (const MenuEntry& menu : MainFrameMenuBar().menus) CollectAccelerators(menu.children, main);
    for (const char* key : {"Ctrl+O", "Ctrl+X", "Ctrl+C", "Ctrl+V", "Ctrl+Z", "Ctrl+Y"})
        EXPECT_NE(std::find(main.begin(), main.end(), key), main.end()) << key;
}

TEST(MenuTables, EntriesCarryLabelsHelpAndCheckFlags) {
    const MenuEntry* e = FindEntry(MainFrameMenuBar(), kIdRedo);
    ASSERT_NE(e, nullptr);
    // Redo had Undo's Ctrl+Z: the standard Ctrl+Y now.
    EXPECT_EQ(e->label, "&Redo\tCtrl+Y");
    EXPECT_EQ(e->help, "Redo last uperation");
    e = FindEntry(Spectrum1DimMenuBar(), kIdAllComponents);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->kind, MenuEntry::Kind::Check);
    EXPECT_EQ(FindEntry(Spectrum1DimMenuBar(), kIdBindingEnergyScale)->kind, MenuEntry::Kind::Check);
    EXPECT_EQ(FindEntry(Spectrum1DimMenuBar(), kIdTextMode)->kind, MenuEntry::Kind::Check);
    EXPECT_EQ(FindEntry(Spectrum1DimMenuBar(), kIdBatchLogMode)->kind, MenuEntry::Kind::Check);
    // Help belongs to the entry and not to the id: the same kIdAbout has no help here but has one
    // in the main frame's bar.
    EXPECT_EQ(FindEntry(Spectrum1DimMenuBar(), kIdAbout)->help, "");
    EXPECT_EQ(FindEntry(MainFrameMenuBar(), kIdAbout)->help, "KIV's 'Business Card'");
    EXPECT_EQ(FindEntry(Spectrum1DimMenuBar(), kIdExportPlot)->help,
              "Export the plot as PNG, SVG or PDF");

    // The Batch menu is the same in every bar.
    const MenuEntry& batch = BatchMenu();
    // The count includes separators. It is asserted, not merely expected, because the indexes
    // below would run past the end of a shorter list.
    ASSERT_EQ(batch.children.size(), 10u);
    EXPECT_EQ(batch.children[1].kind, MenuEntry::Kind::Separator);
    EXPECT_EQ(batch.children[8].label, "&Demo Mode");
    EXPECT_EQ(batch.children[8].kind, MenuEntry::Kind::Check);
    // Batch is the fourth title in each bar, hence index 3. Only the number of entries is
    // compared.
    for (const MenuBar* bar : {&MainFrameMenuBar(), &Spectrum1DimMenuBar(), &Spectrum2DimMenuBar()})
        EXPECT_EQ(bar->menus[3].children.size(), batch.children.size());
}

TEST(MenuTables, TwoDimFrameLacksOneDimEntries) {
    const MenuBar& two = Spectrum2DimMenuBar();
    for (int id : {kIdLink, kIdConvolver, kIdMultiLine, kIdTail, kIdXps, kIdCorrect, kIdEvaluate,
                   kIdSaveMenu})
        EXPECT_EQ(FindEntry(two, id), nullptr) << id;
    // Shows that a lookup in this bar can succeed, so the nulls above do not come from an empty
    // table.
    EXPECT_NE(FindEntry(two, kIdPeak), nullptr);
}

TEST(MenuTables, IdsUniqueWithinEachBar) {
    for (const MenuBar* bar : {&MainFrameMenuBar(), &Spectrum1DimMenuBar(), &Spectrum2DimMenuBar()}) {
        // A multiset keeps repeated ids, so a count above 1 reveals a duplicate that a plain set
        // would swallow.
        std::multiset<int> ids;
        // The lambda calls itself through this variable, so it needs a named std::function
        // captured by reference.
        std::function<void(const std::vector<MenuEntry>&)> walk = [&](const auto& entries) {
            for (const MenuEntry& e : entries) {
                // Separators are left out of the check, so they may share an id.
                if (e.kind == MenuEntry::Kind::Separator) continue;
                ids.insert(e.id);
                walk(e.children);
            }
        };
        // The walk starts at the children, so the ids of the top-level menus themselves are not
        // checked; those of submenus are.
        for (const MenuEntry& m : bar->menus) walk(m.children);
        for (int id : ids) EXPECT_EQ(ids.count(id), 1u) << id;
    }
}

// The text is compared with the stripped label, so "&Exclude" fails although the raw label may
// contain the ampersand. Case and trailing blanks count, and an empty text matches nothing.
TEST(MatchLabel, ExactAndCaseSensitive) {
    const MenuEntry& evaluate = *FindEntry(Spectrum1DimMenuBar(), kIdEvaluate);
    EXPECT_EQ(MatchLabel(evaluate.children, "Exclude")->id, kIdExclude);
    EXPECT_EQ(MatchLabel(evaluate.children, "exclude"), nullptr);
    EXPECT_EQ(MatchLabel(evaluate.children, "Exclude "), nullptr);
    EXPECT_EQ(MatchLabel(evaluate.children, "&Exclude"), nullptr);
    EXPECT_EQ(MatchLabel(evaluate.children, ""), nullptr);
    // First in menu order wins.
    const MenuEntry& spectrum = Spectrum1DimMenuBar().menus[0];
    EXPECT_EQ(MatchLabel(spectrum.children, "Print")->id, kIdSpectrumPrintMenu);
}

// Without the flag the bar has two menus, the second of them empty. With it there are three, and
// the print command and the Edit menu can be reached by id. The sizes are asserted before the
// menus are indexed.
TEST(ChildFrameMenuBar, WithAndWithoutPrintAndEdit) {
    MenuBar plain = ChildFrameMenuBar(false);
    ASSERT_EQ(plain.menus.size(), 2u);
    EXPECT_EQ(plain.menus[0].children.size(), 3u);
    EXPECT_TRUE(plain.menus[1].children.empty());
    MenuBar full = ChildFrameMenuBar(true);
    ASSERT_EQ(full.menus.size(), 3u);
    EXPECT_EQ(MenuPath(full, kIdPrintSpectrum), "File|Print...");
    EXPECT_EQ(MenuPath(full, kIdUndo), "Edit|Undo");
}

}  // namespace
}  // namespace kiv
