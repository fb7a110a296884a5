// The fixed-form balance-sheet module rv6540n: what other modules share of
// it. Its pitch set-up is the family's plain one, which the description-
// column inventory module calls too.
#pragma once

#include "print_family.h"

namespace rv6540n {

// Line pitch and character spacing of a body (no font selection around it).
inline void set_font_pitch(pf::State& st, int pitch) {
  pf::set_font_pitch(st, pitch);
}

}  // namespace rv6540n
