// NOVIKWIN, the window library: message boxes. There is no window system;
// every box is logged (module "novik", the box's call as function,
// "caption: text" as label, the answer as code) and answered, in this
// order, from NOVIK_ANSWERS (space-separated answers, used in turn), from
// [answers] sequence/default of the configuration, from the terminal when
// stdin is one, else with the answer that goes on (OK / the first button).
// A sequence is used from its first answer in every process; a box with a
// single button takes none of it. An answer is a button number or one of
// ok, cancel, yes, no; one that names no button of the box goes on.
#pragma once

// Style bits of WinMsgBox.
constexpr unsigned WIN_MB_OK = 0x0;
constexpr unsigned WIN_MB_OKCANCEL = 0x1;
constexpr unsigned WIN_MB_YESNOCANCEL = 0x3;
constexpr unsigned WIN_MB_YESNO = 0x4;
constexpr unsigned WIN_MB_ICONSTOP = 0x10;
constexpr unsigned WIN_MB_ICONQUESTION = 0x20;
constexpr unsigned WIN_MB_ICONEXCLAMATION = 0x30;
constexpr unsigned WIN_MB_ICONINFORMATION = 0x40;
constexpr unsigned WIN_MB_DEFBUTTON2 = 0x100;

// Buttons returned.
constexpr int WIN_IDOK = 1;
constexpr int WIN_IDCANCEL = 2;
constexpr int WIN_IDYES = 6;
constexpr int WIN_IDNO = 7;

// Shows a box (texts CP932) and returns the button pressed: for style 0x131
// 1 (OK) or 2 (Cancel); for OK-only styles always 1.
int WinMsgBox(void* owner, const char* text, const char* caption, unsigned style);

namespace novik::win {
// The box of any library: function names the call in the log line.
int box(const char* function, const char* caption, const char* text, unsigned style);
// Forgets answers already used (tests).
void reset();
}  // namespace novik::win
