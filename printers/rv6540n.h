// The fixed-form balance-sheet module rv6540n: what other modules share of
// it. Its pitch set-up is the family's plain one (no font selection around
// it), which the description-column inventory module calls too.
#pragma once

#include "print_family.h"

namespace rv6540n {

// Line pitch and character spacing of a body: PrtSetPitch, PrtSetFontSpace
// (3, 0, 0, (pitch - 120) / 2 + 12), PrtSetFontScale(3, 100, 100),
// PrtMakeFont(1).
inline void set_font_pitch(pf::State& /*st*/, int pitch) {
  pf::font_pitch_calls(pitch);
}

}  // namespace rv6540n
