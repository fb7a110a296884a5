-- Office record of the dbacm database, printed on the cover page.
insert into dat_jimusho (jm_id, jm_text) values
    (1, '東京都千代田区丸の内一丁目１番１号');
