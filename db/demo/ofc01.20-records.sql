-- Master records of the demo office database (the head office of the
-- foundation): title rows for each requesting program, the company,
-- system and corporation records, name widths, settings, footnotes, the
-- audit record, departments and balances.

-- Title keys select the requesting program id:
--   1 ordinary statements, 2 and 3 summary statements, 4 breakdown tables,
--   5 to 7 the other page layouts.
insert into dat_title (tt_key, tt_code, tt_title, tt_pgm_id) values
    (1, 'KS5110', '令和６年度　決算報告書', 5110),
    (2, 'KS5710', '令和６年度　決算報告書（総括）', 5710),
    (3, 'KS5810', '令和６年度　収支計算書（総括）', 5810),
    (4, 'KS6000', '令和６年度　決算報告書（内訳）', 6000),
    (5, 'KS5310', '令和６年度　正味財産増減計算書', 5310),
    (6, 'KS5010', '令和６年度　決算書', 5010),
    (7, 'KS5210', '令和６年度　決算書（Ｂ４）', 5210);

insert into dat_kaisha (ka_id, ka_kisu, ka_code, ka_name, ka_yosan_from, ka_yosan_to) values
    (1, 15, '00000001', 'みらい文化振興財団　本部', '20240401', '20250331');

-- Company numbers 1 to 3 carry the three system kinds, so a print
-- condition chooses the kind by its company number.
insert into dat_ckaisha (ck_kaid, ck_code, ck_name, ck_syskind) values
    (1, '00000001', 'みらい文化振興財団　本部会計', 11),
    (2, '00000001', 'みらい文化振興財団　本部会計', 12),
    (3, '00000001', 'みらい文化振興財団　本部会計', 31);

insert into dat_hojin (hn_hoid, hn_code, hn_name) values
    (1, '0001', '公益財団法人　みらい文化振興財団');

insert into dat_pbksout (pb_id, pb_kamoku, pb_goukei, pb_sou_kamoku, pb_sou_goukei) values
    (1, 40, 40, 30, 30);

-- Settings by item code. Sheet position 3: a statement continues on the free
-- half of a two-up sheet.
insert into dat_unaiyo (un_code, un_value, un_note) values
    (1010, 1, 'date style'),
    (1040, 1, 'template start entry'),
    (3530, 1, 'cover frame style'),
    (3550, 1, 'cover start half'),
    (3560, 3, 'sheet position 5020'),
    (3660, 2, 'corporation-name style'),
    (3670, 1, 'period shortening'),
    (3680, 0, 'one page 5080'),
    (3690, 0, 'one page 5070'),
    (3700, 0, 'one page 5090'),
    (3710, 0, 'one page 5100'),
    (3720, 0, 'one page or split 5020'),
    (3730, 3, 'sheet position 5080'),
    (3740, 3, 'sheet position 5070'),
    (3750, 3, 'sheet position 5090'),
    (3760, 3, 'sheet position 5100'),
    (3770, 1, 'sheet position audit report'),
    (3780, 2, 'corporation-name style, summary'),
    (3790, 1, 'period shortening, summary'),
    (3800, 0, 'one page 5080, summary'),
    (3810, 0, 'one page 5070, summary'),
    (3820, 0, 'one page 5090, summary'),
    (3830, 0, 'one page 5100, summary'),
    (3840, 0, 'one page or split 5020, summary'),
    (3860, 1, 'sheet position 5080, summary'),
    (3870, 1, 'sheet position 5070, summary'),
    (3880, 1, 'sheet position 5090, summary'),
    (3890, 1, 'sheet position 5100, summary'),
    (3900, 1, 'sheet position 5020, summary'),
    (3910, 2, 'system-name style'),
    (4270, 1, 'cover frame style, summary'),
    (4280, 1, 'cover start half, summary'),
    (4500, 0, 'split setting inventory'),
    (4510, 0, 'split setting inventory, summary'),
    (4520, 2, 'period placement'),
    (4530, 0, 'period placement / column order 5070'),
    (4540, 0, 'column order 5090'),
    (4550, 0, 'column order 5020'),
    (4560, 2, 'column format 5070 and 5080'),
    (4570, 2, 'column format 5090'),
    (4580, 0, 'column order 5070, summary'),
    (4590, 0, 'column order 5090, summary'),
    (4600, 0, 'column order 5020, summary'),
    (4610, 2, 'column format 5070 and 5080, summary'),
    (4620, 2, 'column format 5090, summary'),
    (4740, 2, 'accounting standard'),
    (7000, 2, 'cover frame style, breakdown'),
    (7010, 0, 'one page net-assets breakdown'),
    (7020, 0, 'one page balance-sheet breakdown'),
    (7030, 2, 'net-assets breakdown printed by rv4100 (1) or handed off'),
    (7040, 1, 'balance-sheet breakdown printed by rv4100 (1) or handed off');

-- Digits dropped from amounts: pattern 5 prints in thousands of yen.
insert into dat_ksshuptr (qp_type, qp_ptrcode, qp_keta) values
    ('0', '0', 0), ('0', '1', 0), ('0', '2', 0), ('0', '3', 0), ('0', '4', 0),
    ('0', '5', 3), ('0', '6', 0), ('0', '7', 0), ('0', '8', 0), ('0', '9', 0);

insert into dat_kskyaku (ky_no, ky_text) values
    (1, '１．重要な会計方針'),
    (2, '（１）有価証券の評価基準及び評価方法　満期保有目的の債券は償却原価法（定額法）によっている。'),
    (3, '（２）固定資産の減価償却の方法　建物及び什器備品は定額法によっている。'),
    (4, '（３）引当金の計上基準　退職給付引当金は期末退職給付の要支給額に相当する金額を計上している。'),
    (5, '（４）消費税等の会計処理　消費税等の会計処理は税込方式によっている。'),
    (6, '２．基本財産及び特定資産の増減額及びその残高は、附属明細書に記載のとおりである。'),
    (7, '３．担保に供している資産　該当なし'),
    (8, '４．固定資産の取得価額、減価償却累計額及び当期末残高は、附属明細書に記載のとおりである。'),
    (9, '５．関連当事者との取引の内容　該当なし'),
    (10, '６．重要な後発事象　該当なし'),
    (11, '７．満期保有目的の債券の内訳並びに帳簿価額、時価及び評価損益　附属明細書に記載のとおり。'),
    (12, '８．その他　特記すべき事項はない。');

insert into dat_kssokya (ky_no, ky_text) values
    (1, '１．重要な会計方針　各事業の会計方針は、本部会計の会計方針と同一である。'),
    (2, '（１）事業間の内部取引は、総括表の作成にあたり相殺消去している。'),
    (3, '（２）固定資産の減価償却の方法　建物及び什器備品は定額法によっている。'),
    (4, '（３）引当金の計上基準　退職給付引当金は期末退職給付の要支給額に相当する金額を計上している。'),
    (5, '（４）消費税等の会計処理　消費税等の会計処理は税込方式によっている。'),
    (6, '２．内訳表の事業区分は、公益目的事業、収益事業等及び法人会計の区分による。'),
    (7, '３．担保に供している資産　該当なし'),
    (8, '４．事業間の資金の貸借残高は、内訳表の他会計貸借に記載している。'),
    (9, '５．関連当事者との取引の内容　該当なし'),
    (10, '６．重要な後発事象　該当なし'),
    (11, '７．各事業への共通費用の配賦は、従事割合によっている。'),
    (12, '８．その他　特記すべき事項はない。');

insert into dat_kskansa (kn_key, kn_body1, kn_body2, kn_body3, kn_body4, kn_body5, kn_body6,
                         kn_body7, kn_body8, kn_name1, kn_name2, kn_name3, kn_name4,
                         kn_remark, kn_date) values
    (1,
     '私たち監事は、令和６年４月１日から令和７年３月３１日までの事業年度の',
     '理事の職務の執行を監査いたしました。その方法及び結果は次のとおりです。',
     '',
     '１．監査の方法及びその内容',
     '　各監事は、理事会その他重要な会議に出席し、理事等からその職務の執行',
     '状況について報告を受け、重要な決裁書類等を閲覧いたしました。',
     '２．監査の結果',
     '　計算書類及び財産目録は、法人の財産及び損益の状況を適正に示しています。',
     '監事　佐藤　一郎',
     '監事　鈴木　花子',
     '',
     '',
     '（１）事業報告は、法令及び定款に従い、法人の状況を正しく示しているものと認めます。（２）理事の職務の執行に関する不正の行為又は法令若しくは定款に違反する重大な事実は認められません。（３）計算書類及びその附属明細書並びに財産目録は、法人の財産及び損益の状況をすべての重要な点において適正に示しているものと認めます。',
     '20250520');

-- Departments of the offices (corporation 1). The public-benefit unit (1)
-- keeps its amounts by department in its own database (ka01, codes 001 and
-- 002); the corporate unit (2) has no departments.
insert into dat_bumon (bm_hoid, bm_shuyaku, bm_code, bm_jun, bm_name) values
    (1, 1, 1, 1, '文化会館事業'),
    (1, 1, 2, 2, '美術展示事業');
insert into dat_bumon_map (bp_hoid, bp_shuyaku, bp_code, bp_kaid, bp_bmcode) values
    (1, 1, 1, 1, '001'),
    (1, 1, 2, 1, '002');

-- Balances of the office database: the sums of the two companies. Pair 0 is
-- the opening balance, pairs 1 to 12 the months, pair 14 the closing
-- adjustments; through period 12 they give the balance-sheet amounts.
insert into dat_zandaka (zn_kind, zn_level, zn_mcode, zn_scode, zn_pair, zn_first, zn_second) values
    ('$', 1, '1110', '', 0, 207000, 0),
    ('$', 1, '1110', '', 1, 94245, 90000),
    ('$', 1, '1110', '', 2, 174245, 170000),
    ('$', 1, '1110', '', 3, 74245, 70000),
    ('$', 1, '1110', '', 4, 154245, 150000),
    ('$', 1, '1110', '', 5, 54245, 50000),
    ('$', 1, '1110', '', 6, 134245, 130000),
    ('$', 1, '1110', '', 7, 34245, 30000),
    ('$', 1, '1110', '', 8, 114245, 110000),
    ('$', 1, '1110', '', 9, 104245, 100000),
    ('$', 1, '1110', '', 10, 94245, 90000),
    ('$', 1, '1110', '', 11, 174245, 170000),
    ('$', 1, '1110', '', 12, 74261, 70000),
    ('$', 1, '1120', '', 0, 4640000, 0),
    ('$', 1, '1120', '', 1, 246665, 150000),
    ('$', 1, '1120', '', 2, 316665, 220000),
    ('$', 1, '1120', '', 3, 296665, 200000),
    ('$', 1, '1120', '', 4, 276665, 180000),
    ('$', 1, '1120', '', 5, 346665, 250000),
    ('$', 1, '1120', '', 6, 236665, 140000),
    ('$', 1, '1120', '', 7, 396665, 300000),
    ('$', 1, '1120', '', 8, 196665, 100000),
    ('$', 1, '1120', '', 9, 356665, 260000),
    ('$', 1, '1120', '', 10, 246665, 150000),
    ('$', 1, '1120', '', 11, 316665, 220000),
    ('$', 1, '1120', '', 12, 296685, 200000),
    ('$', 2, '1120', '01', 0, 3200000, 0),
    ('$', 2, '1120', '01', 1, 116666, 50000),
    ('$', 2, '1120', '01', 2, 196666, 130000),
    ('$', 2, '1120', '01', 3, 96666, 30000),
    ('$', 2, '1120', '01', 4, 176666, 110000),
    ('$', 2, '1120', '01', 5, 166666, 100000),
    ('$', 2, '1120', '01', 6, 156666, 90000),
    ('$', 2, '1120', '01', 7, 236666, 170000),
    ('$', 2, '1120', '01', 8, 136666, 70000),
    ('$', 2, '1120', '01', 9, 216666, 150000),
    ('$', 2, '1120', '01', 10, 116666, 50000),
    ('$', 2, '1120', '01', 11, 196666, 130000),
    ('$', 2, '1120', '01', 12, 96674, 30000),
    ('$', 2, '1120', '02', 0, 1440000, 0),
    ('$', 2, '1120', '02', 1, 129999, 100000),
    ('$', 2, '1120', '02', 2, 119999, 90000),
    ('$', 2, '1120', '02', 3, 199999, 170000),
    ('$', 2, '1120', '02', 4, 99999, 70000),
    ('$', 2, '1120', '02', 5, 179999, 150000),
    ('$', 2, '1120', '02', 6, 79999, 50000),
    ('$', 2, '1120', '02', 7, 159999, 130000),
    ('$', 2, '1120', '02', 8, 59999, 30000),
    ('$', 2, '1120', '02', 9, 139999, 110000),
    ('$', 2, '1120', '02', 10, 129999, 100000),
    ('$', 2, '1120', '02', 11, 119999, 90000),
    ('$', 2, '1120', '02', 12, 200011, 170000),
    ('$', 1, '1130', '', 0, 2000000, 0),
    ('$', 1, '1210', '', 0, 1016000, 0),
    ('$', 1, '1210', '', 1, 21166, 0),
    ('$', 1, '1210', '', 2, 21166, 0),
    ('$', 1, '1210', '', 3, 21166, 0),
    ('$', 1, '1210', '', 4, 21166, 0),
    ('$', 1, '1210', '', 5, 21166, 0),
    ('$', 1, '1210', '', 6, 21166, 0),
    ('$', 1, '1210', '', 7, 21166, 0),
    ('$', 1, '1210', '', 8, 21166, 0),
    ('$', 1, '1210', '', 9, 21166, 0),
    ('$', 1, '1210', '', 10, 21166, 0),
    ('$', 1, '1210', '', 11, 21166, 0),
    ('$', 1, '1210', '', 12, 21174, 0),
    ('$', 1, '1220', '', 0, 96000, 0),
    ('$', 1, '1220', '', 1, 2041, 0),
    ('$', 1, '1220', '', 2, 2041, 0),
    ('$', 1, '1220', '', 3, 2041, 0),
    ('$', 1, '1220', '', 4, 2041, 0),
    ('$', 1, '1220', '', 5, 2041, 0),
    ('$', 1, '1220', '', 6, 2041, 0),
    ('$', 1, '1220', '', 7, 2041, 0),
    ('$', 1, '1220', '', 8, 2041, 0),
    ('$', 1, '1220', '', 9, 2041, 0),
    ('$', 1, '1220', '', 10, 2041, 0),
    ('$', 1, '1220', '', 11, 2041, 0),
    ('$', 1, '1220', '', 12, 2049, 0),
    ('$', 1, '1510', '', 0, 50000000, 0),
    ('$', 1, '1520', '', 0, 40000000, 0),
    ('$', 2, '1520', '01', 0, 30000000, 0),
    ('$', 2, '1520', '02', 0, 10000000, 0),
    ('$', 1, '1610', '', 0, 4950000, 0),
    ('$', 1, '1610', '', 14, 550000, 0),
    ('$', 1, '1620', '', 0, 2250000, 0),
    ('$', 1, '1620', '', 14, 250000, 0),
    ('$', 1, '1710', '', 0, 20460000, 0),
    ('$', 1, '1710', '', 14, 0, 1860000),
    ('$', 1, '1720', '', 0, 1765000, 0),
    ('$', 1, '1720', '', 14, 0, 161000),
    ('$', 1, '1730', '', 0, 462000, 0),
    ('$', 1, '1730', '', 14, 0, 42000),
    ('$', 1, '2110', '', 0, 0, 1544000),
    ('$', 1, '2110', '', 1, 0, 32166),
    ('$', 1, '2110', '', 2, 0, 32166),
    ('$', 1, '2110', '', 3, 0, 32166),
    ('$', 1, '2110', '', 4, 0, 32166),
    ('$', 1, '2110', '', 5, 0, 32166),
    ('$', 1, '2110', '', 6, 0, 32166),
    ('$', 1, '2110', '', 7, 0, 32166),
    ('$', 1, '2110', '', 8, 0, 32166),
    ('$', 1, '2110', '', 9, 0, 32166),
    ('$', 1, '2110', '', 10, 0, 32166),
    ('$', 1, '2110', '', 11, 0, 32166),
    ('$', 1, '2110', '', 12, 0, 32174),
    ('$', 1, '2120', '', 0, 0, 280000),
    ('$', 1, '2120', '', 1, 0, 5832),
    ('$', 1, '2120', '', 2, 0, 5832),
    ('$', 1, '2120', '', 3, 0, 5832),
    ('$', 1, '2120', '', 4, 0, 5832),
    ('$', 1, '2120', '', 5, 0, 5832),
    ('$', 1, '2120', '', 6, 0, 5832),
    ('$', 1, '2120', '', 7, 0, 5832),
    ('$', 1, '2120', '', 8, 0, 5832),
    ('$', 1, '2120', '', 9, 0, 5832),
    ('$', 1, '2120', '', 10, 0, 5832),
    ('$', 1, '2120', '', 11, 0, 5832),
    ('$', 1, '2120', '', 12, 0, 5848),
    ('$', 1, '2510', '', 0, 0, 4950000),
    ('$', 1, '2510', '', 14, 0, 550000);

-- Print layout of the statement lines. The footnote of each account
-- statement carries a group key of its own, so it is counted with the
-- statement and stays on its page (a blank key would give it a page of its
-- own, as the balance-sheet notes of part 12 have). The stock-form title
-- row belongs to no accounting standard: system kinds 11 and 31 read it,
-- a kind-12 print order (by standard) never picks it up.
update dbr_kskamoku set qk_kaipage = qk_kscode
    where qk_chohyo between 31 and 34 and qk_seisitu = 81 and trim(qk_kaipage) = '';
update dbr_kstitle set qt_kkijyun = '0' where qt_shurui = 14;
