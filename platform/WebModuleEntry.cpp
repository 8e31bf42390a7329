// The web module's one export. Everything else in it stays hidden, so that its copies of the
// core's classes never stand in for the program's own.
#include <type_traits>

#include "platform/HttpSource.h"
#include "platform/WebModule.h"

extern "C" __attribute__((visibility("default"))) kelvara::platform::RemoteSources* kelvara_make_web_sources_v1(
    const kelvara::platform::HttpOptions* options) {
    static_assert(std::is_same_v<decltype(&kelvara_make_web_sources_v1), kelvara::platform::MakeWebSourcesFunction>);
    try {
        return new kelvara::platform::HttpSources(*options);
    } catch (...) {
        return nullptr;
    }
}
