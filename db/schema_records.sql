-- Tables behind the records of the database service (NOVRDB), one table per
-- record, named after it. Every database file gets them; which rows a
-- database holds follows the connection each record is read on:
--   office database: title, company, system, corporation, name widths,
--                    settings, print-setting digits, footnotes, audit,
--                    departments and their map, balances;
--   dbacm:           the office record (dat_jimusho);
--   company databases: their balances.
-- Texts are UTF-8 here; the service converts them to CP932 and cuts them at
-- a character boundary to the width of the record's field (given below in
-- bytes of CP932 without the terminator).

-- Title record, by title key (tt_title 80).
create table if not exists dat_title (
    tt_key      integer primary key,
    tt_code     varchar(8)  not null default '',
    tt_title    varchar(80) not null default '',
    tt_pgm_id   smallint    not null default 0      -- requesting program id
);

-- Office record (dbacm), one row (jm_text 80).
create table if not exists dat_jimusho (
    jm_id       integer primary key,
    jm_text     varchar(80) not null default ''
);

-- Company record of the office database, one row.
create table if not exists dat_kaisha (
    ka_id         integer primary key,
    ka_kisu       smallint    not null default 0,    -- term number
    ka_code       varchar(8)  not null default '',
    ka_name       varchar(80) not null default '',
    ka_yosan_from varchar(20) not null default '',   -- budget period, YYYYMMDD
    ka_yosan_to   varchar(20) not null default ''
);

-- System record, by company number.
create table if not exists dat_ckaisha (
    ck_kaid     integer primary key,
    ck_code     varchar(8)  not null default '',
    ck_name     varchar(80) not null default '',
    ck_syskind  smallint    not null default 11      -- 11, 12 or 31
);

-- Corporation record, by corporation id.
create table if not exists dat_hojin (
    hn_hoid     integer primary key,
    hn_code     varchar(8)  not null default '',
    hn_name     varchar(80) not null default ''
);

-- Name widths, one row.
create table if not exists dat_pbksout (
    pb_id          integer primary key,
    pb_kamoku      smallint not null default 0,
    pb_goukei      smallint not null default 0,
    pb_sou_kamoku  smallint not null default 0,
    pb_sou_goukei  smallint not null default 0
);

-- Settings by item code.
create table if not exists dat_unaiyo (
    un_code     integer primary key,
    un_value    smallint not null default 0,
    un_note     varchar(80) not null default ''       -- what the setting is for
);

-- Digits dropped from amounts, by print pattern (the pattern's name is in
-- dbr_ksshuptr).
create table if not exists dat_ksshuptr (
    qp_type     char(1) not null,
    qp_ptrcode  char(1) not null,
    qp_keta     smallint not null default 0 check (qp_keta between 0 and 6),
    primary key (qp_type, qp_ptrcode)
);

-- Footnotes by number (ky_text 391), and the second footnote table.
create table if not exists dat_kskyaku (
    ky_no       integer primary key,
    ky_type     char(1) not null default '0',
    ky_ptrcode  char(1) not null default '0',
    ky_text     varchar(391) not null default ''
);
create table if not exists dat_kssokya (
    ky_no       integer primary key,
    ky_type     char(1) not null default '0',
    ky_ptrcode  char(1) not null default '0',
    ky_text     varchar(391) not null default ''
);

-- Audit record, one row (lines 88, remark 1800, date YYYYMMDD).
create table if not exists dat_kskansa (
    kn_key      integer primary key,
    kn_body1    varchar(88) not null default '',
    kn_body2    varchar(88) not null default '',
    kn_body3    varchar(88) not null default '',
    kn_body4    varchar(88) not null default '',
    kn_body5    varchar(88) not null default '',
    kn_body6    varchar(88) not null default '',
    kn_body7    varchar(88) not null default '',
    kn_body8    varchar(88) not null default '',
    kn_name1    varchar(88) not null default '',
    kn_name2    varchar(88) not null default '',
    kn_name3    varchar(88) not null default '',
    kn_name4    varchar(88) not null default '',
    kn_remark   varchar(1800) not null default '',
    kn_date     varchar(8)  not null default ''
);

-- Balances: 15 pairs (first, second) per account, one row per pair.
-- Level 1 is a main account (zn_scode ''), level 2 a sub-account.
create table if not exists dat_zandaka (
    zn_kind     char(1)    not null default '$',
    zn_level    smallint   not null check (zn_level in (1, 2)),
    zn_mcode    varchar(6) not null,
    zn_scode    varchar(6) not null default '',
    zn_pair     smallint   not null check (zn_pair between 0 and 14),
    zn_first    double     not null default 0,
    zn_second   double     not null default 0,
    primary key (zn_kind, zn_level, zn_mcode, zn_scode, zn_pair)
);

-- Departments of the offices of a corporation (bm_name 91).
create table if not exists dat_bumon (
    bm_hoid     integer not null,
    bm_shuyaku  integer not null,                 -- summary-unit key of the office
    bm_code     integer not null,
    bm_jun      integer not null default 0,       -- order within the office
    bm_name     varchar(91) not null default '',
    primary key (bm_hoid, bm_shuyaku, bm_code)
);

-- Department map: which amount-table code of which company is which
-- department.
create table if not exists dat_bumon_map (
    bp_hoid     integer not null,
    bp_shuyaku  integer not null,
    bp_code     integer not null,                 -- dat_bumon.bm_code
    bp_kaid     integer not null,                 -- company id
    bp_bmcode   varchar(6) not null,              -- dbr_kskamoji.ql_bmcode
    primary key (bp_hoid, bp_shuyaku, bp_kaid, bp_bmcode)
);
