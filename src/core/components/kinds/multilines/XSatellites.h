#pragma once
// The line structure of an excitation source: line k has the parameters
// 3k (energy; the photon energy for line 0, the offset in eV for the others),
// 3k + 1 (area relative to the main line) and 3k + 2 (the source line's
// width in eV, for reference). A linked peak appears once per line as a
// replica of its own shape: shifted by the offset, scaled by the relative
// area, with its own widths (which already hold the main line's width).
// Line positions and areas: Klauber, Surf. Interface Anal. 20 (1993) 703.
#include <string>
#include <vector>

#include "components/kinds/multilines/LineTables.h"
#include "components/kinds/multilines/MultiLine.h"

namespace kiv {

class XSatellites : public MultiLine {
public:
    // Created by class name: one line of three default records.
    XSatellites();
    // A set named setName (appended after "/") with lineCount lines of default records.
    XSatellites(const std::string& setName, int lineCount);
    XSatellites(const XSatellites&) = default;
    const char* ClassName() const override { return "XSatellites"; }
    std::unique_ptr<ComponentBase> Clone() const override { return std::make_unique<XSatellites>(*this); }

    LineShape GetLine(int k) const override;
    float GetValue(int channel) override;

    // The three parameters of line k.
    void SetLine(int k, const std::string& name, double energy, double intensity, double width);
    // Inserts (change 1) a line named name at position, with the values of
    // the old line there, or deletes (change -1) the line at position.
    // Positions outside 0..LineCount-1 change nothing; answers whether it acted.
    bool ChangeLineCount(int change, int position, const std::string& name = {});
    // The line's name: the energy parameter's name up to its last '.'.
    std::string LineName(int k) const;
    // The set's name: the part of KindName after the '/'.
    std::string SetName() const;
    // Photon energy of the main line.
    double PhotonEnergy() const { return Count() > 0 ? ParameterValue(0) : 0.0; }

    // The sticks of the set's own window: line positions around ReferenceChannel.
    std::vector<Stick> Sticks() const;

protected:
    void FillFromTable(const lines::SourceSet& set);
};

// Aluminium and magnesium K-alpha: six lines, pruned by the terms.
class XKAlphaSet : public XSatellites {
public:
    explicit XKAlphaSet(const lines::SourceSet& set);
    XKAlphaSet(const XKAlphaSet&) = default;
    bool EstimateFromMarkers() override;
    std::unique_ptr<TermsDialogSpec> CreateTermsDialog() override;
    void InitTermsDialog() override;
    void ReadTermsDialog() override;

private:
    const lines::SourceSet* table_;
};

class XAlKAlpha : public XKAlphaSet {
public:
    XAlKAlpha();
    XAlKAlpha(const XAlKAlpha&) = default;
    const char* ClassName() const override { return "XAlKAlpha"; }
    std::unique_ptr<ComponentBase> Clone() const override { return std::make_unique<XAlKAlpha>(*this); }
};

class XMgKAlpha : public XKAlphaSet {
public:
    XMgKAlpha();
    XMgKAlpha(const XMgKAlpha&) = default;
    const char* ClassName() const override { return "XMgKAlpha"; }
    std::unique_ptr<ComponentBase> Clone() const override { return std::make_unique<XMgKAlpha>(*this); }
};

// Helium I: three lines, none pruned.
class XHeI : public XSatellites {
public:
    XHeI();
    XHeI(const XHeI&) = default;
    const char* ClassName() const override { return "XHeI"; }
    std::unique_ptr<ComponentBase> Clone() const override { return std::make_unique<XHeI>(*this); }
    bool EstimateFromMarkers() override;
    std::unique_ptr<TermsDialogSpec> CreateTermsDialog() override;
    void InitTermsDialog() override;
    void ReadTermsDialog() override;
};

}  // namespace kiv
