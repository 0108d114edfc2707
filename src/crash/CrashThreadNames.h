// The thread names set through the library, in a form that a crash handler
// can read: a fixed table that a signal handler reads without a lock (the
// metadata store keeps the names too, behind its lock). Names are cut to
// the table's width; when every entry is taken a new name is not kept here
// and a crash record shows the name the system holds instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/FixedText.h"

namespace QuorvixLog::Crash {

constexpr std::size_t threadNameEntries = 64;
constexpr std::size_t threadNameWidth = 63;

void rememberThreadName(std::uint64_t threadId, std::string_view name) noexcept;
void forgetThreadName(std::uint64_t threadId) noexcept;
// Appends the thread's name and returns true when the table holds one.
// Async-signal-safe; an entry being rewritten at that moment reads as absent.
bool appendThreadName(std::uint64_t threadId, FixedText& out) noexcept;

}  // namespace QuorvixLog::Crash
