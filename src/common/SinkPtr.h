// A shared reference to one output of the tree: every kind of output is an
// spdlog sink.
#pragma once

#include <memory>

namespace spdlog::sinks {
class sink;
}  // namespace spdlog::sinks

namespace QuorvixLog {

using SinkPtr = std::shared_ptr<spdlog::sinks::sink>;

}  // namespace QuorvixLog
