#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kelvara::inspection {

// Hands each file to inspect to `visit`, in order: the FILEs as given, except that with
// `recursive` a FILE that is a folder gives every file below it whose name ends in ".avi" in
// any letter case, sorted by name, folder by folder. Symbolic links to folders below a FILE
// are not followed, so no cycle can arise; memory grows with the depth, not the file count.
// With `recursive` an s3://BUCKET/PREFIX address gives every object below it whose key ends in
// ".avi", listed page by page (a single key gives itself). A folder that cannot be read goes to
// `unreadable` with the system's error number; a listing that fails, with the error number 0 and
// the reason. Either returning false ends the walk, and then WalkFiles returns false.
bool WalkFiles(const std::vector<const char*>& files, bool recursive,
               const std::function<bool(const std::string& path)>& visit,
               const std::function<bool(const std::string& path, int systemError, const std::string& reason)>& unreadable);

// Whether a name ends in ".avi", in any letter case.
bool HasAviExtension(const std::string& name);

}  // namespace kelvara::inspection
