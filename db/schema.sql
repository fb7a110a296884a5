-- The package tables of every database (office, companies, dbacm, dbdcm).
-- Text columns are CHAR/VARCHAR (TEXT affinity), so that a comparison with
-- an integer literal such as qz_outflg in (2, 3, 4) matches '2', '3', '4'.
-- Main accounts keep km_scode NULL: the queries tell them apart with
-- "is NULL" and "is not NULL".

-- Statement lines, one row per printed line; columns in table order.
create table if not exists dbr_kskamoku (
    qk_type      char(1)     not null default '0',
    qk_ptrcode   char(1)     not null default '1',
    qk_chohyo    smallint    not null,           -- statement part
    qk_jun       smallint    not null,           -- order within the part
    qk_kscode    varchar(6)  not null default '', -- line code (footnote number on kind 81)
    qk_rison     char(1)     not null default '0', -- '2' = name for a negative amount
    qk_name      varchar(72) not null default '',
    qk_seisitu   smallint    not null default 0, -- line kind
    qk_golevel   smallint    not null default 0,
    qk_sakujof   char(1)     not null default '0',
    qk_tuikaf    char(1)     not null default '0',
    qk_karikasi  char(1)     not null default '0',
    qk_kasan     varchar(6)  not null default '',
    qk_out       char(1)     not null default '1',
    qk_mout      char(1)     not null default '1',
    qk_gakuout   char(1)     not null default '1',
    qk_michi     smallint    not null default 0, -- indentation, 99 centred
    qk_ryotan    smallint    not null default 0, -- name field width
    qk_gakuichi  char(1)     not null default '1', -- amount column
    qk_outgaku   char(1)     not null default '0',
    qk_sen       char(1)     not null default '0',
    qk_outsen    char(1)     not null default '0', -- rule code
    qk_ami       char(1)     not null default '0', -- shading code
    qk_sankaku   char(1)     not null default '0',
    qk_gakukak   smallint    not null default 0, -- bracket code
    qk_shokei    char(1)     not null default '0',
    qk_oshokei   char(1)     not null default '0',
    qk_kaipage   varchar(6)  not null default '', -- keep-together key
    qk_kingaku1  double      not null default 0,
    qk_kingaku2  double      not null default 0,
    qk_zogen     double      not null default 0,
    primary key (qk_type, qk_ptrcode, qk_chohyo, qk_jun, qk_rison)
);

-- Notes (descriptions) of statement lines, main accounts ('1') and
-- sub-accounts ('2').
create table if not exists dbr_kszteki (
    qz_type      char(1)      not null default '0',
    qz_ptrcode   char(1)      not null default '1',
    qz_chohyo    smallint     not null,
    qz_kamoku    char(1)      not null default '0',
    qz_kmcode    varchar(6)   not null default '',
    qz_kscode    varchar(6)   not null default '',
    qz_outflg    char(1)      not null default '3', -- output level '0'..'4'
    qz_tekiflg   char(1)      not null default '0',
    qz_tekiyo    varchar(160) not null default '',
    qz_tekiyo2   varchar(160) not null default '',
    primary key (qz_type, qz_ptrcode, qz_chohyo, qz_kamoku, qz_kmcode, qz_kscode)
);

-- Report titles per print pattern ('0' rows apply to every pattern).
create table if not exists dbr_kstitle (
    qt_type      char(1)     not null default '0',
    qt_ptrcode   char(1)     not null default '0',
    qt_shurui    smallint    not null,           -- report kind 11..20
    qt_title     varchar(80) not null default '',
    qt_kkijyun   char(1)     not null default '1', -- accounting standard
    qt_jun       integer     not null default 0,
    primary key (qt_type, qt_ptrcode, qt_shurui, qt_kkijyun)
);

-- Print patterns.
create table if not exists dbr_ksshuptr (
    qp_type      char(1)     not null default '0',
    qp_ptrcode   char(1)     not null,
    qp_name      varchar(48) not null default '',
    primary key (qp_type, qp_ptrcode)
);

-- Amounts of statement lines by department (company databases).
create table if not exists dbr_kskamoji (
    ql_chohyo    smallint    not null,
    ql_kscode    varchar(6)  not null,
    ql_bmcode    varchar(6)  not null,
    ql_kingaku   double      not null default 0,
    primary key (ql_chohyo, ql_kscode, ql_bmcode)
);

-- Accounts summed into statement lines.
create table if not exists dbr_ksshuyak (
    qs_type      char(1)     not null default '0',
    qs_ptrcode   char(1)     not null default '1',
    qs_chohyo    smallint    not null,
    qs_kscode    varchar(6)  not null,
    qs_kamoku    char(1)     not null default 'a',
    qs_mcode     varchar(6)  not null,
    primary key (qs_type, qs_ptrcode, qs_chohyo, qs_kscode, qs_kamoku, qs_mcode)
);

-- Accounts: main accounts (km_scode NULL) and sub-accounts.
create table if not exists dbr_kamoku (
    km_kamoku    char(1)     not null default 'a',
    km_mcode     varchar(6)  not null,
    km_scode     varchar(6),                      -- NULL on a main account
    km_name      varchar(48) not null default '',
    km_siyo      char(1)     not null default '0', -- '1' = no balance
    km_karikasi  char(1)     not null default '1', -- '1' = debit side
    unique (km_kamoku, km_mcode, km_scode)
);
create unique index if not exists dbr_kamoku_main on dbr_kamoku (km_kamoku, km_mcode) where km_scode is null;

-- Order of the accounts in journals and lists.
create table if not exists dbr_jnshohyo (
    js_kamoku    char(1)     not null default 'a',
    js_mcode     varchar(6)  not null,
    js_jun       integer     not null default 0,
    primary key (js_kamoku, js_mcode)
);

-- Companies of a corporation (dbdcm).
create table if not exists dbc_hjkanri (
    hj_hoid      integer     not null,            -- corporation id
    hj_kaid      integer     not null,            -- company id
    hj_shuyaku   integer     not null default 0,  -- summary unit, 0 = none
    primary key (hj_hoid, hj_kaid)
);

-- Summary units of a corporation (dbdcm).
create table if not exists dbc_sokatu (
    ss_hoid      integer     not null,
    ss_shuyaku   integer     not null,
    ss_out       smallint    not null default 0,  -- output position
    ss_name      varchar(81) not null default '',
    primary key (ss_hoid, ss_shuyaku)
);

-- Company master (dbdcm).
create table if not exists dbc_ckaisha (
    ck_kaid      integer     not null primary key,
    ck_kaishacd  varchar(8)  not null default '',
    ck_kaishanm  varchar(80) not null default ''
);

-- Company -> owner part of its database name (dbdcm).
create table if not exists dbc_kaikanri (
    ka_id        integer     not null primary key,
    ka_dbname    varchar(11) not null check (length(ka_dbname) between 1 and 11) -- an owner part: up to 11
);

-- The company of a database (registered with the statement service only).
create table if not exists dbc_kaisha (
    ks_kaid      integer     not null primary key,
    ks_kaishacd  varchar(8)  not null default '',
    ks_kaishanm  varchar(80) not null default ''
);
