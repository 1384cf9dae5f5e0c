/*
 * Builds a PostgreSQL schema, kaldo_sys, whose functions, operators and dual view answer the way
 * an Oracle server does, down to the ORA- error texts. The SQL sits in one ordered table of
 * statements, which a single function sends through an administrator's session. Inside the
 * database the functions lean on each other: operators on dates and numbers are bound to functions
 * of the same schema, and conversions pass through shared helpers. For instance ora_to_char(2,
 * 'DD/MM/YYYY') sees a date model, turns 2 into 1 January 1900 by counting from 30/12/1899, and
 * ora_format_date writes 01/01/1900.
 */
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
    "$$ SELECT trunc(n, CAST(least(greatest(trunc(places), -1000), 1000) AS int)) $$",
    "CREATE FUNCTION kaldo_sys.ora_trunc(d timestamp) RETURNS timestamp(0) LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT CAST(date_trunc('day', d) AS timestamp(0)) $$",
    "CREATE FUNCTION kaldo_sys.ora_trunc(d timestamp, model text) RETURNS timestamp(0) LANGUAGE plpgsql IMMUTABLE AS $$ "
    "DECLARE unit text; "
    "BEGIN "
    "  IF d IS NULL OR model IS NULL THEN RETURN NULL; END IF; "
    "  unit := CASE upper(model) WHEN 'DD' THEN 'day' WHEN 'DDD' THEN 'day' WHEN 'J' THEN 'day' "
    "    WHEN 'MM' THEN 'month' WHEN 'MON' THEN 'month' WHEN 'MONTH' THEN 'month' WHEN 'RM' THEN 'month' "
    "    WHEN 'YYYY' THEN 'year' WHEN 'YYY' THEN 'year' WHEN 'YY' THEN 'year' WHEN 'Y' THEN 'year' "
    "    WHEN 'YEAR' THEN 'year' WHEN 'SYYYY' THEN 'year' WHEN 'RRRR' THEN 'year' WHEN 'RR' THEN 'year' "
    "    WHEN 'HH' THEN 'hour' WHEN 'HH12' THEN 'hour' WHEN 'HH24' THEN 'hour' WHEN 'MI' THEN 'minute' "
    "    WHEN 'D' THEN 'week' WHEN 'DY' THEN 'week' WHEN 'DAY' THEN 'week' END; "
    "  IF unit IS NULL THEN RAISE EXCEPTION 'ORA-01898: too many precision specifiers'; END IF; "
    // The week starts on Sunday.
    "  IF unit = 'week' THEN "
    "    RETURN CAST(date_trunc('day', d) - extract(dow FROM d) * interval '1 day' AS timestamp(0)); "
    "  END IF; "
    "  RETURN CAST(date_trunc(unit, d) AS timestamp(0)); "
    "END $$",
    "CREATE FUNCTION kaldo_sys.ora_round(n numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT round(n) $$",
    "CREATE FUNCTION kaldo_sys.ora_round(n numeric, places numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT round(n, CAST(least(greatest(trunc(places), -1000), 1000) AS int)) $$",
    "CREATE FUNCTION kaldo_sys.ora_round(d timestamp) RETURNS timestamp(0) LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT CAST(date_trunc('day', d + interval '12 hours') AS timestamp(0)) $$",

    // Arguments out of a function's domain, in the host's words.
    "CREATE FUNCTION kaldo_sys.ora_sqrt(n numeric) RETURNS numeric LANGUAGE plpgsql IMMUTABLE AS $$ "
    "BEGIN "
    "  IF n < 0 THEN RAISE EXCEPTION 'ORA-01428: argument ''%'' is out of range', kaldo_sys.ora_to_char(n); END IF; "
    "  RETURN sqrt(n); "
    "END $$",
    "CREATE FUNCTION kaldo_sys.ora_ln(n numeric) RETURNS numeric LANGUAGE plpgsql IMMUTABLE AS $$ "
    "BEGIN "
    "  IF n <= 0 THEN RAISE EXCEPTION 'ORA-01428: argument ''%'' is out of range', kaldo_sys.ora_to_char(n); END IF; "
    "  RETURN ln(n); "
    "END $$",
    "CREATE FUNCTION kaldo_sys.ora_power(a numeric, b numeric) RETURNS numeric LANGUAGE plpgsql IMMUTABLE AS $$ "
    "BEGIN "
    "  IF a < 0 AND b <> trunc(b) THEN "
    "    RAISE EXCEPTION 'ORA-01428: argument ''%'' is out of range', kaldo_sys.ora_to_char(a); "
    "  END IF; "
    "  RETURN power(a, b); "
    "END $$",

    // Texts: the host's server has no empty text. Widths and positions
    // beyond a text's reach are taken at its end; a text holds at most 4000
    // characters.
    "CREATE FUNCTION kaldo_sys.ora_substr(s text, p numeric) RETURNS varchar LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT kaldo_sys.ora_substr(s, p, NULL::numeric) $$",
    "CREATE FUNCTION kaldo_sys.ora_substr(s text, p numeric, l numeric) RETURNS varchar LANGUAGE sql IMMUTABLE AS $$ "
    "SELECT CASE WHEN s IS NULL OR p IS NULL OR (l IS NOT NULL AND trunc(l) < 1) THEN NULL "
    "            WHEN trunc(p) < 0 AND -trunc(p) > length(s) THEN NULL "
    "            ELSE CAST(NULLIF(CASE WHEN l IS NULL THEN substr(s, CAST(CASE WHEN trunc(p) > 0 "
    "                 THEN least(trunc(p), length(s) + 1) "
    "                 WHEN trunc(p) = 0 THEN 1 ELSE length(s) + trunc(p) + 1 END AS int)) "
    "                 ELSE substr(s, CAST(CASE WHEN trunc(p) > 0 THEN least(trunc(p), length(s) + 1) "
    "                 WHEN trunc(p) = 0 THEN 1 ELSE length(s) + trunc(p) + 1 END AS int), "
    "                 CAST(least(trunc(l), length(s) + 1) AS int)) END, '') AS varchar) END $$",
    "CREATE FUNCTION kaldo_sys.ora_instr(s text, sub text) RETURNS numeric LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT CAST(NULLIF(strpos(s, sub), -1) AS numeric) $$",
    "CREATE FUNCTION kaldo_sys.ora_instr(s text, sub text, p numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT kaldo_sys.ora_instr(s, sub, p, 1) $$",
    "CREATE FUNCTION kaldo_sys.ora_instr(s text, sub text, p numeric, occurrence numeric) RETURNS numeric "
    "LANGUAGE plpgsql IMMUTABLE AS $$ "
    "DECLARE start int; found int := 0; k int; "
    "BEGIN "
    "  IF s IS NULL OR sub IS NULL OR p IS NULL OR occurrence IS NULL THEN RETURN NULL; END IF; "
    "  IF occurrence < 1 THEN "
    "    RAISE EXCEPTION 'ORA-01428: argument ''%'' is out of range', kaldo_sys.ora_to_char(occurrence); "
    "  END IF; "
    "  IF trunc(p) = 0 THEN RETURN 0; END IF; "
    "  IF trunc(p) > length(s) OR -trunc(p) > length(s) THEN RETURN 0; END IF; "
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
    "$$ SELECT CAST(NULLIF(lpad(s, CAST(least(greatest(trunc(n), 0), 4000) AS int), ' '), '') AS varchar) $$",
    "CREATE FUNCTION kaldo_sys.ora_lpad(s text, n numeric, c text) RETURNS varchar LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT CAST(NULLIF(lpad(s, CAST(least(greatest(trunc(n), 0), 4000) AS int), c), '') AS varchar) $$",
    "CREATE FUNCTION kaldo_sys.ora_rpad(s text, n numeric) RETURNS varchar LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT CAST(NULLIF(rpad(s, CAST(least(greatest(trunc(n), 0), 4000) AS int), ' '), '') AS varchar) $$",
    "CREATE FUNCTION kaldo_sys.ora_rpad(s text, n numeric, c text) RETURNS varchar LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT CAST(NULLIF(rpad(s, CAST(least(greatest(trunc(n), 0), 4000) AS int), c), '') AS varchar) $$",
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
    // With a model of dates a number is a date, as the host's client sends
    // dates: days since 30/12/1899.
    "CREATE FUNCTION kaldo_sys.ora_to_char(n numeric, model text) RETURNS varchar LANGUAGE plpgsql IMMUTABLE AS $$ "
    "BEGIN "
    "  IF n IS NULL OR model IS NULL THEN RETURN NULL; END IF; "
    "  IF kaldo_sys.ora_is_date_model(model) THEN "
    "    RETURN kaldo_sys.ora_format_date(kaldo_sys.ora_date_of_days(n), model); "
    "  END IF; "
    "  RETURN kaldo_sys.ora_format_number(n, model); "
    "END $$",
    "CREATE FUNCTION kaldo_sys.ora_to_char(d timestamp) RETURNS varchar LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT kaldo_sys.ora_format_date(d, 'DD/MM/YYYY') $$",
    "CREATE FUNCTION kaldo_sys.ora_to_char(d timestamp, model text) RETURNS varchar LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT kaldo_sys.ora_format_date(d, model) $$",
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
    // LIKE on a number or a date: on its text likewise.
    "CREATE FUNCTION kaldo_sys.ora_like(n numeric, pattern text) RETURNS boolean LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT kaldo_sys.ora_to_char(n) OPERATOR(pg_catalog.~~) pattern $$",
    "CREATE FUNCTION kaldo_sys.ora_like(d timestamp, pattern text) RETURNS boolean LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT kaldo_sys.ora_to_char(d) OPERATOR(pg_catalog.~~) pattern $$",
    "CREATE FUNCTION kaldo_sys.ora_not_like(n numeric, pattern text) RETURNS boolean LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT kaldo_sys.ora_to_char(n) OPERATOR(pg_catalog.!~~) pattern $$",
    "CREATE FUNCTION kaldo_sys.ora_not_like(d timestamp, pattern text) RETURNS boolean LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT kaldo_sys.ora_to_char(d) OPERATOR(pg_catalog.!~~) pattern $$",
    "CREATE OPERATOR kaldo_sys.~~ (LEFTARG = numeric, RIGHTARG = text, FUNCTION = kaldo_sys.ora_like)",
    "CREATE OPERATOR kaldo_sys.~~ (LEFTARG = timestamp, RIGHTARG = text, FUNCTION = kaldo_sys.ora_like)",
    "CREATE OPERATOR kaldo_sys.!~~ (LEFTARG = numeric, RIGHTARG = text, FUNCTION = kaldo_sys.ora_not_like)",
    "CREATE OPERATOR kaldo_sys.!~~ (LEFTARG = timestamp, RIGHTARG = text, FUNCTION = kaldo_sys.ora_not_like)",
    // A text with a model is read as a number first (ORA-01722 when it is none).
    "CREATE FUNCTION kaldo_sys.ora_to_char(s text, model text) RETURNS varchar LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT kaldo_sys.ora_to_char(kaldo_sys.ora_to_number(s), model) $$",

    // Models. One of dates names a part of a date; any other is one of
    // numbers.
    "CREATE FUNCTION kaldo_sys.ora_is_date_model(model text) RETURNS boolean LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT upper(model) ~ '(YY|MM|DD|MON|HH|SS|RR|DY|DAY|AM|PM)' $$",
    // A number written by an Oracle number model, as the host's server
    // writes it (the server's own to_char differs at the edges: a model
    // without integer digits, an overflow, a trailing point). The model: an
    // optional FM, then digits (9, 0), group separators (',' or G, neither
    // first nor after the point) and at most one point ('.' or D), at least
    // one digit; D and G are the point and the comma. Digits are written from
    // the first significant one or the model's first 0; the sign takes the
    // place before the first character written; a number too long for the
    // model is all '#'.
    "CREATE FUNCTION kaldo_sys.ora_format_number(n numeric, model text) RETURNS varchar LANGUAGE plpgsql "
    "IMMUTABLE AS $$ "
    "DECLARE "
    "  m text := upper(model); fill boolean := false; point int := 0; slots int := 0; decimals int := 0; "
    "  first_zero int := -1; i int; c text; digits text; whole text; fraction text; negative boolean; "
    "  printed int; slot int := 0; from_right int; last_slot int := 0; out text := ''; keep int; "
    "  last_zero int := 0; k int := 0; sign text; at int; "
    "BEGIN "
    "  IF n IS NULL OR model IS NULL THEN RETURN NULL; END IF; "
    "  IF abs(n) >= 1e126 THEN RAISE EXCEPTION 'ORA-01426: numeric overflow'; END IF; "
    "  IF left(m, 2) = 'FM' THEN fill := true; m := substr(m, 3); END IF; "
    "  FOR i IN 1 .. length(m) LOOP "
    "    c := substr(m, i, 1); "
    "    IF c IN ('.', 'D') AND point = 0 THEN point := i; "
    "    ELSIF c IN ('9', '0') THEN "
    "      IF point = 0 THEN "
    "        IF c = '0' AND first_zero < 0 THEN first_zero := slots; END IF; "
    "        slots := slots + 1; "
    "      ELSE decimals := decimals + 1; END IF; "
    "    ELSIF c IN (',', 'G') AND i > 1 AND point = 0 THEN NULL; "
    "    ELSE RAISE EXCEPTION 'ORA-01481: invalid number format model'; "
    "    END IF; "
    "  END LOOP; "
    "  IF slots + decimals = 0 THEN RAISE EXCEPTION 'ORA-01481: invalid number format model'; END IF; "
    "  digits := CAST(abs(round(n, decimals)) AS text); "
    "  whole := split_part(digits, '.', 1); "
    "  IF whole = '0' THEN whole := ''; END IF; "
    "  fraction := rpad(split_part(digits, '.', 2), decimals, '0'); "
    "  negative := n < 0 AND (whole <> '' OR fraction ~ '[1-9]'); "
    "  IF length(whole) > slots THEN RETURN repeat('#', length(m) + 1); END IF; "
    "  printed := greatest(length(whole), CASE WHEN first_zero < 0 THEN 0 ELSE slots - first_zero END); "
    "  FOR i IN 1 .. CASE WHEN point = 0 THEN length(m) ELSE point - 1 END LOOP "
    "    c := substr(m, i, 1); "
    "    from_right := slots - slot; "
    "    IF c IN ('9', '0') THEN "
    "      slot := slot + 1; "
    "      last_slot := length(out) + 1; "
    "      IF from_right <= printed THEN "
    "        out := out || CASE WHEN length(whole) - from_right >= 0 "
    "                      THEN substr(whole, length(whole) - from_right + 1, 1) ELSE '0' END; "
    "      ELSE out := out || ' '; END IF; "
    "    ELSE "
    "      out := out || CASE WHEN from_right < printed THEN ',' ELSE ' ' END; "
    "    END IF; "
    "  END LOOP; "
    "  IF printed = 0 AND decimals = 0 AND last_slot > 0 THEN out := overlay(out PLACING '0' FROM last_slot); END IF; "
    "  IF point > 0 THEN "
    "    keep := length(fraction); "
    "    IF fill THEN "
    "      FOR i IN point + 1 .. length(m) LOOP "
    "        c := substr(m, i, 1); "
    "        IF c = '0' THEN k := k + 1; last_zero := k; ELSIF c = '9' THEN k := k + 1; END IF; "
    "      END LOOP; "
    "      WHILE keep > last_zero AND substr(fraction, keep, 1) = '0' LOOP keep := keep - 1; END LOOP; "
    "    END IF; "
    "    out := out || '.' || left(fraction, keep); "
    "  END IF; "
    "  sign := CASE WHEN negative THEN '-' WHEN fill THEN '' ELSE ' ' END; "
    "  IF ltrim(out, ' ') = '' THEN out := sign || out; "
    "  ELSE at := length(out) - length(ltrim(out, ' ')) + 1; out := left(out, at - 1) || sign || substr(out, at); "
    "  END IF; "
    "  IF fill THEN out := ltrim(out, ' '); END IF; "
    "  RETURN CAST(out AS varchar); "
    "END $$",
    // A date written by an Oracle date model: SYYYY YYYY YYY YY Y RRRR RR
    // MONTH MON MM DDD DD DAY DY D HH24 HH12 HH MI SS AM PM, FM (which turns
    // the fill mode on and off for the rest of the model), "quoted text" and
    // punctuation; names keep the case they are written in. Each element is
    // written by the server's to_char, but for SYYYY (the sign of the year)
    // and RR/RRRR (written as the year they read). A date outside the
    // server's calendar is refused.
    "CREATE FUNCTION kaldo_sys.ora_format_date(d timestamp, model text) RETURNS varchar LANGUAGE plpgsql "
    "IMMUTABLE AS $$ "
    "DECLARE "
    "  elements text[] := ARRAY['SYYYY', 'YYYY', 'YYY', 'YY', 'Y', 'RRRR', 'RR', 'MONTH', 'MON', 'MM', 'DDD', "
    "    'DD', 'DAY', 'DY', 'D', 'HH24', 'HH12', 'HH', 'MI', 'SS', 'AM', 'PM', 'FM']; "
    "  out text := ''; fill boolean := false; i int := 1; k int; c text; e text; written text; element text; "
    "BEGIN "
    "  IF d IS NULL OR model IS NULL THEN RETURN NULL; END IF; "
    "  IF d < timestamp '4712-01-01 00:00:00 BC' OR d >= timestamp '10000-01-01 00:00:00' THEN "
    "    RAISE EXCEPTION 'ORA-01841: (full) year must be between -4713 and +9999, and not be 0'; "
    "  END IF; "
    "  WHILE i <= length(model) LOOP "
    "    c := substr(model, i, 1); "
    "    IF c = '\"' THEN "
    "      k := strpos(substr(model, i + 1), '\"'); "
    "      IF k = 0 THEN RAISE EXCEPTION 'ORA-01861: literal does not match format string'; END IF; "
    "      out := out || substr(model, i + 1, k - 1); "
    "      i := i + k + 1; "
    "      CONTINUE; "
    "    END IF; "
    "    IF c !~ '[A-Za-z]' THEN out := out || c; i := i + 1; CONTINUE; END IF; "
    "    written := NULL; "
    "    FOREACH element IN ARRAY elements LOOP "
    "      IF upper(substr(model, i, length(element))) = element THEN "
    "        written := substr(model, i, length(element)); EXIT; "
    "      END IF; "
    "    END LOOP; "
    "    IF written IS NULL THEN RAISE EXCEPTION 'ORA-01821: date format not recognized'; END IF; "
    "    i := i + length(written); "
    "    e := upper(written); "
    "    IF e = 'FM' THEN fill := NOT fill; CONTINUE; END IF; "
    "    IF e = 'SYYYY' THEN "
    "      out := out || CASE WHEN d < timestamp '0001-01-01 00:00:00' THEN '-' WHEN fill THEN '' ELSE ' ' END; "
    "      e := 'YYYY'; "
    "    ELSIF e = 'RRRR' THEN e := 'YYYY'; "
    "    ELSIF e = 'RR' THEN e := 'YY'; "
    "    ELSIF e IN ('MONTH', 'MON', 'DAY', 'DY', 'AM', 'PM') THEN e := written; "
    "    END IF; "
    "    out := out || to_char(d, CASE WHEN fill THEN 'FM' ELSE '' END || e); "
    "  END LOOP; "
    "  RETURN CAST(out AS varchar); "
    "END $$",
    // A number read as a date: days since 30/12/1899, within the server's
    // calendar.
    "CREATE FUNCTION kaldo_sys.ora_date_of_days(n numeric) RETURNS timestamp(0) LANGUAGE plpgsql IMMUTABLE AS $$ "
    "BEGIN "
    "  IF n IS NULL THEN RETURN NULL; END IF; "
    "  IF n < -2414616 OR n >= 2958466 THEN "
    "    RAISE EXCEPTION 'ORA-01841: (full) year must be between -4713 and +9999, and not be 0'; "
    "  END IF; "
    "  RETURN CAST(timestamp '1899-12-30 00:00:00' + CAST(n AS float8) * interval '1 day' AS timestamp(0)); "
    "END $$",
    // A date text read by an Oracle date model, as the host's server reads
    // it: blanks before each field are skipped, a punctuation of the model
    // passes over one punctuation of the text, numbers take at most their
    // element's digits, names their full or three-letter form; YY is of the
    // 2000s and RR of the fifty years either side of 2000; a model without a
    // year is refused; each field out of its range has its own error.
    "CREATE FUNCTION kaldo_sys.ora_to_date(s text, model text) RETURNS timestamp(0) LANGUAGE plpgsql IMMUTABLE AS $$ "
    "DECLARE "
    "  elements text[] := ARRAY['SYYYY', 'YYYY', 'YYY', 'YY', 'Y', 'RRRR', 'RR', 'MONTH', 'MON', 'MM', 'DDD', "
    "    'DD', 'DAY', 'DY', 'D', 'HH24', 'HH12', 'HH', 'MI', 'SS', 'AM', 'PM', 'FM']; "
    "  months text[] := ARRAY['JANUARY', 'FEBRUARY', 'MARCH', 'APRIL', 'MAY', 'JUNE', 'JULY', 'AUGUST', "
    "    'SEPTEMBER', 'OCTOBER', 'NOVEMBER', 'DECEMBER']; "
    "  days text[] := ARRAY['SUNDAY', 'MONDAY', 'TUESDAY', 'WEDNESDAY', 'THURSDAY', 'FRIDAY', 'SATURDAY']; "
    "  i int := 1; p int := 1; k int; c text; e text; written text; element text; digits text; names text[]; "
    "  candidate text; found int; y int := 0; mo int := 1; dd int := 1; hh int := 0; mi int := 0; ss int := 0; "
    "  pm boolean := false; twelve boolean := false; "
    "BEGIN "
    "  IF s IS NULL OR model IS NULL THEN RETURN NULL; END IF; "
    "  WHILE i <= length(model) LOOP "
    "    c := substr(model, i, 1); "
    "    IF c = '\"' OR c !~ '[A-Za-z]' THEN "
    "      IF c = '\"' THEN "
    "        k := strpos(substr(model, i + 1), '\"'); "
    "        IF k = 0 THEN RAISE EXCEPTION 'ORA-01861: literal does not match format string'; END IF; "
    "        written := substr(model, i + 1, k - 1); "
    "        i := i + k + 1; "
    "      ELSE written := c; i := i + 1; END IF; "
    "      WHILE substr(s, p, 1) = ' ' LOOP p := p + 1; END LOOP; "
    "      IF written <> ' ' AND p <= length(s) AND substr(s, p, 1) !~ '[A-Za-z0-9]' THEN p := p + 1; END IF; "
    "      CONTINUE; "
    "    END IF; "
    "    written := NULL; "
    "    FOREACH element IN ARRAY elements LOOP "
    "      IF upper(substr(model, i, length(element))) = element THEN written := element; EXIT; END IF; "
    "    END LOOP; "
    "    IF written IS NULL THEN RAISE EXCEPTION 'ORA-01821: date format not recognized'; END IF; "
    "    i := i + length(written); "
    "    e := written; "
    "    CONTINUE WHEN e = 'FM'; "
    "    WHILE substr(s, p, 1) = ' ' LOOP p := p + 1; END LOOP; "
    "    IF e IN ('MONTH', 'MON', 'DAY', 'DY') THEN "
    "      names := CASE WHEN e IN ('MONTH', 'MON') THEN months ELSE days END; "
    "      found := 0; "
    "      FOR k IN 1 .. array_length(names, 1) LOOP "
    "        FOREACH candidate IN ARRAY ARRAY[names[k], left(names[k], 3)] LOOP "
    "          CONTINUE WHEN e IN ('MON', 'DY') AND length(candidate) <> 3; "
    "          IF upper(substr(s, p, length(candidate))) = candidate THEN "
    "            p := p + length(candidate); found := k; EXIT; "
    "          END IF; "
    "        END LOOP; "
    "        EXIT WHEN found > 0; "
    "      END LOOP; "
    "      IF found = 0 THEN RAISE EXCEPTION 'ORA-01861: literal does not match format string'; END IF; "
    "      IF e IN ('MONTH', 'MON') THEN mo := found; END IF; "
    "    ELSIF e IN ('AM', 'PM') THEN "
    "      IF upper(substr(s, p, 2)) NOT IN ('AM', 'PM') THEN "
    "        RAISE EXCEPTION 'ORA-01861: literal does not match format string'; "
    "      END IF; "
    "      pm := upper(substr(s, p, 2)) = 'PM'; "
    "      p := p + 2; "
    "    ELSE "
    "      digits := substring(substr(s, p) FROM '^[0-9]{1,' || CASE WHEN e IN ('SYYYY', 'YYYY', 'RRRR', 'YYY', 'Y') "
    "        THEN 4 WHEN e = 'DDD' THEN 3 WHEN e = 'D' THEN 1 ELSE 2 END || '}'); "
    "      IF digits IS NULL THEN RAISE EXCEPTION 'ORA-01861: literal does not match format string'; END IF; "
    "      p := p + length(digits); "
    "      k := CAST(digits AS int); "
    "      CASE "
    "        WHEN e IN ('SYYYY', 'YYYY', 'RRRR', 'YYY', 'Y') THEN y := k; "
    "        WHEN e = 'YY' THEN y := 2000 + k; "
    "        WHEN e = 'RR' THEN y := CASE WHEN k < 50 THEN 2000 + k ELSE 1900 + k END; "
    "        WHEN e = 'MM' THEN mo := k; "
    "        WHEN e = 'DD' THEN dd := k; "
    "        WHEN e = 'HH24' THEN hh := k; "
    "        WHEN e IN ('HH', 'HH12') THEN hh := k; twelve := true; "
    "        WHEN e = 'MI' THEN mi := k; "
    "        WHEN e = 'SS' THEN ss := k; "
    "        ELSE NULL; "
    "      END CASE; "
    "    END IF; "
    "  END LOOP; "
    "  WHILE substr(s, p, 1) = ' ' LOOP p := p + 1; END LOOP; "
    "  IF p <= length(s) THEN "
    "    RAISE EXCEPTION 'ORA-01830: date format picture ends before converting entire input string'; "
    "  END IF; "
    "  IF twelve THEN "
    "    IF hh < 1 OR hh > 12 THEN RAISE EXCEPTION 'ORA-01849: hour must be between 1 and 12'; END IF; "
    "    hh := hh % 12 + CASE WHEN pm THEN 12 ELSE 0 END; "
    "  END IF; "
    "  IF hh > 23 THEN RAISE EXCEPTION 'ORA-01850: hour must be between 0 and 23'; END IF; "
    "  IF mi > 59 THEN RAISE EXCEPTION 'ORA-01851: minutes must be between 0 and 59'; END IF; "
    "  IF ss > 59 THEN RAISE EXCEPTION 'ORA-01852: seconds must be between 0 and 59'; END IF; "
    "  IF y = 0 THEN "
    "    RAISE EXCEPTION 'ORA-01841: (full) year must be between -4713 and +9999, and not be 0'; "
    "  END IF; "
    "  IF mo < 1 OR mo > 12 THEN RAISE EXCEPTION 'ORA-01843: not a valid month'; END IF; "
    "  IF dd < 1 OR dd > 31 THEN "
    "    RAISE EXCEPTION 'ORA-01847: day of month must be between 1 and last day of month'; "
    "  END IF; "
    "  IF dd > extract(day FROM make_date(y, mo, 1) + interval '1 month' - interval '1 day') THEN "
    "    RAISE EXCEPTION 'ORA-01839: date not valid for month specified'; "
    "  END IF; "
    "  RETURN make_timestamp(y, mo, dd, hh, mi, ss); "
    "END $$",
    // Without a model: the first of the host's default models that reads it.
    "CREATE FUNCTION kaldo_sys.ora_to_date(s text) RETURNS timestamp(0) LANGUAGE plpgsql IMMUTABLE AS $$ "
    "DECLARE model text; "
    "BEGIN "
    "  IF s IS NULL THEN RETURN NULL; END IF; "
    "  FOREACH model IN ARRAY ARRAY['DD/MM/YYYY HH24:MI:SS', 'DD/MM/YYYY', 'YYYY-MM-DD HH24:MI:SS', 'YYYY-MM-DD'] LOOP "
    "    BEGIN "
    "      RETURN kaldo_sys.ora_to_date(s, model); "
    "    EXCEPTION WHEN OTHERS THEN NULL; "
    "    END; "
    "  END LOOP; "
    "  RAISE EXCEPTION 'ORA-01861: literal does not match format string'; "
    "END $$",
    "CREATE FUNCTION kaldo_sys.ora_to_date(n numeric) RETURNS timestamp(0) LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT kaldo_sys.ora_date_of_days(n) $$",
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
    // A month beyond the server's calendar (January 4712 BC to December
    // 9999) is refused before it is computed. PostgreSQL numbers the years
    // before Christ -1, -2...: the astronomical year is one more.
    "CREATE FUNCTION kaldo_sys.ora_add_months(d timestamp, n numeric) RETURNS timestamp(0) LANGUAGE plpgsql "
    "IMMUTABLE AS $$ "
    "DECLARE y numeric; target numeric; "
    "BEGIN "
    "  IF d IS NULL OR n IS NULL THEN RETURN NULL; END IF; "
    "  y := extract(year FROM d); "
    "  IF y < 0 THEN y := y + 1; END IF; "
    "  target := y * 12 + extract(month FROM d) - 1 + trunc(n); "
    "  IF target < -4711 * 12 OR target > 9999 * 12 + 11 THEN "
    "    RAISE EXCEPTION 'ORA-01839: date not valid for month specified'; "
    "  END IF; "
    "  RETURN CAST(CASE WHEN date_trunc('day', d) = date_trunc('month', d) + interval '1 month' - interval '1 day' "
    "    THEN date_trunc('month', d) + (CAST(trunc(n) AS int) + 1) * interval '1 month' - interval '1 day' "
    "         + (d OPERATOR(pg_catalog.-) date_trunc('day', d)) "
    "    ELSE d + CAST(trunc(n) AS int) * interval '1 month' END AS timestamp(0)); "
    "END $$",
    "CREATE FUNCTION kaldo_sys.ora_add_months(d numeric, n numeric) RETURNS timestamp(0) LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT kaldo_sys.ora_add_months(kaldo_sys.ora_date_of_days(d), n) $$",
    // A text is read as a number, and that as a date.
    "CREATE FUNCTION kaldo_sys.ora_add_months(d text, n numeric) RETURNS timestamp(0) LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT kaldo_sys.ora_add_months(kaldo_sys.ora_to_number(d), n) $$",
    "CREATE FUNCTION kaldo_sys.ora_last_day(d numeric) RETURNS timestamp(0) LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT kaldo_sys.ora_last_day(kaldo_sys.ora_date_of_days(d)) $$",
    "CREATE FUNCTION kaldo_sys.ora_months_between(a numeric, b numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT kaldo_sys.ora_months_between(kaldo_sys.ora_date_of_days(a), kaldo_sys.ora_date_of_days(b)) $$",
    "CREATE FUNCTION kaldo_sys.ora_months_between(a timestamp, b numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT kaldo_sys.ora_months_between(a, kaldo_sys.ora_date_of_days(b)) $$",
    "CREATE FUNCTION kaldo_sys.ora_months_between(a numeric, b timestamp) RETURNS numeric LANGUAGE sql IMMUTABLE AS "
    "$$ SELECT kaldo_sys.ora_months_between(kaldo_sys.ora_date_of_days(a), b) $$",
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

// Needs an open transaction on the session: SET LOCAL lasts until the transaction ends and has no
// effect outside one. With body checks on, PostgreSQL would refuse the two-argument ora_substr,
// whose SQL body calls the three-argument form created just after it. The role kaldo_user must
// already exist for the grant near the end, and the session's role must be allowed to create a
// schema. This is a one-time installation per database: IF NOT EXISTS covers the schema alone, so
// on a second run the plain CREATE VIEW of dual meets an existing relation and is refused.
void installOracleFunctions(PgSession& admin) {
    // Some of them call others defined further on.
    admin.run("SET LOCAL check_function_bodies = off");
    // Statements go out one at a time, in table order, and that order matters even with body
    // checks off. The setting relaxes what a function body may mention, but CREATE OPERATOR still
    // looks up its function at once: ora_like and ora_not_like must come before the ~~ and !~~
    // operators, and ora_date_plus before the + on a timestamp and a number. The schema comes
    // first because every later name lives in it, and the grants come after the objects they name.
    // A new function may call one further down the table; a new operator must follow its function.
    for (const char* statement : kStatements)
        admin.run(statement);
}

}  // namespace pgdb
