#pragma once

#include <string>
#include <string_view>

namespace kelvara::platform {

// Whether `name` is an http:// or https:// address (the scheme in any letter case), rather
// than a local path.
bool IsWebAddress(std::string_view name);

// The host of a web address, without user information and port; empty when there is none
// ("http:///a.avi", "http://user@:80/a.avi").
std::string_view HostOf(std::string_view address);

// `address` with any user name and password replaced by "***", for everything that is shown:
// "https://user:secret@host/a.avi" gives "https://***@host/a.avi". Anything else is returned
// unchanged.
std::string MaskCredentials(std::string_view address);

}  // namespace kelvara::platform
