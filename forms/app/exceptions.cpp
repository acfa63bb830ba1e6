// The application object's queue of the exceptions that left event handlers,
// each shown in an error box once the event is over; see application.h.
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <utility>

#include "forms/app/application.h"

namespace forms {

namespace {

std::string MessageOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return "There is not enough memory to finish this action";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "An unknown error occurred";
    }
}

}  // namespace

void TApplication::HandleException(std::exception_ptr error) noexcept {
    try {
        pending_.push_back(std::move(error));
    } catch (const std::bad_alloc&) {
        shortageUnheld_ = true;
    }
}

void TApplication::ShowPendingExceptions() {
    while (shortageUnheld_ || !pending_.empty()) {
        std::exception_ptr error;
        if (shortageUnheld_) {
            shortageUnheld_ = false;
            error = std::make_exception_ptr(std::bad_alloc());
        } else {
            error = pending_.front();
            pending_.erase(pending_.begin());
        }
        // With too little memory for the error box, the message goes to
        // standard error, and the program goes on.
        try {
            ShowError(MessageOf(error));
        } catch (const std::bad_alloc&) {
            std::fprintf(stderr, "%s: There is not enough memory to finish this action.\n", Title.c_str());
        }
    }
}

}  // namespace forms
