-- Corporation tables of the demo corporations (dbdcm).
-- Corporation 1 (the office ofc01) has five companies, each its own summary
-- unit and database; the three public-benefit units and the profit unit
-- come before the corporate unit in output order.
-- Corporation 2 (the system-kind-12 office ofc12) sums two of them under
-- units of its own.

insert into dbc_sokatu (ss_hoid, ss_shuyaku, ss_out, ss_name) values
    (1, 1, 1, '公益目的事業会計'),
    (1, 2, 5, '法人会計'),
    (1, 3, 2, '美術館・文化財保存事業会計'),
    (1, 4, 3, '地域交流事業会計'),
    (1, 5, 4, '収益事業等会計'),
    (2, 1, 1, '公益目的事業会計'),
    (2, 2, 2, '法人会計');
insert into dbc_ckaisha (ck_kaid, ck_kaishacd, ck_kaishanm) values
    (1, '00000011', 'みらい文化振興財団　公益目的事業会計'),
    (2, '00000012', 'みらい文化振興財団　法人会計'),
    (3, '00000013', 'みらい文化振興財団　美術館・文化財保存事業会計'),
    (4, '00000014', 'みらい文化振興財団　地域交流事業会計'),
    (5, '00000015', 'みらい文化振興財団　収益事業等会計');
insert into dbc_hjkanri (hj_hoid, hj_kaid, hj_shuyaku) values
    (1, 1, 1),
    (1, 2, 2),
    (1, 3, 3),
    (1, 4, 4),
    (1, 5, 5),
    (2, 1, 1),
    (2, 2, 2);
insert into dbc_kaikanri (ka_id, ka_dbname) values
    (1, 'ka01'),
    (2, 'ka02'),
    (3, 'ka03'),
    (4, 'ka04'),
    (5, 'ka05');
