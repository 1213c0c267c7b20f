#pragma once
// What the frame commands need from the registries of component kinds.
#include <string>
#include <vector>

namespace kiv {

class Component1Dim;

// The prototypes of one component class (1 background, 2 peak, 3 multiline,
// 4 tail) in registry order.
std::vector<Component1Dim*> KindPrototypes(int componentClass);

// The X-ray source sets among the multiline kinds: the text after the last
// '|' of the kind tag, and the photon energy of the main line.
struct XSourceEntry {
    std::string name;
    double energy = 0;
};
std::vector<XSourceEntry> XSources();

}  // namespace kiv
