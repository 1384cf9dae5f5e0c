#include "platform/xls/RecordWriter.h"

#include <bit>
#include <cstring>
#include <stdexcept>

namespace xls::detail {

static_assert(std::endian::native == std::endian::little, "records are written little-endian");

void RecordWriter::begin(std::uint16_t type) {
    if (open_)
        throw std::logic_error("RecordWriter: begin inside an open record");
    open_ = true;
    header_ = out_.size();
    const std::uint8_t header[4] = {static_cast<std::uint8_t>(type), static_cast<std::uint8_t>(type >> 8), 0, 0};
    out_.insert(out_.end(), header, header + 4);
}

void RecordWriter::closeSegment() {
    const std::size_t length = out_.size() - header_ - 4;
    out_[header_ + 2] = static_cast<std::uint8_t>(length);
    out_[header_ + 3] = static_cast<std::uint8_t>(length >> 8);
}

void RecordWriter::commit() {
    if (!open_)
        throw std::logic_error("RecordWriter: commit without begin");
    closeSegment();
    open_ = false;
}

void RecordWriter::startContinue() {
    closeSegment();
    header_ = out_.size();
    const std::uint8_t header[4] = {static_cast<std::uint8_t>(kContinue), static_cast<std::uint8_t>(kContinue >> 8),
                                    0, 0};
    out_.insert(out_.end(), header, header + 4);
}

void RecordWriter::bytes(const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        if (room() == 0)
            startContinue();
        const std::size_t n = std::min(size, room());
        out_.insert(out_.end(), data, data + n);
        data += n;
        size -= n;
    }
}

void RecordWriter::u8(std::uint8_t v) { bytes(&v, 1); }

void RecordWriter::u16(std::uint16_t v) {
    const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
    bytes(b, 2);
}

void RecordWriter::u32(std::uint32_t v) {
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                               static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    bytes(b, 4);
}

void RecordWriter::f64(double v) {
    std::uint8_t b[8];
    std::memcpy(b, &v, 8);
    bytes(b, 8);
}

void RecordWriter::keepTogether(std::size_t size) {
    if (size > kMaxRecordData)
        throw std::logic_error("RecordWriter: keepTogether beyond a record's size");
    if (room() < size)
        startContinue();
}

void RecordWriter::characters(std::u16string_view text, bool compressed) {
    const std::size_t width = compressed ? 1 : 2;
    std::size_t next = 0;
    while (next < text.size()) {
        if (room() < width) {
            startContinue();
            u8(compressed ? 0x00 : 0x01);
        }
        const std::size_t count = std::min(text.size() - next, room() / width);
        if (compressed) {
            for (std::size_t i = 0; i < count; ++i)
                out_.push_back(static_cast<std::uint8_t>(text[next + i]));
        } else {
            for (std::size_t i = 0; i < count; ++i) {
                out_.push_back(static_cast<std::uint8_t>(text[next + i]));
                out_.push_back(static_cast<std::uint8_t>(text[next + i] >> 8));
            }
        }
        next += count;
    }
}

}  // namespace xls::detail
