// Test control of the JPEG library stand-in: a record of its reads, for tests
// that check what a loader asked the library for (a parameter read alone, or
// the whole image too). Program code never includes this header.
#pragma once

#include <vector>

namespace ijltest {

// From now on the mode of every ijl::read call is recorded; off clears the record.
void recordReads(bool on);
// The modes recorded since the last call, in order; clears the record.
std::vector<int> takeReads();

}  // namespace ijltest
