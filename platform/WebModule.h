#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/ByteSource.h"
#include "platform/HttpSource.h"

namespace kelvara::platform {

// The one function the web module exports: makes its HttpSources (initialising libcurl) and
// returns it, or null where it could not. The number in the name changes whenever HttpOptions
// or the sources' interface do, so a stale module is refused instead of misread.
extern "C" {
using MakeWebSourcesFunction = RemoteSources* (*)(const HttpOptions* options);
}
inline constexpr const char* kMakeWebSourcesSymbol = "kelvara_make_web_sources_v1";

// Web addresses through the web module, which alone links libcurl. The module is loaded when
// the first web address is opened, from whichever thread that happens in, and only once: a
// run over local files never maps libcurl and its TLS stack, nor pays for initialising them.
// A module that cannot be loaded makes every web address fail to open with the reason.
class WebModuleSources final : public RemoteSources {
public:
    // `modulePath` is taken from the folder of the running program where it is relative, so
    // the same rule finds the module in the build tree, an install prefix and a package.
    explicit WebModuleSources(HttpOptions options, std::string modulePath = DefaultModulePath());

    bool Handles(const std::string& name) const override;
    std::unique_ptr<ByteSource> Open(const std::string& name, FileException& error) const override;

    // The module's place as configured: relative to the program's folder.
    static std::string DefaultModulePath();

private:
    void Load() const;

    HttpOptions options_;
    std::string modulePath_;
    mutable std::once_flag loaded_;
    mutable std::unique_ptr<RemoteSources> sources_;
    mutable std::string problem_;  // why there are no sources
};

}  // namespace kelvara::platform
