#pragma once

#include <string>
#include <string_view>

namespace kelvara::platform {

// Whether `name` is an http://, https:// or s3:// address (the scheme in any letter case),
// rather than a local path.
bool IsWebAddress(std::string_view name);

// Whether `name` is an s3://BUCKET/KEY address (the scheme in any letter case).
bool IsS3Address(std::string_view name);

// The host of a web address, without user information and port; empty when there is none
// ("http:///a.avi", "http://user@:80/a.avi").
std::string_view HostOf(std::string_view address);

// `address` as it may be shown: everything from "://" through the last '@' replaced by "***",
// so that a user name and password never show however they are written ("https://user:se/cret@
// host/a.avi" gives "https://***@host/a.avi"), and the values of the query's and fragment's
// signature and token parameters (X-Amz-Signature, X-Amz-Credential, X-Amz-Security-Token,
// Signature, sig, token, access_token, key, in any letter case) replaced by "***", their names
// kept. A name that is not a web address is returned unchanged.
std::string MaskCredentials(std::string_view address);

}  // namespace kelvara::platform
