/*
 * Builds the filter strings of file dialogs from one table of file types. SpectrumFileFilter puts
 * one entry per type between a combined entry and an all-files entry and picks the entry to
 * preselect; ExtensionFilter does the same work for a single extension. Both lower the extension
 * they are given and drop one leading dot, so that it compares with the table's spelling.
 */
#include "spectrum/FileTypes.h"

#include <algorithm>
#include <cctype>

namespace kiv {

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

// "*.vms;*.VMS;*.npl;*.NPL" and the label's "(*.vms;*.npl)".
std::string Patterns(const std::vector<std::string>& extensions, bool bothCases) {
    std::string p;
    for (const std::string& e : extensions) {
        p += (p.empty() ? "*." : ";*.") + e;
        // An extension without letters equals its upper case and is listed once.
        if (bothCases && Upper(e) != e) p += ";*." + Upper(e);
    }
    return p;
}

std::string Entry(const std::string& name, const std::vector<std::string>& extensions) {
    return name + " (" + Patterns(extensions, false) + ")|" + Patterns(extensions, true);
}

}  // namespace

const std::vector<FileType>& SpectrumFileTypes() {
    static const std::vector<FileType> types = {
        {"VAMAS", {"vms", "vam", "npl"}},
        {"Column text", {"csv", "txt", "xy", "dat", "asc", "prn"}},
        {"Scienta", {"txt"}},
        {"Instrument (Isotop, TRV, Leybold, block binary)", {"dat", "bin", "trv"}},
        {"Two-dimensional matrix", {"dat", "mat"}},
    };
    return types;
}

FileFilter SpectrumFileFilter(const std::string& preferredExtension) {
    std::vector<std::string> all;
    // Extensions shared by several types, such as dat and txt, enter the combined entry once.
    for (const FileType& t : SpectrumFileTypes())
        for (const std::string& e : t.extensions)
            if (std::find(all.begin(), all.end(), e) == all.end()) all.push_back(e);
    std::string preferred = Lower(preferredExtension);
    if (!preferred.empty() && preferred.front() == '.') preferred.erase(0, 1);

    FileFilter f;
    f.wildcard = Entry("All spectra", all);
    // Index 0 is the combined entry, so the types count from 1. The first type holding the
    // extension wins: "dat" gives 2 (Column text), though two later types list it too.
    int index = 1;
    for (const FileType& t : SpectrumFileTypes()) {
        f.wildcard += "|" + Entry(t.name, t.extensions);
        if (f.defaultIndex == 0 &&
            std::find(t.extensions.begin(), t.extensions.end(), preferred) != t.extensions.end())
            f.defaultIndex = index;
        ++index;
    }
    // An extension no reader is known for still gets its own filter.
    if (!preferred.empty() && preferred != "*" && std::find(all.begin(), all.end(), preferred) == all.end()) {
        // After the five types index stands at 6, which is the place of this entry.
        f.wildcard += "|" + Entry("Data files", {preferred});
        f.defaultIndex = index++;
    }
    f.wildcard += "|All files (*)|*";
    return f;
}

FileFilter ExtensionFilter(const std::string& label, const std::string& extension) {
    std::string e = Lower(extension);
    if (!e.empty() && e.front() == '.') e.erase(0, 1);
    FileFilter f;
    // An empty extension or "*" leaves just the all-files entry.
    if (!e.empty() && e != "*") f.wildcard = Entry(label, {e}) + "|";
    f.wildcard += "All files (*)|*";
    return f;
}

}  // namespace kiv
