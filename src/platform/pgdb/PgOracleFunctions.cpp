#include "platform/pgdb/PgOracleFunctions.h"

#include "platform/pgdb/PgSession.h"

namespace pgdb {

namespace {

// Inside these bodies the session's search path puts kaldo_sys first: a
// difference of two timestamps is written with pg_catalog's operator, so
// that it stays an interval there.
constexpr const char* kStatements[] = {
    "CREATE SCHEMA IF NOT EXISTS kaldo_sys",
    "CREATE VIEW kaldo_sys.dual AS SELECT CAST('X' AS varchar(1)) AS dummy",
    "CREATE FUNCTION kaldo_sys.ora_user() RETURNS varchar LANGUAGE sql STABLE AS "
    "$$ SELECT CAST(upper(session_user) AS varchar) $$",

    // Dates and numbers of days.
    "CREATE FUNCTION kaldo_sys.ora_date_plus(d timestamp, n numeric) RETURNS timestamp(0) LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT CAST(d + CAST(n AS float8) * interval '1 day' AS timestamp(0)) $$",
    "CREATE FUNCTION kaldo_sys.ora_number_plus_date(n numeric, d timestamp) RETURNS timestamp(0) LANGUAGE sql "
    "IMMUTABLE AS $$ SELECT CAST(d + CAST(n AS float8) * interval '1 day' AS timestamp(0)) $$",
    "CREATE FUNCTION kaldo_sys.ora_date_minus(d timestamp, n numeric) RETURNS timestamp(0) LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT CAST(d - CAST(n AS float8) * interval '1 day' AS timestamp(0)) $$",
    "CREATE FUNCTION kaldo_sys.ora_days_between(a timestamp, b timestamp) RETURNS numeric LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT CAST(extract(epoch FROM a OPERATOR(pg_catalog.-) b) AS numeric) / 86400 $$",
    "CREATE OPERATOR kaldo_sys.+ (LEFTARG = timestamp, RIGHTARG = numeric, FUNCTION = kaldo_sys.ora_date_plus)",
    "CREATE OPERATOR kaldo_sys.+ (LEFTARG = numeric, RIGHTARG = timestamp, FUNCTION = kaldo_sys.ora_number_plus_date)",
    "CREATE OPERATOR kaldo_sys.- (LEFTARG = timestamp, RIGHTARG = numeric, FUNCTION = kaldo_sys.ora_date_minus)",
    "CREATE OPERATOR kaldo_sys.- (LEFTARG = timestamp, RIGHTARG = timestamp, FUNCTION = kaldo_sys.ora_days_between)",

    // TRUNC and ROUND.
    "CREATE FUNCTION kaldo_sys.ora_trunc(n numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT trunc(n) $$",
    "CREATE FUNCTION kaldo_sys.ora_trunc(n numeric, places numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT trunc(n, CAST(trunc(places) AS int)) $$",
    "CREATE FUNCTION kaldo_sys.ora_trunc(d timestamp) RETURNS timestamp(0) LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT CAST(date_trunc('day', d) AS timestamp(0)) $$",
    "CREATE FUNCTION kaldo_sys.ora_trunc(d timestamp, model text) RETURNS timestamp(0) LANGUAGE plpgsql IMMUTABLE AS $$ "
    "DECLARE unit text; "
    "BEGIN "
    "  IF d IS NULL OR model IS NULL THEN RETURN NULL; END IF; "
    "  unit := CASE upper(model) WHEN 'DD' THEN 'day' WHEN 'DDD' THEN 'day' WHEN 'J' THEN 'day' "
    "    WHEN 'MM' THEN 'month' WHEN 'MON' THEN 'month' WHEN 'MONTH' THEN 'month' "
    "    WHEN 'YYYY' THEN 'year' WHEN 'YYY' THEN 'year' WHEN 'YY' THEN 'year' WHEN 'Y' THEN 'year' "
    "    WHEN 'YEAR' THEN 'year' WHEN 'Q' THEN 'quarter' WHEN 'IW' THEN 'week' "
    "    WHEN 'HH' THEN 'hour' WHEN 'HH24' THEN 'hour' WHEN 'MI' THEN 'minute' END; "
    "  IF unit IS NULL THEN RAISE EXCEPTION 'ORA-01821: date format not recognized'; END IF; "
    "  RETURN CAST(date_trunc(unit, d) AS timestamp(0)); "
    "END $$",
    "CREATE FUNCTION kaldo_sys.ora_round(n numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT round(n) $$",
    "CREATE FUNCTION kaldo_sys.ora_round(n numeric, places numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT round(n, CAST(trunc(places) AS int)) $$",
    "CREATE FUNCTION kaldo_sys.ora_round(d timestamp) RETURNS timestamp(0) LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT CAST(date_trunc('day', d + interval '12 hours') AS timestamp(0)) $$",

    // Texts: the host's server has no empty text.
    "CREATE FUNCTION kaldo_sys.ora_substr(s text, p numeric) RETURNS varchar LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT kaldo_sys.ora_substr(s, p, NULL::numeric) $$",
    "CREATE FUNCTION kaldo_sys.ora_substr(s text, p numeric, l numeric) RETURNS varchar LANGUAGE sql IMMUTABLE AS $$ "
    "SELECT CASE WHEN s IS NULL OR p IS NULL OR (l IS NOT NULL AND trunc(l) < 1) THEN NULL "
    "            WHEN trunc(p) < 0 AND -trunc(p) > length(s) THEN NULL "
    "            ELSE CAST(NULLIF(CASE WHEN l IS NULL THEN substr(s, CAST(CASE WHEN trunc(p) > 0 THEN trunc(p) "
    "                 WHEN trunc(p) = 0 THEN 1 ELSE length(s) + trunc(p) + 1 END AS int)) "
    "                 ELSE substr(s, CAST(CASE WHEN trunc(p) > 0 THEN trunc(p) WHEN trunc(p) = 0 THEN 1 "
    "                 ELSE length(s) + trunc(p) + 1 END AS int), CAST(trunc(l) AS int)) END, '') AS varchar) END $$",
    "CREATE FUNCTION kaldo_sys.ora_instr(s text, sub text) RETURNS numeric LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT CAST(NULLIF(strpos(s, sub), -1) AS numeric) $$",
    "CREATE FUNCTION kaldo_sys.ora_instr(s text, sub text, p numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT kaldo_sys.ora_instr(s, sub, p, 1) $$",
    "CREATE FUNCTION kaldo_sys.ora_instr(s text, sub text, p numeric, occurrence numeric) RETURNS numeric "
    "LANGUAGE plpgsql IMMUTABLE AS $$ "
    "DECLARE start int; found int := 0; k int; "
    "BEGIN "
    "  IF s IS NULL OR sub IS NULL OR p IS NULL OR occurrence IS NULL THEN RETURN NULL; END IF; "
    "  IF trunc(p) = 0 THEN RETURN 0; END IF; "
    "  IF trunc(p) > 0 THEN "
    "    start := CAST(trunc(p) AS int); "
    "    FOR k IN start .. length(s) - length(sub) + 1 LOOP "
    "      IF substr(s, k, length(sub)) = sub THEN found := found + 1; "
    "        IF found = trunc(occurrence) THEN RETURN k; END IF; END IF; "
    "    END LOOP; "
    "  ELSE "
    "    start := length(s) + CAST(trunc(p) AS int) + 1; "
    "    FOR k IN REVERSE LEAST(start, length(s) - length(sub) + 1) .. 1 LOOP "
    "      IF substr(s, k, length(sub)) = sub THEN found := found + 1; "
    "        IF found = trunc(occurrence) THEN RETURN k; END IF; END IF; "
    "    END LOOP; "
    "  END IF; "
    "  RETURN 0; "
    "END $$",
    "CREATE FUNCTION kaldo_sys.ora_trim(s text) RETURNS varchar LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT CAST(NULLIF(btrim(s, ' '), '') AS varchar) $$",
    "CREATE FUNCTION kaldo_sys.ora_trim(s text, c text) RETURNS varchar LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT CAST(NULLIF(btrim(s, c), '') AS varchar) $$",
    "CREATE FUNCTION kaldo_sys.ora_ltrim(s text) RETURNS varchar LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT CAST(NULLIF(ltrim(s, ' '), '') AS varchar) $$",
    "CREATE FUNCTION kaldo_sys.ora_ltrim(s text, c text) RETURNS varchar LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT CAST(NULLIF(ltrim(s, c), '') AS varchar) $$",
    "CREATE FUNCTION kaldo_sys.ora_rtrim(s text) RETURNS varchar LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT CAST(NULLIF(rtrim(s, ' '), '') AS varchar) $$",
    "CREATE FUNCTION kaldo_sys.ora_rtrim(s text, c text) RETURNS varchar LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT CAST(NULLIF(rtrim(s, c), '') AS varchar) $$",
    "CREATE FUNCTION kaldo_sys.ora_lpad(s text, n numeric) RETURNS varchar LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT CAST(NULLIF(lpad(s, CAST(trunc(n) AS int), ' '), '') AS varchar) $$",
    "CREATE FUNCTION kaldo_sys.ora_lpad(s text, n numeric, c text) RETURNS varchar LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT CAST(NULLIF(lpad(s, CAST(trunc(n) AS int), c), '') AS varchar) $$",
    "CREATE FUNCTION kaldo_sys.ora_rpad(s text, n numeric) RETURNS varchar LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT CAST(NULLIF(rpad(s, CAST(trunc(n) AS int), ' '), '') AS varchar) $$",
    "CREATE FUNCTION kaldo_sys.ora_rpad(s text, n numeric, c text) RETURNS varchar LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT CAST(NULLIF(rpad(s, CAST(trunc(n) AS int), c), '') AS varchar) $$",
    "CREATE FUNCTION kaldo_sys.ora_replace(s text, a text) RETURNS varchar LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT kaldo_sys.ora_replace(s, a, NULL) $$",
    "CREATE FUNCTION kaldo_sys.ora_replace(s text, a text, b text) RETURNS varchar LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT CAST(CASE WHEN a IS NULL THEN s ELSE NULLIF(replace(s, a, coalesce(b, '')), '') END AS varchar) $$",
    "CREATE FUNCTION kaldo_sys.ora_concat(a text, b text) RETURNS varchar LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT CAST(NULLIF(concat(a, b), '') AS varchar) $$",
    "CREATE FUNCTION kaldo_sys.ora_mod(a numeric, b numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT CASE WHEN b = 0 THEN a ELSE mod(a, b) END $$",

    // Conversions. A number as text: no trailing zeros, no zero before the
    // point.
    "CREATE FUNCTION kaldo_sys.ora_to_char(n numeric) RETURNS varchar LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT CAST(regexp_replace(CAST(trim_scale(n) AS text), '^(-?)0\\.', '\\1.') AS varchar) $$",
    "CREATE FUNCTION kaldo_sys.ora_to_char(n numeric, model text) RETURNS varchar LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT CAST(to_char(n, model) AS varchar) $$",
    "CREATE FUNCTION kaldo_sys.ora_to_char(d timestamp) RETURNS varchar LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT CAST(to_char(d, 'DD/MM/YYYY') AS varchar) $$",
    "CREATE FUNCTION kaldo_sys.ora_to_char(d timestamp, model text) RETURNS varchar LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT CAST(to_char(d, model) AS varchar) $$",
    "CREATE FUNCTION kaldo_sys.ora_to_char(s text) RETURNS varchar LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT CAST(s AS varchar) $$",
    // UPPER and LOWER of a number or a date: of its text, as TO_CHAR writes it.
    "CREATE FUNCTION kaldo_sys.ora_upper(s text) RETURNS varchar LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT CAST(upper(s) AS varchar) $$",
    "CREATE FUNCTION kaldo_sys.ora_upper(n numeric) RETURNS varchar LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT kaldo_sys.ora_to_char(n) $$",
    "CREATE FUNCTION kaldo_sys.ora_upper(d timestamp) RETURNS varchar LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT CAST(upper(kaldo_sys.ora_to_char(d)) AS varchar) $$",
    "CREATE FUNCTION kaldo_sys.ora_lower(s text) RETURNS varchar LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT CAST(lower(s) AS varchar) $$",
    "CREATE FUNCTION kaldo_sys.ora_lower(n numeric) RETURNS varchar LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT kaldo_sys.ora_to_char(n) $$",
    "CREATE FUNCTION kaldo_sys.ora_lower(d timestamp) RETURNS varchar LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT CAST(lower(kaldo_sys.ora_to_char(d)) AS varchar) $$",
    "CREATE FUNCTION kaldo_sys.ora_to_date(s text) RETURNS timestamp(0) LANGUAGE sql STABLE AS "
    "$$ SELECT kaldo_sys.ora_to_date(s, 'DD/MM/YYYY') $$",
    "CREATE FUNCTION kaldo_sys.ora_to_date(s text, model text) RETURNS timestamp(0) LANGUAGE sql STABLE AS "
    "$$ SELECT CAST(CAST(to_timestamp(s, model) AS timestamp) AS timestamp(0)) $$",
    "CREATE FUNCTION kaldo_sys.ora_to_date(d timestamp) RETURNS timestamp(0) LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT CAST(d AS timestamp(0)) $$",
    "CREATE FUNCTION kaldo_sys.ora_to_number(s text) RETURNS numeric LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT CAST(btrim(s) AS numeric) $$",
    "CREATE FUNCTION kaldo_sys.ora_to_number(n numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT n $$",
    "CREATE FUNCTION kaldo_sys.ora_to_number(s text, model text) RETURNS numeric LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT to_number(s, model) $$",

    // Months.
    "CREATE FUNCTION kaldo_sys.ora_last_day(d timestamp) RETURNS timestamp(0) LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT CAST(date_trunc('month', d) + interval '1 month' - interval '1 day' "
    "   + (d OPERATOR(pg_catalog.-) date_trunc('day', d)) AS timestamp(0)) $$",
    "CREATE FUNCTION kaldo_sys.ora_add_months(d timestamp, n numeric) RETURNS timestamp(0) LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT CAST(CASE WHEN date_trunc('day', d) = date_trunc('month', d) + interval '1 month' - interval '1 day' "
    "   THEN date_trunc('month', d) + (CAST(trunc(n) AS int) + 1) * interval '1 month' - interval '1 day' "
    "        + (d OPERATOR(pg_catalog.-) date_trunc('day', d)) "
    "   ELSE d + CAST(trunc(n) AS int) * interval '1 month' END AS timestamp(0)) $$",
    "CREATE FUNCTION kaldo_sys.ora_months_between(a timestamp, b timestamp) RETURNS numeric LANGUAGE sql "
    "IMMUTABLE AS $$ SELECT CASE "
    "   WHEN extract(day FROM a) = extract(day FROM b) "
    "     OR (date_trunc('day', a) = date_trunc('month', a) + interval '1 month' - interval '1 day' "
    "         AND date_trunc('day', b) = date_trunc('month', b) + interval '1 month' - interval '1 day') "
    "   THEN CAST((extract(year FROM a) - extract(year FROM b)) * 12 + extract(month FROM a) - extract(month FROM b) "
    "        AS numeric) "
    "   ELSE CAST((extract(year FROM a) - extract(year FROM b)) * 12 + extract(month FROM a) - extract(month FROM b) "
    "        AS numeric) + (CAST(extract(day FROM a) - extract(day FROM b) AS numeric) "
    "        + CAST(extract(epoch FROM (a OPERATOR(pg_catalog.-) date_trunc('day', a)) "
    "               OPERATOR(pg_catalog.-) (b OPERATOR(pg_catalog.-) date_trunc('day', b))) AS numeric) / 86400) / 31 "
    "   END $$",
    "GRANT USAGE ON SCHEMA kaldo_sys TO kaldo_user",
    "GRANT SELECT ON kaldo_sys.dual TO PUBLIC",
};

}  // namespace

void installOracleFunctions(PgSession& admin) {
    // Some of them call others defined further on.
    admin.run("SET LOCAL check_function_bodies = off");
    for (const char* statement : kStatements)
        admin.run(statement);
}

}  // namespace pgdb
