#pragma once
// The OLE2 compound-file container of a .xls file, written through libgsf.
#include <cstdint>
#include <string>
#include <vector>

namespace xls::detail {

// Writes a compound file holding the one stream `streamName` to `path`.
// The file is written under a temporary name in the target's folder, flushed
// to disk and then renamed over `path`; on any failure the temporary file is
// removed and an existing `path` is left as it was. Throws XlsError.
void writeCompoundFile(const std::string& path, const std::string& streamName,
                       const std::vector<std::uint8_t>& stream);

}  // namespace xls::detail
