// The text box's font and the screen's pixels per inch.
//
// Simplified Chinese needs a face that draws its simplified glyph forms: the
// system's fallback on a Traditional-Chinese Windows is a Taiwanese face, and
// on a Western one a face without Chinese glyphs. So the faces are asked for
// by name, in kFormFaces' order, whatever the locale; then the form's own
// face, "MS Sans Serif", where it holds Chinese; then the system's GUI face.
#pragma once

#include <windows.h>

#include <span>
#include <string>

namespace fanjian::win32 {

// The faces with simplified glyph forms, in the order they are asked for.
std::span<const wchar_t* const> FormFaces();

// The form's character height, 11 pixels at 96 pixels per inch.
inline constexpr int kFontPixelsAt96 = 11;

// The font for text at `dpi` pixels per inch: -11 pixels at 96, scaled. The
// first face of FormFaces that the system has and that holds every
// character of `text` (the texts the window shows), else the form's own
// face if it holds them, else the system's GUI face at that height. The
// caller owns the font.
HFONT CreateFormFont(UINT dpi, const std::wstring& text);

// The pixels per inch of the monitor that shows `window` (GetDpiForWindow,
// Windows 10 1607 and later), else of the screen.
UINT WindowDpi(HWND window);

// A system metric (SM_CXSMICON...) at `dpi` pixels per inch.
int MetricForDpi(int index, UINT dpi);

}  // namespace fanjian::win32
