-- Master records of the demo office database ofc31: a corporation of
-- system kind 31 with one company, its title rows, name widths, settings
-- and footnotes.

-- Title keys select the requesting program id: 1 A4 one-up, 7 B4 two-up.
insert into dat_title (tt_key, tt_code, tt_title, tt_pgm_id) values
    (1, 'KS5110', '令和６年度　計算書類', 5110),
    (7, 'KS5210', '令和６年度　計算書類（Ｂ４）', 5210);

insert into dat_kaisha (ka_id, ka_kisu, ka_code, ka_name, ka_yosan_from, ka_yosan_to) values
    (1, 26, '00000001', 'あおば福祉会　本部', '20240401', '20250331');

insert into dat_ckaisha (ck_kaid, ck_code, ck_name, ck_syskind) values
    (1, '00000001', '特別養護老人ホーム　あおばの里', 31);

insert into dat_hojin (hn_hoid, hn_code, hn_name) values
    (1, '0001', '社会福祉法人　あおば福祉会');

insert into dat_pbksout (pb_id, pb_kamoku, pb_goukei, pb_sou_kamoku, pb_sou_goukei) values
    (1, 36, 36, 30, 30);

-- Settings by item code. Sheet position 3: a statement continues on the free
-- half of a two-up sheet.
insert into dat_unaiyo (un_code, un_value, un_note) values
    (1010, 1, 'date style'),
    (1040, 2, 'template start entry'),
    (3560, 3, 'sheet position 5020'),
    (3660, 2, 'corporation-name style'),
    (3670, 1, 'period shortening'),
    (3680, 0, 'one page 5080'),
    (3690, 0, 'one page 5070'),
    (3700, 0, 'one page 5090'),
    (3720, 0, 'one page or split 5020'),
    (3730, 3, 'sheet position 5080'),
    (3740, 3, 'sheet position 5070'),
    (3750, 3, 'sheet position 5090'),
    (3910, 2, 'company-name style'),
    (4500, 0, 'split setting inventory'),
    (4530, 0, 'column order 5070'),
    (4540, 0, 'column order 5090'),
    (4550, 0, 'column order 5020'),
    (4560, 1, 'column format 5070 and 5080: narrow, with remarks'),
    (4570, 2, 'column format 5090');

-- Digits dropped from amounts: none.
insert into dat_ksshuptr (qp_type, qp_ptrcode, qp_keta) values
    ('0', '0', 0), ('0', '1', 0);

insert into dat_kskyaku (ky_no, ky_text) values
    (1, '１．重要な会計方針　固定資産の減価償却は定額法、引当金は期末要支給額により計上している。'),
    (2, '２．担保に供している資産　土地及び建物（設備資金借入金の担保）'),
    (3, '３．固定資産の取得価額、減価償却累計額及び当期末残高は、附属明細書のとおり。'),
    (4, '４．重要な後発事象　該当なし'),
    (5, '（注）予備費の予算額は１，０００，０００円である。'),
    (6, '（注）支払資金は流動資産及び流動負債（引当金等を除く）の差額である。'),
    (7, '（注）減価償却費は定額法により計上している。'),
    (8, '（注）土地及び建物は、設備資金借入金の担保に供している。'),
    (9, '（注）施設整備等積立預金は、施設の大規模修繕に充てる目的で積み立てている。');

-- Balances through the period of the inventory's accounts (first less second).
insert into dat_zandaka (zn_kind, zn_level, zn_mcode, zn_scode, zn_pair, zn_first, zn_second) values
    ('$', 1, '1110', '', 0, 261183, 0),
    ('$', 1, '1120', '', 0, 43500000, 0),
    ('$', 2, '1120', '01', 0, 30000000, 0),
    ('$', 2, '1120', '02', 0, 13500000, 0),
    ('$', 1, '1712', '', 0, 312450000, 0),
    ('$', 2, '1712', '01', 0, 268450000, 0),
    ('$', 2, '1712', '02', 0, 44000000, 0);

-- The cover (frame around the page, first half of a new sheet, shortened
-- period) and the audit report page (on a new sheet).
insert into dat_unaiyo (un_code, un_value, un_note) values
    (3550, 1, 'cover start half'),
    (3770, 1, 'sheet position audit report'),
    (3790, 1, 'period shortening, cover'),
    (4270, 1, 'cover frame style');

insert into dat_kskansa (kn_key, kn_body1, kn_body2, kn_body3, kn_body4, kn_body5,
                         kn_name1, kn_name2, kn_remark, kn_date) values
    (1,
     '私たち監事は、令和６年４月１日から令和７年３月３１日までの会計年度の',
     '計算書類及びその附属明細書並びに財産目録について監査を行いました。',
     '',
     '監査の結果、計算書類等は、法令及び定款に従い、法人の財産、収支及び',
     '純資産の増減の状況をすべての重要な点において適正に示しているものと認めます。',
     '監事　高橋　健一',
     '監事　田中　美穂',
     '',
     '20250526');
