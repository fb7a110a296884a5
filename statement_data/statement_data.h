// The statement data library: everything a program or a printer module of
// the system includes from it.
#pragma once

#include "sd_core.h"
#include "sd_lists.h"
#include "sd_uchi.h"
