#pragma once
// One readable line per call, shared by the fakes of a test so that their calls show up in the
// order they were made ("key 162 down", "wait 20").
#include <string>
#include <vector>

namespace fakes {

using TEventLog = std::vector<std::string>;

}  // namespace fakes
