// The inventory of property with two description columns, printed by the
// child program rv4100s on a 169-column landscape page.
#pragma once

#include "prt_param.h"

// Prints the whole inventory into the child's print job; always 0.
int rv6840_main(PRT_PARAM* pp, PRT_CHOHYO* pc, char* from_date, char* to_date);
