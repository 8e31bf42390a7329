#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/ByteSource.h"
#include "platform/HttpSource.h"
#include "platform/WebModuleTable.h"

namespace kelvara::platform {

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
    bool List(const std::string& name, const std::function<bool(const std::string&)>& visit) const override;

    // The module's place as configured: relative to the program's folder.
    static std::string DefaultModulePath();

    ~WebModuleSources() override;
    WebModuleSources(const WebModuleSources&) = delete;
    WebModuleSources& operator=(const WebModuleSources&) = delete;

private:
    void Load() const;

    HttpOptions options_;
    std::string modulePath_;
    mutable std::once_flag loaded_;
    mutable const KelvaraWebFunctions* functions_ = nullptr;
    mutable KelvaraWebSources* sources_ = nullptr;
    mutable std::string problem_;  // why there are no sources
};

}  // namespace kelvara::platform
