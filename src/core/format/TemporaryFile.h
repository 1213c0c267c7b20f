#pragma once
// Files are written whole: into a temporary file beside the target, then
// renamed over it. The temporary's name carries the writing process's id,
// so a run killed mid-write leaves a file the next run in that folder can
// tell from one another live process is still writing.
#include <string>

namespace kiv {

// "name.<pid>.tmp" beside path.
std::string TemporaryPath(const std::string& path);

// Removes the temporaries in dir whose process has ended; answers how many.
int RemoveStaleTemporaries(const std::string& dir);

}  // namespace kiv
