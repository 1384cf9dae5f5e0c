#pragma once
// The helpers that the dialect's PostgreSQL statements call, in the schema
// kaldo_sys: Oracle's date arithmetic in days (operators on timestamp and
// numeric), its functions where PostgreSQL's own behave otherwise (TRUNC and
// ROUND on dates, SUBSTR, INSTR, the padding and trimming functions with
// NULL for an empty text, TO_CHAR, TO_DATE, TO_NUMBER, ADD_MONTHS...), UPPER,
// LOWER and LIKE on the text of a number or a date, DUAL and USER.
namespace pgdb {

class PgSession;

// Creates them; run by the administrator inside the installation's transaction.
void installOracleFunctions(PgSession& admin);

}  // namespace pgdb
