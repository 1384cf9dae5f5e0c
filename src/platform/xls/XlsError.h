#pragma once
// Every failure of the workbook writer: a sheet beyond the format's limits,
// a text the format cannot hold, or the file that could not be written. The
// message is the one the user reads.
#include <stdexcept>

namespace xls {

class XlsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace xls
