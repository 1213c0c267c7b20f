#pragma once
// Every component (root, background, peak, multiline, tail) of a dataset's
// component list. The spectrum owns the lists and only needs the destructor,
// which is inline so the spectrum module does not link the component module.
namespace kiv {

class ComponentBase {
public:
    virtual ~ComponentBase() = default;
};

}  // namespace kiv
