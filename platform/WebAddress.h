#pragma once

#include <string>
#include <string_view>

namespace kelvara::platform {

// Whether `name` is an http:// or https:// address (the scheme in any letter case), rather
// than a local path.
bool IsWebAddress(std::string_view name);

// `address` with any user name and password replaced by "***", for everything that is shown:
// "https://user:secret@host/a.avi" gives "https://***@host/a.avi". Anything else is returned
// unchanged.
std::string MaskCredentials(std::string_view address);

}  // namespace kelvara::platform
