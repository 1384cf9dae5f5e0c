#pragma once
// The daily notification log: one text file per prefix and day in the folder
// "LogPDV" beside the host program's executable. Lines are in the ANSI code
// page, ended by CR LF:
//   message holding "INICIO"            -> the message alone
//   else message holding "FIM"          -> the message, then an empty line
//   any other                           -> "dd/mm/yyyy hh:nn:ss - " + message
#include <functional>
#include <stdexcept>
#include <string>

namespace data {

// A failure to create, open, write or close the log file; carries errno.
class LogWriteError : public std::runtime_error {
public:
    LogWriteError(const std::string& message, int code) : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }
private:
    int code_;
};

class NotificationLog {
public:
    // `clock` gives the local date-time (days since 1899-12-30); by default the machine's.
    explicit NotificationLog(std::string folder, std::function<double()> clock = {});

    // The running program's folder + "LogPDV".
    static std::string defaultFolder();

    // Appends `msg` to the file of prefix `nome` ("Notificacoes_" when empty)
    // and today's date. A folder that cannot be created writes nothing and
    // says nothing. A prefix holding '/', '\\' or ".." is refused with
    // std::invalid_argument before anything is written.
    void save(const std::string& msg, const std::string& nome);

    // The file a message with prefix `nome` goes to at `localTime`.
    std::string fileFor(const std::string& nome, double localTime) const;

private:
    std::string folder_;
    std::function<double()> clock_;
};

}  // namespace data
