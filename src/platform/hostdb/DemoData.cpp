/*
 * Builds a demo folder and the two settings files that let a client log on to it.
 * createDemoDatabase fixes the day, buildDemoDatabase then creates the server file, owner files,
 * rows, sequences and accounts, and writeSettingsFiles turns the resulting DemoSettings into text.
 * The plain passwords end up in that struct and in the files, while the server keeps hashes.
 */
#include "platform/hostdb/DemoData.h"

#include "platform/hostdb/Admin.h"
#include "platform/hostdb/demo/DemoBuild.h"
#include "platform/hostdb/demo/DemoWriter.h"
#include "platform/hostdb/schema/CreationGuard.h"
#include "platform/hostdb/schema/OwnerSchemas.h"
#include "platform/text/DateTime.h"
#include "platform/text/Numbers.h"

#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace hostdb {

namespace {

constexpr const char* kDemoUser = "ANALISTA";
constexpr const char* kRole = "KALDO_USER";
constexpr std::size_t kRolePasswordLength = 29;
constexpr std::size_t kUserPasswordLength = 12;

// Writes `content` to `path` readable by its owner only: a temporary file
// made with mode 0600, then renamed over the target.
void writePrivateFile(const fs::path& path, const std::string& content) {
    const std::string temporary = path.string() + ".tmp";
    // O_TRUNC empties a leftover temporary file, and O_NOFOLLOW makes the open fail if a symbolic
    // link stands at that name.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot write " + temporary + ": " + std::strerror(errno));
    // The mode given to open applies only when the file is created, so a leftover temporary file
    // gets its mode here.
    bool ok = ::fchmod(fd, 0600) == 0;
    // write may accept only part of the data, so done advances by what was taken; an interrupted
    // call is repeated. Empty content skips the loop.
    for (std::size_t done = 0; ok && done < content.size();) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename puts it under the final name. The call stands
    // left of && so that it runs even after a failed write.
    ok = ::fsync(fd) == 0 && ok;
    const int savedErrno = errno;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
        const std::string reason = std::strerror(ok ? errno : savedErrno);
        ::unlink(temporary.c_str());
        throw std::runtime_error("cannot write " + path.string() + ": " + reason);
    }
}

}  // namespace

void writeSettingsFiles(DemoSettings& settings) {
    // The host hands its settings text over in its ANSI code page.
    const std::string& server = settings.serverName.empty() ? settings.folder : settings.serverName;
    const std::string serverName = text::utf8ToAnsi(server);
    // Converting back and comparing catches characters the code page lacks, before either file is
    // touched.
    if (text::ansiToUtf8(serverName) != server)
        throw std::runtime_error("the server name cannot be written in the host's code page: " + server);
    const fs::path dir(settings.folder);
    settings.settingsFile = (dir / "precificacao.ini").string();
    settings.moduleSettingsFile = (dir / "modulo.conf").string();
    char company[32];
    std::snprintf(company, sizeof company, "%.0f", settings.defaultCompany);
    writePrivateFile(settings.settingsFile, "SERVER NAME=" + serverName + "\r\nUSER NAME=" + settings.user +
                                                "\r\nPASSWORD=" + settings.password + "\r\nDEFAULT COMPANY=" +
                                                company + "\r\n");
    writePrivateFile(settings.moduleSettingsFile, "ROLE PASSWORD=" + settings.rolePassword + "\n");
}

namespace demo {

// Draws from libsodium's random generator, not from the demo seed, so two builds with the same
// seed get different passwords. A length of 0 gives an empty string.
std::string generatePassword(std::size_t length) {
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not start");
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string password;
    // The "- 1" leaves out each array's closing NUL, and randombytes_uniform excludes its bound:
    // indexes run from 0 to 25 for the first character, from 0 to 35 afterwards.
    for (std::size_t i = 0; i < length; ++i)
        password += i == 0 ? kLetters[randombytes_uniform(sizeof kLetters - 1)]
                           : kAlphabet[randombytes_uniform(sizeof kAlphabet - 1)];
    return password;
}

DemoSettings buildDemoDatabase(const std::string& folderArg, const DemoOptions& options, double today) {
    // The folder doubles as the server name, so it is made absolute: "demo" under /tmp becomes
    // "/tmp/demo" and no longer depends on the working directory.
    const std::string folder = fs::absolute(folderArg).lexically_normal().string();
    schema::requireNoDatabase(folder);
    schema::CreationGuard guard(folder);
    Admin::createServer(folder);
    schema::createOwnerFiles(folder);
    DemoWriter(folder, options, today).write();
    schema::createSequences(folder);

    DemoSettings settings;
    settings.folder = folder;
    settings.user = kDemoUser;
    settings.password = generatePassword(kUserPasswordLength);
    settings.rolePassword = generatePassword(kRolePasswordLength);
    settings.defaultCompany = 1;
    Admin admin(folder);
    admin.createUser(settings.user, settings.password);
    admin.setRolePassword(kRole, settings.rolePassword);
    admin.grantRole(settings.user, kRole);
    // Every company but the last: the demo user works for the head office and
    // one branch.
    admin.permitCompany(settings.user, 1);
    admin.permitCompany(settings.user, 2);

    schema::useWriteAheadLog(folder);
    writeSettingsFiles(settings);
    // Comes last, so an error while writing the settings files still counts as a failed build.
    guard.dismiss();
    return settings;
}

}  // namespace demo

// floor drops the time of day: 45000.75 becomes 45000.
DemoSettings createDemoDatabase(const std::string& folder, const DemoOptions& options) {
    // A new server's clock has no offset: its today is the machine's UTC day.
    return demo::buildDemoDatabase(folder, options, std::floor(text::nowUtc()));
}

}  // namespace hostdb
