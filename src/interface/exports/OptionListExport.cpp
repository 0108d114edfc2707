// The export that lists the option names. It cannot fail and runs in no
// frame: it takes no lock and works before initialisation.
#include <array>
#include <cstddef>

#include "QuorvixLog.h"
#include "config/OptionTable.h"

using namespace QuorvixLog;

namespace {

struct OptionList {
  std::array<const char*, optionNames.size()> names{};
  std::array<size_t, optionNames.size()> lengths{};

  OptionList() {
    for (std::size_t i = 0; i < optionNames.size(); ++i) {
      names[i] = optionNames[i].data();
      lengths[i] = optionNames[i].size();
    }
  }
};

// Built on the first call (a function-local static, so concurrent first calls
// wait for one construction) and kept until the library is unloaded.
const OptionList& optionList() {
  static const OptionList list;
  return list;
}

}  // namespace

extern "C" {

// A null out-pointer is skipped rather than written through.
QX_LOG_API int QX_LOG_GetValidOptions(size_t* count, const char* const** names, const size_t** lengths) {
  const OptionList& list = optionList();
  if (count) *count = list.names.size();
  if (names) *names = list.names.data();
  if (lengths) *lengths = list.lengths.data();
  return QX_LOG_RESULT_OK;
}

}  // extern "C"
