// The popups' one listener; see popup_listener.h.
#include "forms/controls/popup_listener.h"

namespace forms {

namespace {

// Where nobody listens.
class TDeaf final : public TPopupListener {
public:
    void AlertShown(const std::string&, const std::string&, const access::TAlertPlace&,
                    std::function<void()>) override {}
    void AlertClosed() override {}
    void MenuShown(const std::vector<access::TMenuEntry>&, std::function<void(int)>) override {}
    void MenuItemDrawn(int, const TRect&, const TRect&, bool) override {}
    void MenuClosed() override {}
    void NoteShown(const std::string&, const TRect&) override {}
    void NoteClosed() override {}
};

TDeaf deaf;
// Never null, so Popups() can dereference it without a check.
TPopupListener* listening = &deaf;

}  // namespace

// Null brings back the deaf listener. The listener is not owned: it has to stay alive until
// another one, or null, is set in its place.
void SetPopupListener(TPopupListener* listener) { listening = listener != nullptr ? listener : &deaf; }

TPopupListener& Popups() { return *listening; }

}  // namespace forms
