// What the semihosting calls tell the user about a program's use of them, for the command line
// to word: each is a call that did what the program asked for no good reason to see.
#pragma once
#include <functional>
#include <string_view>

namespace velmor {

enum class SemihostingNotice {
  HostFilesOff,     // an open of a host file with no root to open it under (`name`: the file)
  OutsideRoot,      // an open of a name that leaves the root
  ReadCharPastEnd,  // SYS_READC after the end of the input: it has no way to say so (-1)
};

using SemihostingNotify = std::function<void(SemihostingNotice notice, std::string_view name)>;

}  // namespace velmor
