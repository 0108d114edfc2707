// The order of a file's lanes merged: by key, and between equal keys by lane
// number, each lane's records in its own order; only records whose key is
// below bound. A lane whose next record is first gives its run up to the
// next key of any other lane at once, so that a file one thread writes costs
// one comparison per record.
#pragma once

#include <cstddef>

#include "files/FileLane.h"

namespace QuorvixLog::Files {

template <typename Emit>
void mergeInKeyOrder(LaneRecords* lanes, std::size_t count, LaneKey bound, Emit&& emit) {
  for (;;) {
    std::size_t first = count;
    std::size_t second = count;
    for (std::size_t lane = 0; lane < count; ++lane) {
      if (lanes[lane].empty()) continue;
      if (first == count || lanes[lane].key() < lanes[first].key()) {
        second = first;
        first = lane;
      } else if (second == count || lanes[lane].key() < lanes[second].key()) {
        second = lane;
      }
    }
    if (first == count || lanes[first].key() >= bound) return;
    LaneRecords& run = lanes[first];
    const LaneKey until = second == count ? bound : (lanes[second].key() < bound ? lanes[second].key() : bound);
    // Equal keys go to the lower lane number first.
    const bool takesEqual = second == count || first < second;
    do {
      emit(run.lines());
      run.next();
    } while (!run.empty() && (run.key() < until || (takesEqual && run.key() == until && until < bound)));
  }
}

}  // namespace QuorvixLog::Files
