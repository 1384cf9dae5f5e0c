#include "platform/pgdb/PgSession.h"

#include "platform/db/DbError.h"
#include "platform/db/ServerErrors.h"
#include "platform/pgdb/PgErrors.h"
#include "platform/text/DateTime.h"
#include "platform/text/Numbers.h"

#include <libpq-fe.h>

#include <cmath>
#include <cstdio>
#include <string_view>

namespace pgdb {

namespace {

// Type OIDs of PostgreSQL's built-in types (pg_type.dat).
constexpr Oid kInt2 = 21, kInt4 = 23, kInt8 = 20, kFloat4 = 700, kFloat8 = 701, kNumeric = 1700;
constexpr Oid kDate = 1082, kTimestamp = 1114, kTimestampTz = 1184;
constexpr Oid kVarchar = 1043, kBpchar = 1042, kText = 25;

db::ColumnInfo describe(const PGresult* r, int column) {
    db::ColumnInfo c;
    c.name = PQfname(r, column);
    const int mod = PQfmod(r, column);
    switch (PQftype(r, column)) {
    case kNumeric:
        if (mod < 4) {
            c.type = db::FieldType::Double;
        } else {
            c.precision = ((mod - 4) >> 16) & 0xffff;
            c.scale = (mod - 4) & 0xffff;
            c.type = c.scale > 0 ? db::FieldType::FmtBcd : db::FieldType::Bcd;
        }
        break;
    case kInt2:
    case kInt4:
    case kInt8:
        c.type = db::FieldType::Bcd;
        c.precision = 38;
        break;
    case kFloat4:
    case kFloat8:
        c.type = db::FieldType::Double;
        break;
    case kDate:
    case kTimestamp:
    case kTimestampTz:
        c.type = db::FieldType::DateTime;
        break;
    case kVarchar:
    case kBpchar:
        c.type = db::FieldType::Text;
        c.precision = mod > 4 ? mod - 4 : 0;
        break;
    case kText:
        c.type = db::FieldType::Text;
        break;
    default:
        break;
    }
    return c;
}

struct ResultFree {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

// "YYYY-MM-DD[ HH:MM:SS[.ffffff]][ BC]", the server's ISO output; its year
// N BC is the astronomical year 1 - N.
db::Value dateTimeValue(const char* text) {
    text::CivilDateTime c;
    double seconds = 0;
    const int read = std::sscanf(text, "%d-%d-%d %d:%d:%lf", &c.year, &c.month, &c.day, &c.hour, &c.minute, &seconds);
    if (read < 3)
        return db::Value::text(text);
    if (std::string_view(text).ends_with(" BC"))
        c.year = 1 - c.year;
    // The host's dates end with the year 9999; PostgreSQL's go further.
    if (c.year > 9999)
        throw db::DbError(db::ora::kYearOutOfRange);
    c.second = static_cast<int>(seconds);
    c.millisecond = static_cast<int>((seconds - c.second) * 1000 + 0.5);
    return db::Value::dateTime(text::encodeDateTime(c));
}

db::Value valueOf(const PGresult* r, int row, int column) {
    if (PQgetisnull(r, row, column))
        return {};
    const char* text = PQgetvalue(r, row, column);
    switch (PQftype(r, column)) {
    case kInt2:
    case kInt4:
    case kInt8:
        return db::Value::integer(std::stoll(text));
    case kFloat4:
    case kFloat8:
    case kNumeric:
        // The host's NUMBER holds magnitudes below 1e126; PostgreSQL's
        // numeric holds more, which the client never receives as a value.
        if (const auto n = text::parseNumberInvariant(text); n && std::fabs(*n) < 1e126)
            return db::Value::number(*n);
        throw db::DbError(db::ora::kNumericOverflow);
    case kDate:
    case kTimestamp:
    case kTimestampTz:
        return dateTimeValue(text);
    default:
        return db::Value::text(text);
    }
}

// Whether a missing relation the server names ("relation \"x.y\" does not
// exist") is the sequence of a NEXTVAL or CURRVAL of `sql`, as the dialect
// writes them: nextval('x.y').
bool isSequenceStep(const std::string& sql, const std::string& message) {
    const size_t open = message.find('"'), close = message.find('"', open + 1);
    if (open == std::string::npos || close == std::string::npos)
        return false;
    const std::string relation = message.substr(open + 1, close - open - 1);
    return sql.find("nextval('" + relation + "')") != std::string::npos ||
           sql.find("currval('" + relation + "')") != std::string::npos;
}

// A refused logon and an unreachable server, told apart by libpq's text:
// a failed connection carries no SQLSTATE.
std::string logonMessage(const std::string& libpqText) {
    for (const char* refused : {"password authentication failed", "no password supplied", "does not exist",
                                "authentication failed", "no pg_hba.conf entry"})
        if (libpqText.find(refused) != std::string::npos)
            return db::ora::kLogonDenied;
    return db::ora::kNoListener;
}

}  // namespace

void PgSession::Closer::operator()(pg_conn* c) const { PQfinish(c); }

PgSession::PgSession(const std::string& uri, const std::string& user, const std::string& password) : user_(user) {
    // The URI first: the user and password given apart override what it says.
    std::vector<const char*> keys{"dbname"}, values{uri.c_str()};
    if (!user.empty()) {
        keys.push_back("user");
        values.push_back(user.c_str());
    }
    // Without a password here, libpq takes the URI's, PGPASSWORD or ~/.pgpass.
    if (!password.empty()) {
        keys.push_back("password");
        values.push_back(password.c_str());
    }
    keys.push_back("client_encoding");
    values.push_back("UTF8");
    keys.push_back(nullptr);
    values.push_back(nullptr);
    conn_.reset(PQconnectdbParams(keys.data(), values.data(), 1));
    if (!conn_)
        throw db::DbError(db::ora::kNoListener);
    if (PQstatus(conn_.get()) != CONNECTION_OK)
        throw db::DbError(logonMessage(PQerrorMessage(conn_.get())));
    if (user_.empty())
        user_ = PQuser(conn_.get());
    // The server's notices (a name cut to its length, an object that
    // already exists) are for an administrator's console, not for the
    // analyst's: libpq would print them on stderr.
    PQsetNoticeProcessor(conn_.get(), [](void*, const char*) {}, nullptr);
}

namespace {

constexpr size_t kMaxPreparedStatements = 256;

// Parameters as libpq takes them: texts (null pointers for NULL) and the
// type each is declared with, 0 leaving it to the server.
struct EncodedParameters {
    std::vector<std::string> texts;
    std::vector<const char*> pointers;
    std::vector<Oid> types;
    std::string typeKey;   // one letter a parameter, for the prepared statements' key
};

EncodedParameters encode(const std::vector<db::Value>& parameters) {
    EncodedParameters e;
    e.texts.reserve(parameters.size());   // never grows further: the pointers stay valid
    for (const db::Value& p : parameters) {
        Oid type = 0;
        if (p.isNull()) {
            e.texts.emplace_back();
            e.pointers.push_back(nullptr);
            e.types.push_back(type);
            e.typeKey += 'u';
            continue;
        }
        switch (p.kind()) {
        case db::ValueKind::Integer:
            type = kNumeric;
            e.texts.push_back(std::to_string(p.asInteger()));
            break;
        case db::ValueKind::Double:
            type = kNumeric;
            e.texts.push_back(text::formatNumberInvariant(p.asDouble()));
            break;
        case db::ValueKind::DateTime: {
            type = kTimestamp;
            const text::CivilDateTime c = text::decodeDateTime(p.asDateTime());
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d%s", c.year > 0 ? c.year : 1 - c.year,
                          c.month, c.day, c.hour, c.minute, c.second, c.millisecond, c.year > 0 ? "" : " BC");
            e.texts.emplace_back(buffer);
            break;
        }
        default: e.texts.push_back(p.asText()); break;
        }
        e.pointers.push_back(e.texts.back().c_str());
        e.types.push_back(type);
        e.typeKey += type == kNumeric ? 'n' : type == kTimestamp ? 'd' : 'u';
    }
    return e;
}

// The host's words for a failure of `sql`.
std::string failureOf(const std::string& sql, const PGresult* r) {
    const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    const char* table = PQresultErrorField(r, PG_DIAG_TABLE_NAME);
    const char* column = PQresultErrorField(r, PG_DIAG_COLUMN_NAME);
    if (state && std::string(state) == "23502" && table && column)
        return "ORA-01400: cannot insert NULL into (\"" + text::upper(table) + "\".\"" + text::upper(column) + "\")";
    if (state && std::string(state) == "42P01" && isSequenceStep(sql, PQresultErrorMessage(r)))
        return db::ora::kSequenceNotFound;
    return serverMessage(state ? state : "", PQresultErrorMessage(r));
}

PgResult rowsOf(PGresult* r) {
    PgResult out;
    if (!r)
        return out;
    const int columns = PQnfields(r);
    for (int c = 0; c < columns; ++c) {
        out.columns.emplace_back(PQfname(r, c));
        out.described.push_back(describe(r, c));
    }
    const int rows = PQntuples(r);
    out.rows.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        std::vector<db::Value> values;
        values.reserve(columns);
        for (int c = 0; c < columns; ++c)
            values.push_back(valueOf(r, row, c));
        out.rows.push_back(std::move(values));
    }
    if (const char* affected = PQcmdTuples(r); affected && *affected)
        out.rowsAffected = std::stoll(affected);
    return out;
}

}  // namespace

PgResult PgSession::run(const std::string& sql, const std::vector<db::Value>& parameters) {
    return exchange({sql, parameters, false});
}

PgResult PgSession::runPrepared(const std::string& sql, const std::vector<db::Value>& parameters) {
    return exchange({sql, parameters, true});
}

void PgSession::defer(std::string command) { deferred_.push_back({std::move(command), {}, false}); }

void PgSession::deferPrepared(std::string sql, std::vector<db::Value> parameters) {
    deferred_.push_back({std::move(sql), std::move(parameters), true});
}

void PgSession::discardDeferredAfter(const std::string& command) {
    for (auto it = deferred_.rbegin(); it != deferred_.rend(); ++it)
        if (it->sql == command) {
            deferred_.erase(it.base(), deferred_.end());
            return;
        }
    deferred_.clear();
}

void PgSession::flushDeferred() {
    if (deferred_.empty())
        return;
    // The last deferred command goes as the statement of the exchange.
    Deferred last = std::move(deferred_.back());
    deferred_.pop_back();
    exchange(std::move(last));
}

PgSession::~PgSession() = default;

// One round trip: the deferred commands and statements, then `statement`,
// each prepared first when it is new and to be kept, and a sync point, sent
// together through libpq's pipeline; then their results in the same order.
// The first failure is the exchange's; the server skips what follows it up
// to the sync.
PgResult PgSession::exchange(Deferred statement) {
    pg_conn* conn = conn_.get();
    std::vector<Deferred> items = std::move(deferred_);
    deferred_.clear();
    items.push_back(std::move(statement));

    // A connection the server closed (it stopped, or an administrator ended
    // the session) is the host's lost channel, and from then on no connection.
    if (PQstatus(conn) == CONNECTION_BAD)
        throw db::DbError(db::ora::kNotConnected);
    auto lost = [conn] {
        return db::DbError(PQstatus(conn) == CONNECTION_BAD ? std::string(db::ora::kConnectionLost)
                                                            : std::string("PostgreSQL: ") + PQerrorMessage(conn));
    };

    // What the server answers, command by command: the item it belongs to,
    // and for a preparation the key it is kept under.
    struct Sent {
        size_t item;
        std::string preparedKey;   // a preparation's; empty for an execution
        std::string name;
    };
    std::vector<Sent> commands;
    std::unordered_map<std::string, std::string> preparing;   // in this exchange
    if (PQenterPipelineMode(conn) != 1)
        throw lost();
    bool sent = true;
    for (size_t i = 0; i < items.size() && sent; ++i) {
        const Deferred& item = items[i];
        const EncodedParameters p = encode(item.parameters);
        const int count = static_cast<int>(item.parameters.size());
        if (!item.prepared) {
            sent = PQsendQueryParams(conn, item.sql.c_str(), count, p.types.data(), p.pointers.data(), nullptr,
                                     nullptr, 0) == 1;
            commands.push_back({i, {}, {}});
            continue;
        }
        std::string key = item.sql + '\0' + p.typeKey;
        std::string name;
        if (auto known = prepared_.find(key); known != prepared_.end()) {
            name = known->second;
        } else if (auto pending = preparing.find(key); pending != preparing.end()) {
            name = pending->second;
        } else {
            if (prepared_.size() + preparing.size() >= kMaxPreparedStatements) {
                sent = PQsendQueryParams(conn, "DEALLOCATE ALL", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
                // Statements prepared earlier in this exchange are gone too.
                for (Sent& earlier : commands)
                    earlier.preparedKey.clear();
                commands.push_back({i, {}, {}});
                prepared_.clear();
                preparing.clear();
            }
            name = "prec_" + std::to_string(++preparedCount_);
            sent = sent && PQsendPrepare(conn, name.c_str(), item.sql.c_str(), count, p.types.data()) == 1;
            commands.push_back({i, key, name});
            preparing.emplace(std::move(key), name);
        }
        sent = sent && PQsendQueryPrepared(conn, name.c_str(), count, p.pointers.data(), nullptr, nullptr, 0) == 1;
        commands.push_back({i, {}, {}});
    }
    sent = sent && PQpipelineSync(conn) == 1;
    if (!sent) {
        const db::DbError error = lost();
        while (Result r{PQgetResult(conn)}) {
        }
        PQexitPipelineMode(conn);
        throw error;
    }

    // Results arrive command by command, each ended by a null; the sync's last.
    size_t index = 0;
    std::string failure;
    Result rows;
    while (true) {
        Result r(PQgetResult(conn));
        if (!r) {
            if (PQstatus(conn) == CONNECTION_BAD || ++index > commands.size()) {
                failure = lost().what();
                break;
            }
            continue;
        }
        const ExecStatusType status = PQresultStatus(r.get());
        if (status == PGRES_PIPELINE_SYNC)
            break;
        if (index >= commands.size())
            continue;
        const Sent& command = commands[index];
        if (status == PGRES_FATAL_ERROR || status == PGRES_NONFATAL_ERROR || status == PGRES_BAD_RESPONSE) {
            if (failure.empty())
                failure = failureOf(items[command.item].sql, r.get());
        } else if (!command.preparedKey.empty() && status == PGRES_COMMAND_OK) {
            prepared_.emplace(command.preparedKey, command.name);
        } else if (index + 1 == commands.size() && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)) {
            rows = std::move(r);
        }
    }
    PQexitPipelineMode(conn);
    if (PQstatus(conn) == CONNECTION_BAD)
        failure = db::ora::kConnectionLost;
    if (!failure.empty())
        throw db::DbError(failure);
    return rowsOf(rows.get());
}

long long PgSession::copyIn(const std::string& sql, const std::function<bool(std::string& chunk)>& next) {
    flushDeferred();
    pg_conn* conn = conn_.get();
    {
        Result start(PQexec(conn, sql.c_str()));
        if (!start)
            throw db::DbError(std::string("PostgreSQL: ") + PQerrorMessage(conn));
        if (PQresultStatus(start.get()) != PGRES_COPY_IN) {
            const char* state = PQresultErrorField(start.get(), PG_DIAG_SQLSTATE);
            throw db::DbError(serverMessage(state ? state : "", PQresultErrorMessage(start.get())));
        }
    }
    auto send = [&](const std::string& chunk) {
        if (PQputCopyData(conn, chunk.data(), static_cast<int>(chunk.size())) != 1)
            throw db::DbError(std::string("PostgreSQL: ") + PQerrorMessage(conn));
    };
    std::string chunk;
    try {
        while (true) {
            chunk.clear();
            const bool more = next(chunk);
            if (!chunk.empty())
                send(chunk);
            if (!more)
                break;
        }
    } catch (...) {
        PQputCopyEnd(conn, "the client ended the copy");
        while (Result r{PQgetResult(conn)}) {
        }
        throw;
    }
    if (PQputCopyEnd(conn, nullptr) != 1)
        throw db::DbError(std::string("PostgreSQL: ") + PQerrorMessage(conn));
    long long rows = 0;
    std::string failure;
    while (Result r{PQgetResult(conn)}) {
        if (PQresultStatus(r.get()) == PGRES_COMMAND_OK) {
            if (const char* copied = PQcmdTuples(r.get()); copied && *copied)
                rows = std::stoll(copied);
        } else if (failure.empty()) {
            const char* state = PQresultErrorField(r.get(), PG_DIAG_SQLSTATE);
            failure = serverMessage(state ? state : "", PQresultErrorMessage(r.get()));
        }
    }
    if (!failure.empty())
        throw db::DbError(failure);
    return rows;
}

std::string PgSession::passwordVerifier(const std::string& role, const std::string& password) {
    char* verifier = PQencryptPasswordConn(conn_.get(), password.c_str(), role.c_str(), "scram-sha-256");
    if (!verifier)
        throw db::DbError(std::string("PostgreSQL: ") + PQerrorMessage(conn_.get()));
    std::string out = verifier;
    PQfreemem(verifier);
    return out;
}

}  // namespace pgdb
