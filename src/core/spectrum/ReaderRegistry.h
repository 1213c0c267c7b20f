#pragma once
// The ordered list of spectrum readers tried on a file. Each entry makes a
// fresh reader object, so the object that accepts a file becomes that
// document's spectrum and later recognitions start from fresh objects.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "spectrum/SpectrumBase.h"

namespace kiv {

class Ui;

struct ReaderEntry {
    std::string Name;
    std::function<std::unique_ptr<SpectrumBase>()> Make;
};

class ReaderRegistry {
public:
    // The registry with the standard readers, filled on first use:
    // Isotop, VAMAS, Scienta V6.0, TRV-11, TRV-13, TRV-21, second Isotop,
    // block binary, Leybold, SPECS xy, VAMAS text export, Scienta SES text
    // (first region 1-D, then first region 2-D), column text,
    // two-dimensional matrix.
    static ReaderRegistry& Instance();

    const std::vector<ReaderEntry>& Entries() const { return entries_; }
    void Add(ReaderEntry entry) { entries_.push_back(std::move(entry)); }

    struct Recognition {
        std::unique_ptr<SpectrumBase> Reader;  // the accepting reader, sizes set by its probe
        ViewKind View = ViewKind::OneDim;      // the template index that accepted
        std::string ReaderName;
        // When no reader accepts: the first reader that knew the format but
        // could not read the file, and why (both empty when none knew it).
        std::string ClaimedBy, Claim;
    };
    // Tries every reader in order, for each view kind in order; the first
    // that accepts wins. Reader is null when none does.
    Recognition Recognise(const std::string& path, Ui* ui = nullptr) const;
    // The names of the formats, in order, for "not a spectrum of any known format".
    std::string FormatList() const;

private:
    std::vector<ReaderEntry> entries_;
};

// Messages some probes show (the Scienta version check) go here during
// recognition; null outside it.
Ui* RecognitionUi();

}  // namespace kiv
