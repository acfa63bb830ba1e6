// Internal to the accessibility module: whether the accessibility bus answers,
// asked without ever waiting on it. The bridge joins a bus with calls that wait
// without a time limit, so a bus that accepts the connection and never answers
// (or a session bus whose accessibility service hangs) would stop the window;
// the bridge is started only once this probe has had its answers.
#pragma once

#include <dbus/dbus.h>

#include <chrono>
#include <string>

namespace forms::access::bus {

class Probe {
public:
    /// Starts with the bus that AT_SPI_BUS_ADDRESS names, or else asks the
    /// session bus for it (org.a11y.Bus).
    Probe();
    ~Probe();
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    /// Takes what has arrived, never waiting; false once the probe is over.
    bool Step();
    /// The probe is over for want of an answer within limit.
    void GiveUp(std::chrono::seconds limit);
    /// The descriptor whose input moves the probe on; -1 when none.
    int Descriptor() const;
    /// Once over: the address of the bus that answered, or why there is none.
    const std::string& Address() const { return address_; }
    const std::string& Failure() const { return failure_; }

private:
    enum class Stage { SessionHello, AskAddress, BusHello, Done };

    void Open(const std::string& address, Stage stage, const std::string& what);
    void Ask(DBusMessage* message, const std::string& what);
    void Answered(DBusMessage* reply);
    void Fail(const std::string& why);
    void Close();

    Stage stage_ = Stage::Done;
    std::string what_;  // who is waited for, as the failure names it
    DBusConnection* connection_ = nullptr;
    DBusPendingCall* pending_ = nullptr;
    std::string opened_;  // the address of the connection
    std::string address_;
    std::string failure_;
};

}  // namespace forms::access::bus
