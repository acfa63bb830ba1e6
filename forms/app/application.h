// The application object: start-up, the event loop, and the one place where an
// error that leaves an event handler is shown to the user, in an error box.
#pragma once

#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "forms/controls/form.h"

namespace forms {

/// A window icon in one size: width × height pixels of four bytes (red, green,
/// blue, alpha), top row first.
struct TIcon {
    int Width;
    int Height;
    const unsigned char* Rgba;
};

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;
    const char* ClassName() const override { return "TApplication"; }

    /// Names the program's windows and is the caption of every error box.
    std::string Title;
    /// The program's icon in several sizes, shown on all its windows. Set before
    /// the first form is shown.
    std::vector<TIcon> Icons;

    /// Runs when the regional settings are read: at Initialize and whenever the
    /// desktop announces a change. The program reads what it needs of them here.
    TNotifyEvent OnRegionalSettingsChanged;

    /// Prepares the toolkit and reads the regional settings.
    void Initialize();

    /// Creates a form from its description; the first becomes the main form. Its
    /// OnCreate runs before it is first shown. A faulty description ends start-up
    /// with one message naming the line and component path (exit code 1), as
    /// does memory that runs short.
    template <class T>
    void CreateForm(T*& reference) {
        std::unique_ptr<T> form;
        try {
            form = std::make_unique<T>(this);
        } catch (const std::bad_alloc&) {
            CannotStartForMemory();
        }
        reference = form.get();
        AddForm(std::move(form));
    }

    /// Shows the main form and handles events until it closes.
    void Run();
    TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }

    /// Takes an exception that left an event handler; it is shown once the
    /// current event has been dispatched. Never throws: with no memory to hold
    /// it, a shortage of memory is shown instead.
    void HandleException(std::exception_ptr error) noexcept;
    /// The error box: caption Title, the message by the full-stop rule, a stop
    /// icon and one OK button; modal.
    void ShowException(const std::exception& error);

    /// What a regional-settings announcement calls: runs OnRegionalSettingsChanged.
    void RegionalSettingsChanged();

private:
    /// Connects to the display; without one, says so in one line and exits 1.
    void OpenDisplay();
    void AddForm(std::unique_ptr<TForm> form);
    void ShowPendingExceptions();
    void ShowError(const std::string& message);
    /// Says in one line that the program cannot start for want of memory; exits 1.
    [[noreturn]] void CannotStartForMemory() const;

    std::vector<std::unique_ptr<TForm>> forms_;
    std::vector<std::exception_ptr> pending_;
    bool shortageUnheld_ = false;  // an exception that pending_ had no memory for
};

/// The program's one application object.
extern TApplication* Application;

/// Called from the program's .preinit_array, before any library starts: the
/// toolkit's libraries allocate as they start, and one that finds no memory
/// ends the program (std::terminate) before main. Until start-up is over (the
/// first frame on the screen, the accessibility module loaded), an end of that
/// kind where memory is indeed short is said as a start that failed for want of
/// memory, naming the program by this title (or by Title, once main has set it).
void GuardLibraryStart(const char* title) noexcept;

}  // namespace forms
