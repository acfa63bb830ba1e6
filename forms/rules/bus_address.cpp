// Which D-Bus addresses join a bus that is running; see bus_address.h.
#include "forms/rules/bus_address.h"

namespace forms::access {

namespace {

// An address of a bus that runs already: the transports that connect to a
// socket. The others would start a bus (autolaunch:, unixexec:, launchd:) or
// are a server's to listen on (unix:dir=, unix:tmpdir=, unix:runtime=).
bool ConnectsToRunningBus(const std::string& entry) {
    const std::size_t colon = entry.find(':');
    if (colon == std::string::npos) return false;
    const std::string transport = entry.substr(0, colon);
    if (transport == "tcp" || transport == "nonce-tcp") return true;
    if (transport != "unix") return false;
    // The keys as ",key=value" each; appended rather than concatenated, which
    // GCC 12 at -O3 takes for an overlapping copy (a false -Wrestrict).
    std::string keys(1, ',');
    keys.append(entry, colon + 1);
    return keys.find(",path=") != std::string::npos || keys.find(",abstract=") != std::string::npos;
}

}  // namespace

std::string JoinableAddresses(const std::string& addresses) {
    std::string joinable;
    std::size_t begin = 0;
    while (begin <= addresses.size()) {
        std::size_t end = addresses.find(';', begin);
        if (end == std::string::npos) end = addresses.size();
        const std::string entry = addresses.substr(begin, end - begin);
        if (ConnectsToRunningBus(entry)) joinable += (joinable.empty() ? "" : ";") + entry;
        begin = end + 1;
    }
    return joinable;
}

}  // namespace forms::access
