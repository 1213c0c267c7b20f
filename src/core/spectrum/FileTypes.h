#pragma once
// The spectrum file types the readers take, by name and file extension, for
// the open dialog's filters. The readers recognise a file by its content;
// the extensions only help a person find the files.
#include <string>
#include <vector>

namespace kiv {

struct FileType {
    std::string name;
    std::vector<std::string> extensions;  // lower case, without the dot
};

const std::vector<FileType>& SpectrumFileTypes();

// Dialog filters as "label|patterns|label|patterns...": "All spectra" with
// every extension, one per file type, then "All files". Patterns are given
// in lower and upper case, since file dialogs compare them as written.
struct FileFilter {
    std::string wildcard;
    int defaultIndex = 0;  // the filter of the preferred extension, else "All spectra"
};
FileFilter SpectrumFileFilter(const std::string& preferredExtension);

// Filter for one extension (the batch files): that extension in either case,
// then "All files".
FileFilter ExtensionFilter(const std::string& label, const std::string& extension);

}  // namespace kiv
