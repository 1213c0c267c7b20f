#pragma once
// Number texts of the plot (tick labels, status readings).
#include <string>

namespace kiv {

// The program's number formatter (precision, width, integer flag).
std::string PlotNumber(double x, int precision, int width, bool integer);

// Text without blanks at both ends.
std::string Trimmed(const std::string& text);

}  // namespace kiv
