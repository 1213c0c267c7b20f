#pragma once
// The fixed facts of a component kind, and the members every kind derives
// from them: a kind class states its facts once in a table entry
//   static constexpr KindInfo Info{.Class = "GaussPeak", .Tag = "|Gauss", .Number = 1};
// and derives from Kind<GaussPeak, Peak> for the name, number, ClassName and Clone.
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <memory>

#include "components/ComponentBase.h"
#include "components/kinds/backgrounds/TermsDialogs.h"

namespace kiv {

struct KindInfo {
    const char* Class = "";   // the class record's name (files, creation by name)
    const char* Tag = "";     // replaces any tag after the family name: "Peak|Gauss"
    std::uint8_t Number = 0;  // the kind number of the old files
};

template <class Derived, class Base>
class Kind : public Base {
public:
    Kind() {
        this->KindName = this->KindName.substr(0, this->KindName.find('|')) + Derived::Info.Tag;
        this->KindNumber = Derived::Info.Number;
    }
    const char* ClassName() const override { return Derived::Info.Class; }
    std::unique_ptr<ComponentBase> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

// A background's terms: one check box per label. Locked boxes cannot be
// changed: their terms always exist and count whether set or not. Default is
// what a new component and a fresh dialog start with.
struct BackgroundKindInfo {
    const char* Class = "";
    const char* Tag = "";
    std::uint8_t Number = 0;
    std::initializer_list<const char*> Labels;
    std::uint32_t Locked = 0;
    std::uint32_t Default = 0;
};

template <class Derived, class Base>
class BackgroundKind : public Kind<Derived, Base> {
public:
    BackgroundKind() {
        this->Terms = Derived::Info.Default;
        this->Option = 0;
    }
    int CountTerms() const override {
        const std::uint32_t all = (1u << Derived::Info.Labels.size()) - 1u;
        return std::popcount((this->Terms | Derived::Info.Locked) & all);
    }
    std::unique_ptr<TermsDialogSpec> CreateTermsDialog() override {
        return termsdlg::Make(this->KindName, Derived::Info.Labels, Derived::Info.Locked);
    }
    void InitTermsDialog() override {
        this->Terms = Derived::Info.Default;
        this->Option = 0;
        termsdlg::SetBoxes(this->TermsDialog.get(), this->Terms);
    }
    void ReadTermsDialog() override { this->Terms = termsdlg::ReadBoxes(this->TermsDialog.get()); }
};

}  // namespace kiv
