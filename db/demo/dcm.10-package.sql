-- Corporation tables of the demo corporation (dbdcm): corporation 1 with
-- two companies, each its own summary unit and database.

insert into dbc_sokatu (ss_hoid, ss_shuyaku, ss_out, ss_name) values
    (1, 1, 1, '公益目的事業会計'),
    (1, 2, 2, '法人会計');
insert into dbc_ckaisha (ck_kaid, ck_kaishacd, ck_kaishanm) values
    (1, '00000011', 'みらい文化振興財団　公益目的事業会計'),
    (2, '00000012', 'みらい文化振興財団　法人会計');
insert into dbc_hjkanri (hj_hoid, hj_kaid, hj_shuyaku) values
    (1, 1, 1),
    (1, 2, 2);
insert into dbc_kaikanri (ka_id, ka_dbname) values
    (1, 'ka01'),
    (2, 'ka02');
