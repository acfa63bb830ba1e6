// D-Bus address lists, read without connecting: which entries join a bus that
// runs already, never one that would start a bus of its own.
#pragma once

#include <string>

namespace forms::access {

/// Of a D-Bus address list, the addresses that join a running bus (in order,
/// separated by ";"); none of those that would start one (autolaunch:).
std::string JoinableAddresses(const std::string& addresses);

}  // namespace forms::access
