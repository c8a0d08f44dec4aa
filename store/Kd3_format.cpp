/*
 * Lays out and reads back the heat's fixed-size header record, its rewrite stamp and check, and
 * the sample and buffer-descriptor structures, all little-endian at fixed offsets. Writers fill
 * buffers the caller gives; readers decode without rejecting, and the checks are left to
 * Is_Header_Record and Get_Stamp. Put_Stamp reads the text length Put_File_Header wrote, so it
 * runs after it. A stamp counts only with its XXH3 check over every byte before
 * Record_Check_Offset, so Carries_Stamp and Get_Stamp can disagree on a record whose rewrite was
 * cut short.
 */
#include "Kd3_format.h"

#include "platform/fs/File_system.h"

#include <algorithm>
#include <limits>

namespace kd3 {

namespace {

// Through the unsigned cast, negative values round-trip: -1 is written FF FF FF FF.
void Put_LE32(uint8_t* p, int32_t value) {
    auto v = static_cast<uint32_t>(value);
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

int32_t Get_LE32(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
}

void Put_LE16(uint8_t* p, int16_t value) {
    auto v = static_cast<uint16_t>(value);
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

int16_t Get_LE16(const uint8_t* p) { return static_cast<int16_t>(uint16_t{p[0]} | uint16_t(p[1] << 8)); }

// Pads a shorter text with zeros and cuts a longer one at 4 bytes.
void Put_Text4(uint8_t* p, std::string_view text) {
    for (size_t i = 0; i < 4; ++i) p[i] = i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
}

// Stops at the first zero byte, so a padded name reads back as written and a full 4-byte name
// needs no terminator.
std::string Get_Text4(const uint8_t* p) {
    const char* text = reinterpret_cast<const char*>(p);
    return std::string(text, std::find(text, text + 4, '\0'));
}

}  // namespace

// Bytes between offset 12 and XML_Offset, and any past the end magic, keep what `out` held.
void Put_File_Header(Header_Bytes& out, std::string_view XML_Text) {
    Put_Text4(out.data(), Magic);
    Put_LE32(out.data() + 4, Header_Length);
    Put_LE32(out.data() + 8, static_cast<int32_t>(XML_Text.size()));
    // Only what the text leaves of its area is zeroed: the record is rewritten at every store.
    auto rest = out.begin() + XML_Offset;
    // A text longer than XML_Capacity is not copied. Its area is zeroed while the length field
    // still gives its size, which Is_Header_Record then rejects.
    if (XML_Text.size() <= static_cast<size_t>(XML_Capacity)) rest = std::copy(XML_Text.begin(), XML_Text.end(), rest);
    std::fill(rest, out.begin() + End_Magic_Offset, 0);
    Put_Text4(out.data() + End_Magic_Offset, End_Magic);
}

KD3_File_Header Get_File_Header(const Header_Bytes& in) {
    KD3_File_Header header;
    header.magic = Get_Text4(in.data());
    header.header_length = Get_LE32(in.data() + 4);
    header.XML_Length = Get_LE32(in.data() + 8);
    header.end_magic = Get_Text4(in.data() + End_Magic_Offset);
    // Clamping keeps the read inside the area. A length of -5 reads nothing, and one past the
    // capacity reads XML_Capacity bytes; either way the text stops at the first zero.
    int32_t length = std::clamp(header.XML_Length, 0, XML_Capacity);
    const char* text = reinterpret_cast<const char*>(in.data() + XML_Offset);
    header.XML_Text.assign(text, std::find(text, text + length, '\0'));
    return header;
}

namespace {

bool Room_For_Stamp(const Header_Bytes& in) {
    const int32_t length = Get_LE32(in.data() + 8);
    // Unlike Is_Header_Record, a length of zero passes here.
    return length >= 0 && length <= Stamped_Text_Capacity;
}

// Layout: a 4-byte magic, then heat, sequence and rewrite as little-endian 64-bit values at 4, 12
// and 20.
Rewrite_Stamp Stamp_At(const uint8_t* at) { return {fs::Get_LE64(at + 4), fs::Get_LE64(at + 12), fs::Get_LE64(at + 20)}; }

}  // namespace

std::optional<Rewrite_Stamp> Get_Stamp(const Header_Bytes& in) {
    if (!Is_Header_Record(in) || !Room_For_Stamp(in)) return std::nullopt;
    const uint8_t* at = in.data() + Stamp_Offset;
    if (Get_Text4(at) != Stamp_Magic) return std::nullopt;
    // A torn record with its magic intact fails here, because the check covers every byte before
    // Record_Check_Offset.
    if (fs::Get_LE64(in.data() + Record_Check_Offset) != fs::Check_XXH3(std::span(in.data(), Record_Check_Offset)))
        return std::nullopt;
    return Stamp_At(at);
}

bool Put_Stamp(Header_Bytes& out, const Rewrite_Stamp& stamp) {
    // Without room, `out` is left untouched and false is returned.
    if (!Room_For_Stamp(out)) return false;
    uint8_t* at = out.data() + Stamp_Offset;
    Put_Text4(at, Stamp_Magic);
    fs::Put_LE64(at + 4, stamp.heat);
    fs::Put_LE64(at + 12, stamp.sequence);
    fs::Put_LE64(at + 20, stamp.rewrite);
    // The check is computed last, over the stamp just written, so it covers the stamp.
    fs::Put_LE64(out.data() + Record_Check_Offset, fs::Check_XXH3(std::span(out.data(), Record_Check_Offset)));
    return true;
}

Rewrite_Stamp Next_Stamp(const Header_Bytes& last, const std::optional<Rewrite_Stamp>& stamp, uint64_t rewrite) {
    // An unstamped record starts a new line: its heat is the hash of the whole previous record and
    // its sequence is 1.
    if (!stamp) return {fs::Check_XXH3(last), 1, rewrite};
    // Saturates: sequence 7 gives 8, and the maximum stays the maximum.
    const uint64_t sequence = stamp->sequence == std::numeric_limits<uint64_t>::max() ? stamp->sequence : stamp->sequence + 1;
    return {stamp->heat, sequence, rewrite};
}

// Checks the magic only, with no check value: true for a torn record whose stamp magic survived,
// which Get_Stamp refuses.
bool Carries_Stamp(const Header_Bytes& in) { return Get_Text4(in.data() + Stamp_Offset) == Stamp_Magic; }

std::optional<Rewrite_Stamp> Claimed_Stamp(const Header_Bytes& in) {
    if (!Carries_Stamp(in)) return std::nullopt;
    return Stamp_At(in.data() + Stamp_Offset);
}

bool Later_Magic(std::string_view magic, std::string_view ours) {
    // Needs the same length, the same bytes except the last, and a greater last byte no higher
    // than '9'. With ours "XY2", "XY5" is later, while "XY:" and "XZ5" are not.
    return magic.size() == ours.size() && !ours.empty() && magic.substr(0, ours.size() - 1) == ours.substr(0, ours.size() - 1) &&
           magic.back() > ours.back() && magic.back() <= '9';
}

std::string Later_Stamp(const Header_Bytes& in) {
    std::string magic = Get_Text4(in.data() + Stamp_Offset);
    return Later_Magic(magic, Stamp_Magic) ? magic : std::string();
}

bool Is_Header_Record(const Header_Bytes& in) {
    const int32_t length = Get_LE32(in.data() + 8);
    // Here the length must be at least 1.
    return Get_Text4(in.data()) == Magic && Get_LE32(in.data() + 4) == Header_Length && length > 0 &&
           length <= XML_Capacity && Get_Text4(in.data() + End_Magic_Offset) == End_Magic;
}

void Put_Sample_Header(std::span<uint8_t, Sample_Header_Length> out, const RGB_Sample_Header& header) {
    // Zeroed first, so the bytes at 4, 20 and 28 that no field writes stay zero.
    std::fill(out.begin(), out.end(), uint8_t{0});
    uint8_t* p = out.data();
    Put_Text4(p, header.Start_Mark);
    Put_LE32(p + 8, header.Capture_Mill);
    Put_LE32(p + 12, header.Capture_Delta);
    Put_LE32(p + 16, header.Capture_Local);
    Put_LE32(p + 24, header.JPEG_Quality);
    Put_LE32(p + 32, header.JPEG_Size);
    Put_LE32(p + 36, header.HDMI_Events);
    Put_Text4(p + 40, header.Mid_Mark);
}

// Reads only the numbers and leaves the marks in `header` as they were.
void Read_Sample_Values(std::span<const uint8_t, Sample_Header_Length> in, RGB_Sample_Header& header) {
    const uint8_t* p = in.data();
    header.Capture_Mill = Get_LE32(p + 8);
    header.Capture_Delta = Get_LE32(p + 12);
    header.Capture_Local = Get_LE32(p + 16);
    header.JPEG_Quality = Get_LE32(p + 24);
    header.JPEG_Size = Get_LE32(p + 32);
    header.HDMI_Events = Get_LE32(p + 36);
}

RGB_Sample_Header Get_Sample_Header(std::span<const uint8_t, Sample_Header_Length> in) {
    RGB_Sample_Header header;
    header.Start_Mark = Get_Text4(in.data());
    Read_Sample_Values(in, header);
    header.Mid_Mark = Get_Text4(in.data() + 40);
    return header;
}

void Put_Descriptor(std::span<uint8_t, Descriptor_Length> out, const Buffer_Descriptor& descriptor) {
    // Packed: a 16-bit dimension count at 0, then the 32-bit count at 2 and the lower bound at 6.
    Put_LE16(out.data(), descriptor.dimensions);
    Put_LE32(out.data() + 2, descriptor.count);
    Put_LE32(out.data() + 6, descriptor.lower_bound);
}

Buffer_Descriptor Get_Descriptor(std::span<const uint8_t, Descriptor_Length> in) {
    return {Get_LE16(in.data()), Get_LE32(in.data() + 2), Get_LE32(in.data() + 6)};
}

}  // namespace kd3
