-- Heading texts of the statement service (RsbGetMidasi): one text per
-- heading set and code, UTF-8 here, at most 40 bytes once in CP932.
-- Set 0 is the general set: page mark (2), unit captions by digits dropped
-- (207, 212, 213, 208, 214, 215, 209, 216-222, 1301-1303), period suffixes
-- (8, 9), the minus mark (401), the bracket pairs of qk_gakukak (501-509:
-- left bracket in the first two bytes, right bracket in the next two).
-- The report sets are numbered by the printers (report code plus layout
-- offset, the system-kind-12 sets, the cover sets); their codes 101 on head
-- the columns, 202/203 and 205/206 frame two-decimal totals.
-- The texts are data of each office database: its own file under db/demo
-- (OWNER.15-headings.sql) fills the table. A call that asks for a code the
-- table lacks gets no texts at all, so an office keeps every code its
-- statements ask for.
CREATE TABLE IF NOT EXISTS ks_midasi (
  md_set SMALLINT NOT NULL,
  md_code SMALLINT NOT NULL,
  md_text VARCHAR(40) NOT NULL DEFAULT '',
  PRIMARY KEY (md_set, md_code)
);
