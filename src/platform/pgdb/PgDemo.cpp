/*
 * Fills a PostgreSQL database with demo data by building it first as SQLite files in a temporary
 * folder and streaming them over. createServerDemo drives the run: it checks the target folder,
 * opens a transaction, makes sure the schema is there and empty, builds the files, copies them,
 * writes the settings and commits. Rows pass from an SQLite statement through appendCopyValue into
 * text chunks that copyTable feeds to COPY. The steps share one administrator session, so they
 * fall under the same transaction, and the temporary folder must outlive the copy.
 */
#include "platform/pgdb/PgDemo.h"

#include "platform/hostdb/Schema.h"
#include "platform/hostdb/demo/DemoBuild.h"
#include "platform/hostdb/schema/CreationGuard.h"
#include "platform/hostdb/schema/OwnerSchemas.h"
#include "platform/hostdb/schema/SqliteHandle.h"
#include "platform/pgdb/PgAdmin.h"
#include "platform/pgdb/PgSchema.h"
#include "platform/pgdb/PgSession.h"
#include "platform/pgdb/PgTransaction.h"
#include "platform/text/DateTime.h"
#include "platform/text/Numbers.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace pgdb {

namespace {

constexpr const char* kRole = "KALDO_USER";
// 262144 bytes. The size is tested between rows, so a chunk may exceed this by up to one row, but
// a row is never split.
constexpr std::size_t kCopyChunk = 1 << 18;

// A folder of our own under the system's temporary folder, removed with
// everything in it when the object dies.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "precificacao-demo-XXXXXX").string();
        // mkdtemp replaces the X's in place, so the string must be writable, and it holds the real
        // name only after the call.
        if (!::mkdtemp(pattern.data()))
            throw std::system_error(errno, std::generic_category(), "cannot create a temporary folder");
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;   // best effort: a leftover temporary folder harms nothing
        fs::remove_all(path_, ignored);
    }
    // A copy would delete the same folder a second time, possibly while the other object still
    // uses it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

// One column of a stand-in table as COPY's text format writes it.
void appendCopyValue(std::string& out, sqlite3_stmt* row, int column, bool isDate) {
    // SQLite types each value, not the column, so the type is asked anew for every row. It is read
    // before sqlite3_column_text, which may convert the value.
    const int type = sqlite3_column_type(row, column);
    if (type == SQLITE_NULL) {
        // The unescaped \N is COPY's null. A text that really holds \N leaves the loop below as
        // \\N, so the two stay distinct.
        out += "\\N";
        return;
    }
    if (type == SQLITE_BLOB)
        throw std::runtime_error("a stand-in column holds a value the server's copy cannot take");
    // A date held as text skips this branch and is copied as it stands; numeric ones, integer or
    // real, are day counts. For example, 1.25 becomes 1899-12-31 06:00:00.
    if (isDate && type != SQLITE_TEXT) {
        // Days since 1899-12-30 to the second, as timestamp(0) keeps them.
        const double days = std::round(sqlite3_column_double(row, column) * 86400.0) / 86400.0;
        const text::CivilDateTime c = text::decodeDateTime(days);
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute,
                      c.second);
        out += buffer;
        return;
    }
    if (type == SQLITE_INTEGER) {
        out += std::to_string(sqlite3_column_int64(row, column));
        return;
    }
    if (type == SQLITE_FLOAT) {
        out += text::formatNumberInvariant(sqlite3_column_double(row, column));
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    // Asked after sqlite3_column_text, so that it counts the bytes of the text just fetched.
    const int length = sqlite3_column_bytes(row, column);
    for (int i = 0; i < length; ++i) {
        // Tab separates columns, a line feed ends the row and a backslash starts an escape, so raw
        // ones would break the row apart. Working by byte is fine for UTF-8, whose multibyte
        // characters contain no ASCII bytes.
        switch (text[i]) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += text[i];
        }
    }
}

// Copies one table of an owner; returns the rows copied.
long long copyTable(PgSession& admin, hostdb::sqlite::Database& file, const std::string& owner,
                    const std::string& table) {
    std::vector<std::string> columns;
    std::vector<bool> isDate;
    {
        hostdb::sqlite::Statement info(file, "SELECT name, upper(type) FROM pragma_table_info(?1)");
        info.bind(1, table);
        while (info.step()) {
            columns.push_back(serverName(info.columnText(0)));
            // A prefix test: DATE and DATETIME both count. The flags share their index with the
            // column names.
            isDate.push_back(info.columnText(1).rfind("DATE", 0) == 0);
        }
    }
    std::string copy = "COPY " + serverName(owner) + "." + serverName(table) + " (";
    std::string select = "SELECT ";
    // Both lists come from the same vector in the same order, because COPY matches values to
    // columns by position alone. Columns a and b of table t give (a, b) on one side and SELECT
    // "a", "b" FROM "t" on the other.
    for (size_t i = 0; i < columns.size(); ++i) {
        copy += (i ? ", " : "") + columns[i];
        select += (i ? ", \"" : "\"") + columns[i] + "\"";
    }
    copy += ") FROM STDIN";
    hostdb::sqlite::Statement rows(file, select + " FROM \"" + table + "\"");
    const int count = static_cast<int>(columns.size());
    return admin.copyIn(copy, [&](std::string& chunk) {
        while (chunk.size() < kCopyChunk) {
            // When the rows run out, the chunk may already hold the last ones, so the final chunk
            // counts even though the answer is false.
            if (!rows.step())
                return false;
            for (int c = 0; c < count; ++c) {
                if (c)
                    chunk += '\t';
                appendCopyValue(chunk, rows.handle(), c, isDate[c]);
            }
            chunk += '\n';
        }
        return true;
    });
}

// Whether any table of the host's owners on the server holds a row.
bool serverHoldsRows(PgSession& admin) {
    const PgResult tables = admin.run(
        "SELECT table_schema || '.' || table_name FROM information_schema.tables "
        "WHERE table_schema IN ('kaldo', 'kaldo_ven', 'kaldo_mat', 'kaldo_pcp') AND table_type = 'BASE TABLE' "
        "ORDER BY 1");
    for (const auto& row : tables.rows) {
        const std::string name = row.at(0).asText();
        // None of the four schema names contains a dot, so the first dot ends the schema even if
        // the table's name has one.
        const size_t dot = name.find('.');
        const std::string table = serverName(name.substr(0, dot)) + "." + serverName(name.substr(dot + 1));
        // One row settles the question, so the table is not counted.
        if (!admin.run("SELECT 1 FROM " + table + " LIMIT 1").rows.empty())
            return true;
    }
    return false;
}

}  // namespace

// Tables must already exist on the server, since only rows are sent. In the closing setval, false
// makes the given number itself the next key: a largest key of 41 gives 42, and an empty table
// gives 1.
void copyStandInToServer(PgSession& admin, const std::string& standInFolder,
                         const std::function<void(const std::string&)>& progress) {
    for (const char* owner : hostdb::ownerNames()) {
        hostdb::sqlite::Database file(hostdb::schema::ownerFile(standInFolder, owner));
        std::vector<std::string> tables;
        {
            // An underscore is a wildcard in LIKE, so it is escaped to leave out just SQLite's
            // internal sqlite_ tables. The names are gathered first, so this statement is finished
            // before copying starts.
            hostdb::sqlite::Statement list(
                file, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite!_%' ESCAPE '!' "
                      "ORDER BY rowid");
            while (list.step())
                tables.push_back(list.columnText(0));
        }
        for (const std::string& table : tables) {
            const long long rows = copyTable(admin, file, owner, table);
            // The planner's statistics at once, as the stand-in's demo has
            // its own: the first worksheet must not wait for the server's
            // background analysis.
            admin.run("ANALYZE " + serverName(owner) + "." + serverName(table));
            // Calling an empty std::function would throw, so a caller may pass none.
            if (progress)
                progress(std::string(owner) + "." + table + ": " + std::to_string(rows) + " linhas copiadas");
        }
    }
    // The next key of each sequence follows the largest of its table.
    for (const hostdb::schema::SequenceDef& sequence : hostdb::schema::sequences())
        admin.run(std::string("SELECT setval($1::regclass, CAST(COALESCE(MAX(") + sequence.column + "), 0) + 1 AS bigint), false) FROM " +
                      sequence.table,
                  {db::Value::text(sequence.name)});
}

void copyStandInDemoToServer(PgSession& admin, const hostdb::DemoSettings& standIn,
                             const std::function<void(const std::string&)>& progress) {
    copyStandInToServer(admin, standIn.folder, progress);
    PgAdmin users(admin);
    users.createUser(standIn.user, standIn.password);
    users.setRolePassword(kRole, standIn.rolePassword);
}

std::string settingsServerName(const std::string& uri) {
    const size_t scheme = uri.find("://");
    if (scheme == std::string::npos)
        return uri;
    const size_t authorityStart = scheme + 3;
    const size_t authorityEnd = std::min(uri.find_first_of("/?", authorityStart), uri.size());
    std::string out = uri.substr(0, authorityStart);
    const std::string authority = uri.substr(authorityStart, authorityEnd - authorityStart);
    // The last @ is taken, so one inside the password is dropped along with it.
    const size_t at = authority.rfind('@');
    out += at == std::string::npos ? authority : authority.substr(at + 1);
    const size_t query = uri.find('?', authorityEnd);
    out += uri.substr(authorityEnd, (query == std::string::npos ? uri.size() : query) - authorityEnd);
    if (query == std::string::npos)
        return out;
    std::string kept;
    size_t start = query + 1;
    // Start may equal the size when the text ends in ? or &; that yields an empty parameter, which
    // is skipped. After the last parameter start is size + 1, which ends the loop.
    while (start <= uri.size()) {
        const size_t end = std::min(uri.find('&', start), uri.size());
        const std::string parameter = uri.substr(start, end - start);
        const std::string key = parameter.substr(0, parameter.find('='));
        if (!parameter.empty() && key != "user" && key != "password")
            kept += (kept.empty() ? "?" : "&") + parameter;
        start = end + 1;
    }
    return out + kept;
}

hostdb::DemoSettings createServerDemo(PgSession& admin, const std::string& uri, const std::string& folderArg,
                                      const hostdb::DemoOptions& options, std::optional<double> today) {
    const std::string folder = fs::absolute(folderArg).lexically_normal().string();
    hostdb::schema::requireNoDatabase(folder);
    for (const char* settingsFile : {"precificacao.ini", "modulo.conf"})
        if (fs::exists(fs::path(folder) / settingsFile))
            throw std::runtime_error("the folder already holds settings: " + (fs::path(folder) / settingsFile).string());
    // Armed after the checks above, so a folder refused for its existing contents never comes
    // under the guard.
    hostdb::schema::CreationGuard guard(folder);

    PgTransaction transaction(admin);
    // A database with the schema but no rows passes both tests and is reused as it is.
    if (!hasServerContract(admin))
        createServerContract(admin);
    else if (serverHoldsRows(admin))
        throw std::runtime_error("the server's database already holds data: " + settingsServerName(uri));
    // The demo's dates are counted back from the server's day.
    if (!today)
        today = std::floor(admin.run("SELECT kaldo_sys.sysdate()").rows.at(0).at(0).asDouble());

    ScratchFolder scratch;
    hostdb::DemoSettings settings =
        hostdb::demo::buildDemoDatabase(scratch.file("standin"), options, *today);
    // Must run before settings.folder is changed below: until then it names the temporary files
    // the copy reads.
    copyStandInDemoToServer(admin, settings, options.progress);

    // The user's name as the server knows it, so that any client logs on.
    settings.user = serverName(settings.user);
    settings.folder = folder;
    settings.serverName = settingsServerName(uri);
    fs::create_directories(folder);
    // Written before the commit, so a failure here still leaves the transaction open to be undone.
    hostdb::writeSettingsFiles(settings);
    transaction.commit();
    // Dismissed last, so that a failed commit finds the guard still armed.
    guard.dismiss();
    return settings;
}

}  // namespace pgdb
