// Hierarchical names and the name-based tree operations.
#include <fmt/format.h>

#include "common/Exceptions.h"
#include "common/Lasting.h"
#include "tree/LoggerNode.h"
#include "tree/NameLimits.h"

namespace QuorvixLog {
namespace {

constexpr char hierarchySeparator = '/';

// Both spellings of the root split into no components at all, so callers test for them before they
// use the component list.
bool namesRoot(std::string_view name) { return name.empty() || name == "/"; }

[[noreturn]] void throwConsecutiveSeparators(std::string_view name) {
  throw InvalidNameException(fmt::format("The logger name \"{}\" contains consecutive hierarchy separators", name));
}

}  // namespace

// One leading separator is optional: "/a/b" and "a/b" both give {"a", "b"}. Consecutive separators
// leave an empty component, "a//b" giving {"a", "", "b"}, which callers detect and refuse; a
// single trailing one adds nothing.
std::vector<std::string> splitLoggerName(std::string_view name) {
  std::vector<std::string> components;
  if (!name.empty() && name.front() == hierarchySeparator) name.remove_prefix(1);
  while (!name.empty()) {
    const auto end = name.find(hierarchySeparator);
    components.emplace_back(name.substr(0, end));
    if (end == std::string_view::npos) break;
    name.remove_prefix(end + 1);
  }
  return components;
}

LoggerNode::Ptr getRootLogger() {
  // Made on first use, and directly rather than through makeChild, so announced_ stays false and
  // the root raises neither notification.
  static Lasting<const LoggerNode::Ptr> root(new LoggerNode(nullptr, std::string_view()));
  return *root;
}

LoggerNode::Ptr findLogger(std::string_view name) {
  LoggerNode::Ptr node = getRootLogger();
  if (namesRoot(name)) return node;
  checkNameLimits(name);
  // Each step locks just the node it searches, and the shared reference in node keeps that one
  // alive meanwhile. An absent component ends the walk before later ones are checked.
  for (const std::string& component : splitLoggerName(name)) {
    if (component.empty()) throwConsecutiveSeparators(name);
    node = node->getSubLogger(component);
    if (!node) return nullptr;
  }
  return node;
}

LoggerNode::Ptr createLogger(std::string_view name) {
  if (namesRoot(name)) throw NameCollisionException("Cannot create duplicate root logger");
  checkNameLimits(name);
  const std::vector<std::string> components = splitLoggerName(name);
  LoggerNode::Ptr node = getRootLogger();
  for (std::size_t i = 0; i + 1 < components.size(); ++i) {
    if (components[i].empty()) throwConsecutiveSeparators(name);
    // Missing ancestors are made on the way. Replacing node is fine because the child holds its
    // parent; if a later step throws, new ancestors nobody else holds vanish again.
    node = node->getOrCreateSubLogger(components[i]);
  }
  if (components.back().empty()) {
    throw InvalidNameException(fmt::format("The logger name \"{}\" ends with a hierarchy separator", name));
  }
  return node->createSubLogger(components.back());
}

LoggerNode::Ptr getOrCreateLogger(std::string_view name) {
  LoggerNode::Ptr node = getRootLogger();
  if (namesRoot(name)) return node;
  checkNameLimits(name);
  for (const std::string& component : splitLoggerName(name)) {
    if (component.empty()) throwConsecutiveSeparators(name);
    node = node->getOrCreateSubLogger(component);
  }
  return node;
}

}  // namespace QuorvixLog
