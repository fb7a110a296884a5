// Run values of the statement data library. Each program's driver fills
// them during its start-up; they start empty so that a test can set only
// what it needs.
#include "sd_core.h"

char g_title[SD_TITLE_LEN] = "";
int g_kikan = 0;
int g_syskind = 0;
short g_kkijyun = 0;
int g_hoid = 0;
int g_tekiyo_flg = 0;
