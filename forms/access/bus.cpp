// Whether the accessibility bus answers, asked step by step from the toolkit's
// loop; see bus.h. Each bus is asked for its Hello (authentication comes first),
// which a bus that runs answers at once.
#include "forms/access/bus.h"

#include <cstdlib>

#include "forms/rules/bus_address.h"

namespace forms::access::bus {

// Three questions at most, one at a time: Hello to the session bus, GetAddress, then Hello to the
// accessibility bus. An address in AT_SPI_BUS_ADDRESS skips the first two; an empty variable
// counts as unset.
Probe::Probe() {
    const char* named = std::getenv("AT_SPI_BUS_ADDRESS");
    if (named != nullptr && *named != '\0') {
        Open(named, Stage::BusHello, "the accessibility bus");
        return;
    }
    const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string joinable = JoinableAddresses(session != nullptr ? session : "");
    if (joinable.empty()) {
        Fail("no session bus to ask for the accessibility bus");
        return;
    }
    Open(joinable, Stage::SessionHello, "the session bus");
}

Probe::~Probe() { Close(); }

void Probe::Open(const std::string& address, Stage stage, const std::string& what) {
    // When GetAddress has been answered the session bus is still connected, so it is dropped here
    // before connection_ is overwritten.
    Close();
    DBusError error;
    dbus_error_init(&error);
    // A socket's connection is made at once; authentication and every answer
    // come through Step.
    connection_ = dbus_connection_open_private(address.c_str(), &error);
    if (connection_ == nullptr) {
        Fail(what + " cannot be joined: " + (error.message != nullptr ? error.message : "no reason given"));
        dbus_error_free(&error);
        return;
    }
    dbus_connection_set_exit_on_disconnect(connection_, FALSE);
    opened_ = address;
    // Set before Ask, whose failure sets Done; set afterwards, the stage would hide that failure.
    stage_ = stage;
    Ask(dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello"), what);
}

void Probe::Ask(DBusMessage* message, const std::string& what) {
    what_ = what;
    // No time limit in libdbus: the caller sets one and reports it through GiveUp. The send can
    // succeed and still leave pending_ null when the connection is already closed, hence the last
    // test.
    const bool sent = message != nullptr && dbus_connection_send_with_reply(connection_, message, &pending_,
                                                                            DBUS_TIMEOUT_INFINITE) &&
                      pending_ != nullptr;
    if (message != nullptr) dbus_message_unref(message);
    if (!sent) Fail("out of memory asking " + what);
}

bool Probe::Step() {
    if (stage_ == Stage::Done) return false;
    // A few rounds of reading and writing without waiting: each may take one
    // step of the authentication or one message.
    for (int round = 0; round < 16 && pending_ != nullptr && !dbus_pending_call_get_completed(pending_); ++round) {
        if (!dbus_connection_read_write_dispatch(connection_, 0)) {
            Fail(what_ + " closed the connection");
            return false;
        }
    }
    if (pending_ != nullptr && dbus_pending_call_get_completed(pending_)) {
        DBusMessage* reply = dbus_pending_call_steal_reply(pending_);
        dbus_pending_call_unref(pending_);
        // Cleared before Answered, which may store the next question's call here through Ask, or
        // reach Close, which would release the old call a second time.
        pending_ = nullptr;
        Answered(reply);
        // Released only now because the address read in Answered points into the reply's own
        // memory.
        if (reply != nullptr) dbus_message_unref(reply);
    }
    return stage_ != Stage::Done;
}

void Probe::GiveUp(std::chrono::seconds limit) {
    // Does nothing once the probe is over, so a result already reached is kept.
    if (stage_ != Stage::Done) Fail(what_ + " did not answer within " + std::to_string(limit.count()) + " s");
}

void Probe::Answered(DBusMessage* reply) {
    if (reply == nullptr) {
        Fail(what_ + " gave no answer");
        return;
    }
    DBusError error;
    dbus_error_init(&error);
    // True only for an error reply, for instance when the session bus knows no org.a11y.Bus
    // service.
    if (dbus_set_error_from_message(&error, reply)) {
        Fail(what_ + ": " + (error.message != nullptr ? error.message : error.name));
        dbus_error_free(&error);
        return;
    }
    // stage_ still names the question that this reply answers.
    switch (stage_) {
        case Stage::SessionHello:
            stage_ = Stage::AskAddress;
            Ask(dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"),
                "org.a11y.Bus on the session bus");
            return;
        case Stage::AskAddress: {
            const char* address = nullptr;
            if (!dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &address, DBUS_TYPE_INVALID)) {
                Fail(what_ + " gave no address");
                return;
            }
            const std::string joinable = JoinableAddresses(address);
            if (joinable.empty()) {
                Fail(what_ + " named no bus that runs");
                return;
            }
            Open(joinable, Stage::BusHello, "the accessibility bus");
            return;
        }
        case Stage::BusHello:
            // Published only after the Hello was answered, so a non-empty address means a bus that
            // responds. Close leaves opened_ alone.
            address_ = opened_;
            Close();
            stage_ = Stage::Done;
            return;
        case Stage::Done:
            return;
    }
}

void Probe::Fail(const std::string& why) {
    Close();
    // An empty address is how JoinBus recognises failure.
    address_.clear();
    failure_ = why;
    stage_ = Stage::Done;
}

void Probe::Close() {
    if (pending_ != nullptr) {
        // Cancelled before its connection goes. Nulling both pointers lets Open, Fail and the
        // destructor call Close in any state.
        dbus_pending_call_cancel(pending_);
        dbus_pending_call_unref(pending_);
        pending_ = nullptr;
    }
    if (connection_ != nullptr) {
        // libdbus requires a private connection to be closed before its last reference is dropped.
        dbus_connection_close(connection_);
        dbus_connection_unref(connection_);
        connection_ = nullptr;
    }
}

int Probe::Descriptor() const {
    int descriptor = -1;
    // Ask again after each Step: moving from the session bus to the accessibility bus changes the
    // descriptor.
    if (connection_ == nullptr || !dbus_connection_get_socket(connection_, &descriptor)) return -1;
    return descriptor;
}

}  // namespace forms::access::bus
