#pragma once
// The record layer of a BIFF8 stream: begin a record, write its data, commit.
// A record's data holds at most 8224 bytes; what goes beyond continues in
// CONTINUE records, and this is the only place that splits records:
//  - plain data simply continues in the next CONTINUE record;
//  - keepTogether(n) starts a CONTINUE record first when fewer than n bytes
//    are left, so a structure such as a string header is never cut;
//  - characters() cuts a string only between characters and starts each
//    CONTINUE record with the string's option byte, as the format requires.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace xls::detail {

class RecordWriter {
public:
    static constexpr std::size_t kMaxRecordData = 8224;
    static constexpr std::uint16_t kContinue = 0x003C;

    explicit RecordWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    void begin(std::uint16_t type);
    void commit();

    void u8(std::uint8_t v);
    void u16(std::uint16_t v);
    void u32(std::uint32_t v);
    void f64(double v);
    void bytes(const std::uint8_t* data, std::size_t size);

    void keepTogether(std::size_t size);
    // The characters of a string, one byte each when `compressed` (all code
    // units below 0x100), else two.
    void characters(std::u16string_view text, bool compressed);

    // Position in the whole stream, and from the start (header included) of
    // the record or CONTINUE record being written.
    std::size_t position() const { return out_.size(); }
    std::size_t positionInRecord() const { return out_.size() - header_; }

private:
    std::size_t room() const { return kMaxRecordData - (out_.size() - header_ - 4); }
    void startContinue();
    void closeSegment();

    std::vector<std::uint8_t>& out_;
    std::size_t header_ = 0;   // offset of the current record's (or CONTINUE's) header
    bool open_ = false;
};

}  // namespace xls::detail
