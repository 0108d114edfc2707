// The calling thread's last error message.
#pragma once

#include <string>
#include <string_view>

namespace QuorvixLog {

// Replaces the calling thread's last error message.
void setLastErrorMessage(std::string text);

// The calling thread's last error message; an empty view on a thread that
// never failed. The view ends in a NUL and stays valid until the next
// setLastErrorMessage on this thread.
std::string_view lastErrorMessage() noexcept;

}  // namespace QuorvixLog
