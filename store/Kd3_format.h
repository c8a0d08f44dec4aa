#pragma once
// The kd3 capture file on disk: the 32016-byte header record and the equal-length frame records
// behind it, read and written field by field in little-endian order (docs/kd3-file-format.md).
#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kd3 {

inline constexpr int32_t Header_Length = 32016;
inline constexpr int32_t XML_Capacity = 32000;
inline constexpr int32_t XML_Offset = 12;
inline constexpr int32_t End_Magic_Offset = XML_Offset + XML_Capacity;
inline constexpr int64_t First_Record = Header_Length;  // offset of frame record 1
static_assert(End_Magic_Offset + 4 == Header_Length);

inline constexpr int32_t Sample_Header_Length = 44;
inline constexpr int32_t Descriptor_Length = 10;
inline constexpr int32_t Buffer_Offset = Sample_Header_Length + Descriptor_Length;
inline constexpr int32_t End_Mark_Length = 4;
// A record is this many bytes longer than its JPEG buffer.
inline constexpr int32_t Record_Overhead = Buffer_Offset + End_Mark_Length;
static_assert(Buffer_Offset == 54 && Record_Overhead == 58);

inline constexpr std::string_view Magic = "KDR3";
inline constexpr std::string_view End_Magic = "KDRX";
inline constexpr std::string_view Start_Mark = "RGBS";
inline constexpr std::string_view Mid_Mark = "RGBE";
inline constexpr std::string_view End_Mark = "RGBF";

using Header_Bytes = std::array<uint8_t, Header_Length>;

// The record for a header text already in its single-byte form. A text longer than the record holds
// leaves the text area zero (the caller refuses such a text before it gets here).
void Put_File_Header(Header_Bytes& out, std::string_view XML_Text);

struct KD3_File_Header {
    std::string magic;
    int32_t header_length = 0;
    int32_t XML_Length = 0;
    std::string end_magic;
    // The text bytes as stored: at most `XML_Length` of them, at most the capacity, up to the first zero.
    std::string XML_Text;
};
KD3_File_Header Get_File_Header(const Header_Bytes& in);

// The stamp a header rewrite leaves in the last bytes of the text area, which no reader takes (they lie
// beyond the text's length): which heat the record is of, which rewrite wrote it, and a check of every byte
// of the record before the check, so that the record tells by itself whether it is whole: a write cut short
// at any point leaves a record whose check fails. A text that reaches into the stamp's bytes leaves no room
// for it; the store writes no such text.
struct Rewrite_Stamp {
    uint64_t heat = 0;      // the heat's own number, drawn at random when it is first stamped
    uint64_t sequence = 0;  // the rewrite's place among the heat's rewrites
    uint64_t rewrite = 0;   // drawn at random for each rewrite: no two records carry one stamp
    bool operator==(const Rewrite_Stamp&) const = default;
};
inline constexpr int32_t Stamp_Length = 36;
inline constexpr int32_t Stamp_Offset = End_Magic_Offset - Stamp_Length;
inline constexpr int32_t Stamped_Text_Capacity = Stamp_Offset - XML_Offset;
inline constexpr int32_t Record_Check_Offset = Stamp_Offset + 28;
inline constexpr std::string_view Stamp_Magic = "KDS2";
static_assert(Stamped_Text_Capacity == 31964 && Record_Check_Offset + 8 == End_Magic_Offset);

// The stamp of a record that is whole by its own check: a header record (Is_Header_Record) with room for a
// stamp, whose stamp and check hold. Nothing for any other record.
std::optional<Rewrite_Stamp> Get_Stamp(const Header_Bytes& in);
// Stamps the record and puts its check; false, with the record unchanged, where its text leaves no room.
bool Put_Stamp(Header_Bytes& out, const Rewrite_Stamp& stamp);
// The stamp of the rewrite that follows the record `last`, whose own stamp is `stamp` where it proves itself
// whole: the same heat and the next sequence, which stops at its largest value. After a record without a
// stamp the heat's number is that record's check, so the first rewrite's place follows from the record alone.
Rewrite_Stamp Next_Stamp(const Header_Bytes& last, const std::optional<Rewrite_Stamp>& stamp, uint64_t rewrite);
// Whether the stamp's bytes begin with this build's magic, whether or not the check holds: the record's
// last bytes were written by this build, so a record that fails its check is torn or changed.
bool Carries_Stamp(const Header_Bytes& in);
// The stamp such a record carries, as its bytes read, whether or not its check holds.
std::optional<Rewrite_Stamp> Claimed_Stamp(const Header_Bytes& in);
// Whether `magic` is of a later version of the program than `ours`: the same letters and a later digit.
bool Later_Magic(std::string_view magic, std::string_view ours);
// The stamp's magic where it is of a later version of the program than this one ("KDS" and a later digit):
// such a record is never written over. "" for any other.
std::string Later_Stamp(const Header_Bytes& in);
// Whether the bytes hold a header record: its magics and lengths, and a text length of 1 to the capacity.
bool Is_Header_Record(const Header_Bytes& in);

// Bytes 0 to 43 of a frame record; the reserved words are written as zero and not read.
struct RGB_Sample_Header {
    std::string Start_Mark = std::string(kd3::Start_Mark);
    int32_t Capture_Mill = 0;
    int32_t Capture_Delta = 0;  // milliseconds since the frame before
    int32_t Capture_Local = 0;
    int32_t JPEG_Quality = 0;
    int32_t JPEG_Size = 0;
    int32_t HDMI_Events = 0;  // the capture device's frame-event count
    std::string Mid_Mark = std::string(kd3::Mid_Mark);
};
void Put_Sample_Header(std::span<uint8_t, Sample_Header_Length> out, const RGB_Sample_Header& header);
RGB_Sample_Header Get_Sample_Header(std::span<const uint8_t, Sample_Header_Length> in);
// The numbers alone, into a header kept from record to record; its marks are left as they are.
void Read_Sample_Values(std::span<const uint8_t, Sample_Header_Length> in, RGB_Sample_Header& header);

// Record buffers begin on a cache line, so that a record's head lies in one line.
template <class T>
struct Line_Allocator {
    using value_type = T;
    static constexpr std::align_val_t Line{64};
    Line_Allocator() = default;
    template <class U>
    Line_Allocator(const Line_Allocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), Line)); }
    void deallocate(T* p, size_t) { ::operator delete(p, Line); }
    bool operator==(const Line_Allocator&) const = default;
};
using Record_Bytes = std::vector<uint8_t, Line_Allocator<uint8_t>>;

// A whole frame record as the file holds it, S = 58 + N bytes: the RGB_Sample_Header, the descriptor of
// the JPEG buffer, the JPEG_Buffer of N bytes, the end mark.
struct RGB_Sample_Record {
    Record_Bytes bytes;
    uint8_t* JPEG_Buffer() { return bytes.data() + Buffer_Offset; }
    const uint8_t* JPEG_Buffer() const { return bytes.data() + Buffer_Offset; }
};

// How a byte array is stored inside a record: one dimension, its element count and lower bound.
struct Buffer_Descriptor {
    int16_t dimensions = 1;
    int32_t count = 0;
    int32_t lower_bound = 1;
};
void Put_Descriptor(std::span<uint8_t, Descriptor_Length> out, const Buffer_Descriptor& descriptor);
Buffer_Descriptor Get_Descriptor(std::span<const uint8_t, Descriptor_Length> in);

// The length of a record whose JPEG buffer holds `buffer_size` bytes.
constexpr int64_t Record_Length(int32_t buffer_size) { return int64_t{buffer_size} + Record_Overhead; }

// Offset of record `frame` (from 1) in a file of records of `record_length` bytes.
constexpr int64_t Record_Offset(int32_t frame, int64_t record_length) {
    return First_Record + int64_t{frame - 1} * record_length;
}

}  // namespace kd3
