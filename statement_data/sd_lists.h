// Note, account and company lists of the statement data library: statement
// lines with notes, main accounts and sub-accounts with their notes and
// balances, and the companies of the corporation. The lists are file-scope
// in the library, read through the accessors and freed by their free
// functions (which also clear the pointer and the count).
#pragma once

#include "sd_core.h"

// --- Statement lines with notes --------------------------------------------

// Lines of sections 41 and 42 of type and pattern with their own notes; *list
// receives the list. The database name is not used. Returns the count.
int Dba_kszteki_tenkai(const char* dbname, const char* type, const char* pattern, DAT_KSZTEKI** list);
void free_kszteki();

// Notes in the owner schema of dbname for type, pattern and part, limited to
// note kind `kind` when it is not empty and to the output levels of `mask`
// (bit 0x1 level 1 ... 0x8 level 4) when it is not 0. 0 on failure.
int Dba_cnt_kszteki(const char* dbname, const char* type, const char* pattern, const char* kind, short part,
                    int mask);

// Decides and builds the account lists that the inventory needs (dba is not
// used; dbb is the office connection, the current one).
void tekiyo_tenkai(const char* dba, const char* dbb, int type, int pattern, int pgm_id, HJ* hj, int hj_cnt);

// --- Main accounts and sub-accounts ----------------------------------------

int Dba_shuzai_tenkai(const char* dbname, const char* type, const char* pattern, DAT_SHUZAI** list);
int Dba_hozai_tenkai(const char* dbname, const char* type, const char* pattern, DAT_HOJO** rows);
int Dba_hozai_tenkaiall(const char* dbname, const char* type, const char* pattern, DAT_HOJO** rows);
void hojo_tenkai(const char* dbname, const char* type, const char* pattern, int capacity);
void zai_h_tenkai(const char* dbname, const char* type, const char* pattern, int capacity);
int Dba_cnt_kmhojyo(const char* dbname);

int get_shuzai_cnt();
DAT_SHUZAI* get_shuzai_ptr();
int get_hojo_cnt();
DAT_HOJO* get_hojo_ptr();

// km_karikasi of the first main account with the code, else "".
char* get_shuzai_karikasi(const char* mcode);
void add_shuzai_kingaku(int i, double amount);
void add_hojo_kingaku(int i, double amount);
void set_hojo_tekiyo(int i);
void free_shuzai();
void free_hozai();

// Balance through the period from a balance record ('1' = first - second).
double get_zandaka(DAT_ZANDAKA rec, char side, int period);
// Adds the balances of the database's accounts to the note lists (runs on
// the connection of the database it names).
void set_zandaka(const char* dbname);

// --- Companies of the corporation ------------------------------------------

void Hjkanri_tenkai(int* hoid);
int get_hjkanri_cnt();
DAT_HJKANRI* get_hjkanri_ptr();
void free_hjkanri();
