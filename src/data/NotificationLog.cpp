#include "data/NotificationLog.h"

#include "data/ProgramFolder.h"
#include "platform/text/DateTime.h"
#include "platform/text/Numbers.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace data {

namespace fs = std::filesystem;

NotificationLog::NotificationLog(std::string folder, std::function<double()> clock)
    : folder_(std::move(folder)), clock_(clock ? std::move(clock) : std::function<double()>(text::nowLocal)) {}

std::string NotificationLog::defaultFolder() {
    return (programFolder() / "LogPDV").string();
}

std::string NotificationLog::fileFor(const std::string& nome, double localTime) const {
    const text::CivilDateTime c = text::decodeDateTime(localTime);
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%02d%02d%02d", c.year % 100, c.month, c.day);
    return (fs::path(folder_) / ((nome.empty() ? std::string("Notificacoes_") : nome) + stamp + ".txt")).string();
}

namespace {
void writeAll(int fd, const std::string& bytes, const std::string& file) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int code = errno;
            ::close(fd);
            throw LogWriteError("Erro de E/S ao gravar " + file + ": " + std::strerror(code), code);
        }
        done += static_cast<size_t>(n);
    }
}
}  // namespace

void NotificationLog::save(const std::string& msg, const std::string& nome) {
    // The prefix becomes part of a file name: refuse anything that could
    // place the file outside the log folder.
    if (nome.find('/') != std::string::npos || nome.find('\\') != std::string::npos ||
        nome.find("..") != std::string::npos)
        throw std::invalid_argument("Prefixo de arquivo de log inválido: " + nome);

    // One reading of the clock: the line's time and its day's file agree
    // even when the message is written across midnight.
    const double now = clock_();
    const std::string file = fileFor(nome, now);
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec || !fs::is_directory(folder_))
        return;

    std::string line;
    if (msg.find("INICIO") != std::string::npos)
        line = msg + "\r\n";
    else if (msg.find("FIM") != std::string::npos)
        line = msg + "\r\n\r\n";
    else
        line = text::formatDateTime(now) + " - " + msg + "\r\n";

    // O_APPEND never empties an existing file.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int code = errno;
        throw LogWriteError("Erro de E/S ao abrir " + file + ": " + std::strerror(code), code);
    }
    writeAll(fd, text::utf8ToAnsi(line), file);
    if (::close(fd) != 0) {
        const int code = errno;
        throw LogWriteError("Erro de E/S ao fechar " + file + ": " + std::strerror(code), code);
    }
}

}  // namespace data
