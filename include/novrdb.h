// NOVRDB, the package database service: one current connection and the
// record reads of the master, setting, title, footnote, audit, balance and
// department records. Every call returns 0 on success; a read that finds no
// row returns 100; any other value is a failure. With no current connection
// every read fails (nothing is read from a released or failed connection).
#pragma once

#include "master_records.h"
#include "stmt_records.h"

// Connects to a database named owner@source, owner alone, or a configured
// connection name; it becomes the current connection. After a failed
// connect there is no current connection.
int RdbConnect(const char* name);
// Releases the current connection (its statements are finalized).
int RdbRelease();
// Database kind of the current connection: always 2 (standard outer joins).
int RdbGetDbType();

// Title record by title key. size and out are accepted and not used.
int RdbGetTitle(DAT_TITLE* rec, int key, int size, int* out);
int RdbGetJimusho(DAT_JIMUSHO* rec);
int RdbGetKaisha(DAT_KAISHA* rec);
int RdbGetPbksOut(DAT_PBKSOUT* rec);

// Cursor reads of the corporation's summary units and companies: *cursor
// starts at 0 (a new scan) and is advanced by each call; 0 a row, 100 no
// more rows.
int RdbGetSokatu(DBC_SOKATU* rec, short* cursor, int* hoid);
int RdbGetHjkanri(DBC_HJKANRI* rec, short* cursor, int* hoid);
// Database name of a company.
int RdbGetKaiKanri(DBC_KAIKANRI* rec, int kaid);

// Setting by item code; the value is un_value (short at byte 12).
int RdbGetUNaiyo(DAT_UNAIYO* rec, short code);

// System and corporation records through the office shared memory.
int RdmGetCKaisha(OFC_SHM* shm, int company_no, DAT_CKAISHA* rec);
int RdmGetHojin(OFC_SHM* shm, DAT_HOJIN* rec, int hoid);

// Balance of an account: kind "$", level 1 (main account, scode "") or 2
// (sub-account). 100 when the account has no balance record.
int RdbGetZandaka(DAT_ZANDAKA* rec, const char* kind, int level, const char* mcode, const char* scode);

// Departments and the department map of a corporation (mode -1: all).
// The outputs are set before anything can fail (0 and null); the arrays
// belong to the service and stay valid until the process ends.
int RdbGetBumonMap(int mode, int hoid, int* map_cnt, DAT_BUMON_MAP** map, int* bumon_cnt, DAT_BUMON** bumon);

// Title of a report kind for a pattern; a pattern without its own row gets
// the row of pattern "0". The second form also selects the accounting
// standard (setting 4740).
int RdbGetKsTitle(DAT_KSTITLE* rec, const char* type, const char* ptrcode, short shurui);
int RdbGetKsTitle2(DAT_KSTITLE* rec, const char* type, const char* ptrcode, short shurui, short kkijyun);
// Print settings of a pattern (name, digits dropped).
int RdbGetKsShuPrt(DAT_KSSHUPTR* rec, const char* type, const char* ptrcode);

// Statement lines of dbr_kskamoku one per call with the stored amounts.
// jun 0, kscode "" and rison "" match any value (an empty rison matches the
// lines "0" and "1", not the negative-amount names "2"); rows come by
// qk_jun. *cursor starts at 0 and is advanced; 0 a row, 100 no more rows.
int RdbGetKsKamoku2(DBR_KSKAMOKU* rec, short* cursor, const char* type, const char* ptrcode, short chohyo,
                    short jun, const char* kscode, const char* rison);

// Footnote by number from the footnote table and from the second footnote
// table; the text is ky_text (byte 128).
int RdbGetKsKyaku(DAT_KSKYAKU* rec, long no);
int RdbGetKsSokya(DAT_KSSOKYA* rec, long no);

// The audit record.
int RdbGetKsKansa(DAT_KSKANSA* rec);
