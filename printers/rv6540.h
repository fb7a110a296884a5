// The format-2 line steps that the fixed-form statements (rv6540m) share:
// the three amounts of an account line, the amount of a total line and the
// choice of a line's top rule. Each takes the values its module holds in
// its own record and tables.
#pragma once

#include "print_family.h"
#include "stmt_records.h"

namespace rv6540 {

// The three amounts between their brackets (difference column: its mark by
// its own sign only); a kind-7 line of 5070 shows its budget only.
void set_kingaku(const pf::State& st, pf::LineWork& w, const DBR_KSKAMOKU& l, int report, int amount_width);

// The amount of a total line: kind 71 in item 1, kind 72 in hundredths in
// item 2 with the two words of the kind-72 total.
void set_goukei_kingaku(const pf::State& st, pf::LineWork& w, const DBR_KSKAMOKU& l, int amount_width,
                        int hasu_width, const char* hasu_a, const char* hasu_b);

// A line of kind up to 70 and the two before it, each by its kind and rule
// code (the fixed form's come from its layout records).
struct RuleLine {
  short kind;
  char rule;
};
// Whether the line takes the rule at its top: its own code 1 or 2, or the
// line before closing with 2 (in 5070 a kind-7 line leaves the rule of the
// kind-6 line before it to the line after it).
bool wants_top_rule(int report, RuleLine line, RuleLine prev, RuleLine prev2);

}  // namespace rv6540
