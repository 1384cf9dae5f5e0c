#pragma once
// A failure of the data-access layer or of the database server. The message
// is the one the user reads (a server error travels unchanged:
// "ORA-00942: table or view does not exist").
#include <stdexcept>
#include <string>

namespace db {

class DbError : public std::runtime_error {
public:
    explicit DbError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace db
