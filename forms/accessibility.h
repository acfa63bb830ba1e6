// Internal to the class library: its application, forms and controls on the
// Linux accessibility bus (ATK through the AT-SPI bridge), so that screen readers
// find every control by a spoken name. Without a session or accessibility bus it
// does nothing and costs nothing. Declares no toolkit or ATK type.
#pragma once

#include <functional>
#include <string>

#include "forms/application.h"
#include "forms/controls.h"

namespace forms::access {

/// Joins the bus when the session has one; never starts a bus of its own.
void Start(TApplication& application);
/// Waits for the next toolkit event; with the bridge running, GLib's sources
/// (which the bridge needs) are watched by the toolkit too and dispatched.
void WaitForEvents();

// What the controls tell the bus; each does nothing while the bridge is off.
void FocusChanged(TControl& control);
void SelectionChanged(TListBox& list);
void FieldChanged(TMaskEdit& field);
/// Text replaced in a memo: at byte position, inserted bytes of its new text,
/// the deleted bytes' text.
void MemoChanged(TMemo& memo, int position, int inserted, const std::string& deleted);
/// The error box: up with its caption and text, and how OK closes it; then gone.
void AlertShown(const std::string& caption, const std::string& text, std::function<void()> close);
void AlertClosed();

}  // namespace forms::access
