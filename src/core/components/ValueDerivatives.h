#pragma once
// Derivatives of a component's values in its own parameters, channel by
// channel, as the kinds that have analytic ones give them to the fit.
#include <cstddef>
#include <vector>

namespace kiv {

struct ValueDerivatives {
    int First = 0, Last = -1;  // channels covered; the derivatives are 0 elsewhere
    // Columns[i][c - First]: d value(c) / d parameter i (effective value).
    std::vector<std::vector<double>> Columns;

    // Zero columns for `parameters` parameters over channels first..last; the
    // columns keep their storage from one call to the next.
    void Prepare(int parameters, int first, int last) {
        First = first;
        Last = last;
        const std::size_t size = last >= first ? static_cast<std::size_t>(last - first + 1) : 0;
        Columns.resize(static_cast<std::size_t>(parameters));
        for (auto& column : Columns) column.assign(size, 0.0);
    }
};

}  // namespace kiv
