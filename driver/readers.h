// Master-record readers that the main program and every child program link:
// the summary units and the companies of the corporation (dbdcm) and the
// system and corporation records of the office shared memory. Each logs
// under the module id of the program that calls it.
#pragma once

#include "master_records.h"

extern DBC_SOKATU* g_ss_list;  // summary units with a nonzero key, in service order
extern int g_ss_cnt;
extern HJ* g_hj_list;  // companies with a nonzero unit key
extern int g_hj_cnt;
extern DAT_CKAISHA g_ckaisha;  // system record (system kind at byte 268)
extern DAT_HOJIN g_hojin;      // corporation record

// Builds g_ss_list on the current (dbdcm) connection.
void get_dcm_soukatu(int hoid, const char* module = "rv4100");
// Builds g_hj_list; each connection name is the company's database name
// followed by the office name's "@source" part.
void get_dcm_hjkanri(int hoid, const char* ofc, const char* module = "rv4100");
// Fills g_ckaisha and g_hojin from the office shared memory.
void get_ofc_shm(const char* ofc, int company_no, const char* module = "rv4100");
// Frees both lists (with the connection names) and clears their counts.
void free_dcm_lists();
