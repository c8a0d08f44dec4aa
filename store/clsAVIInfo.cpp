/*
 * Reads what an AVI file says about itself from its RIFF chunks into the clsAVIInfo fields, and
 * turns FourCC codes, codec names, INFO entries and times into text. ReadFile clears the fields
 * and checks the fixed 88-byte head. It then walks the chunks by offset, entering lists but not
 * the movie list, and records stream formats, the index position, padding and INFO texts. It fills
 * the derived sizes and rates only when a movie list was seen. Errors raised inside the members
 * are caught: most show a fixed message and return what they have so far, while ReadFile shows the
 * error's own number and description.
 */
#include "clsAVIInfo.h"

#include "Binary_file.h"
#include "platform/ui/Dialog_service.h"
#include "platform/vb/Code_page.h"
#include "platform/vb/Error_trap.h"
#include "platform/vb/Vb_convert.h"
#include "shell/Module_Vantorel.h"
#include "shell/Non_dependant.h"
#include "shell/mTrace.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace {

// Assembles four bytes low byte first; for example, bytes 01 00 00 80 give 0x80000001, which reads
// as a negative int32.
int32_t Get32(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
}
uint32_t GetU32(const uint8_t* p) { return static_cast<uint32_t>(Get32(p)); }
int16_t Get16(const uint8_t* p) { return static_cast<int16_t>(uint16_t{p[0]} | uint16_t(p[1] << 8)); }

// The four bytes as text, with NUL bytes kept, so "AVI " and a zero handler compare byte for byte.
std::string Id(const uint8_t* p) { return std::string(reinterpret_cast<const char*>(p), 4); }

// Pads the magnitude to two digits and puts the sign in front: 5 gives "05", -5 gives "-05", 123
// gives "123". The widening keeps the negation of the lowest int32 from overflowing.
std::string Two_Digits(int32_t value) {
    std::string digits = std::to_string(value < 0 ? -int64_t{value} : int64_t{value});
    if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    return (value < 0 ? "-" : "") + digits;
}

}  // namespace

clsAVIInfo::clsAVIInfo() { mTrace::Trace("*ClsAVIInfo Initialize"); }

void clsAVIInfo::Raise_Read_Error(const std::string& message) {
    // With no handler attached, the error is dropped silently.
    if (ReadError) ReadError(message);
}

void clsAVIInfo::ClearInfo() {
    Fixed_Text_Trap("Error in ClearInfo", [this] {
        avi_valid_ = false;
        width_ = height_ = frame_rate_ = play_length_ = num_frames_ = 0;
        num_streams_ = 0;
        has_video_ = has_audio_ = false;
        bit_depth_ = channels_ = 0;
        samples_per_sec_ = byte_per_sec_ = 0;
        file_size_ = 0;
        index_offset_ = movie_offset_ = pad_bytes_ = 0;
        video_codec_.clear();
        audio_codec_.clear();
        audio_format_.clear();
        filename_.clear();
        info_.clear();
    });
}

// With no NUL, find returns npos and the whole text is kept; "abc\0\0" gives "abc".
std::string clsAVIInfo::TrimNull(const std::string& text) {
    std::string result;
    Fixed_Text_Trap("Error in TrimNull", [&] { result = text.substr(0, text.find('\0')); });
    return result;
}

// Returns true only when the walk completed without a trapped error and a movie list was found.
bool clsAVIInfo::ReadFile(const std::string& inFile) {
    mTrace::Trace("*clsAVIInfo ReadFile, begin");
    bool result = false;
    const bool completed = vb::Trap_With(
        Module_Vantorel::Is_Compiled,
        [&] {
            ClearInfo();
            // An empty name is taken as length 0 and reported the same way as a missing file.
            const int64_t length = inFile.empty() ? 0 : Non_dependant::Get_File_Size(inFile);
            if (length <= 0) {
                Raise_Read_Error("File not found or contains no data!");
                return;
            }
            Binary_file file;
            file.Open(inFile, Binary_file::Mode::read_only);
            // Covers the RIFF header (0-11), the hdrl LIST header (12-23), the avih chunk header
            // (24-31) and the 56-byte avih body (32-87).
            std::array<uint8_t, 32 + 56> head{};
            const bool whole = file.Read_At(0, head) == static_cast<int64_t>(head.size());
            const uint8_t* h = head.data();
            if (!whole || Id(h) != "RIFF" || Id(h + 8) != "AVI " || Id(h + 12) != "LIST" || Id(h + 20) != "hdrl" ||
                Id(h + 24) != "avih") {
                Raise_Read_Error("Incorrect AVI header");
                avi_valid_ = false;
                return;
            }
            avi_valid_ = true;
            riff_size_ = Get32(h + 4);
            // The avih body's first byte, counted from 1.
            aviinfo_addr_ = 33;
            const uint8_t* avih = h + 32;
            // Offsets in the main header body: microseconds per frame at 0, total frames at 16,
            // streams at 24, buffer size at 28, width at 32, height at 36.
            const int32_t us_per_frame = Get32(avih);
            const int32_t total_frames = Get32(avih + 16);
            const int32_t streams = Get32(avih + 24);
            const int32_t buffer_size = Get32(avih + 28);

            // The chunks after the main header, walked by offset; lists are entered, the movie list is not.
            std::string stream_type;
            std::string stream_handler;
            int32_t last_audio_channels = 0, last_audio_rate = 0, last_audio_bytes = 0;
            std::vector<int64_t> info_list_ends;  // ends of the INFO lists being walked
            int64_t at = 32 + 56;  // right after the main header
            while (at + 8 <= length) {
                while (!info_list_ends.empty() && at >= info_list_ends.back()) info_list_ends.pop_back();
                std::array<uint8_t, 12> chunk{};
                // Twelve bytes are read so that a LIST's type is at hand; fewer than eight bytes
                // means no whole chunk header is left.
                if (file.Read_At(at, chunk) < 8) break;
                const std::string id = Id(chunk.data());
                const uint32_t claimed = GetU32(chunk.data() + 4);
                // Keeps every offset built from this chunk within int32, the type of the offset
                // fields.
                if (claimed >= static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) - static_cast<uint32_t>(at + 1)) {
                    Raise_Read_Error("File too large to parse");
                    break;
                }
                // Chunk data is padded to an even length: a claim of 5 advances by 6, and a claim
                // of 6 by 6.
                const int64_t size = (int64_t{claimed} + 1) / 2 * 2;
                const int64_t data = at + 8;
                // A list is entered (the movie list noted and passed over) before its length is looked at:
                // a file cut short inside its movie list still has one.
                if (id == "LIST") {
                    // A list too short to hold its type ends the walk.
                    if (claimed < 4) break;
                    const std::string type = Id(chunk.data() + 8);
                    if (type == "movi") {
                        movie_offset_ = static_cast<int32_t>(data);
                        // The movie list is skipped by its claimed size even when that lies past
                        // the file's end; the loop condition then stops the walk.
                        at = data + size;
                        continue;
                    }
                    if (type == "INFO") info_list_ends.push_back(data + size);
                    // Entering a list means going on at the first chunk after its four-byte type.
                    at = data + 4;
                    continue;
                }
                // A chunk that claims more than the file holds ends the walk: nothing behind it is trusted.
                if (data + int64_t{claimed} > length) break;
                // An OpenDML file's further RIFF parts ("AVIX") are not read: the first part's movie list
                // and index describe the first part's frames, and only those are offered.
                if (id == "RIFF") break;
                // The stream type and handler of the last strh are applied to the next strf, so
                // each format is read against its own stream header.
                if (id == "strh" && claimed >= 8) {
                    std::array<uint8_t, 8> strh{};
                    file.Read_At(data, strh);
                    stream_type = Id(strh.data());
                    stream_handler = Id(strh.data() + 4);
                } else if (id == "strf") {
                    if (stream_type == "vids" && claimed >= 40) {
                        std::array<uint8_t, 40> bmi{};
                        file.Read_At(data, bmi);
                        has_video_ = true;
                        video_codec_ = stream_handler;
                        gdi::Bitmap_info_header& f = video_format_;
                        f.biSize = GetU32(&bmi[0]);
                        f.biWidth = Get32(&bmi[4]);
                        f.biHeight = Get32(&bmi[8]);
                        f.biPlanes = static_cast<uint16_t>(Get16(&bmi[12]));
                        f.biBitCount = static_cast<uint16_t>(Get16(&bmi[14]));
                        f.biCompression = GetU32(&bmi[16]);
                        f.biSizeImage = GetU32(&bmi[20]);
                        f.biXPelsPerMeter = Get32(&bmi[24]);
                        f.biYPelsPerMeter = Get32(&bmi[28]);
                        f.biClrUsed = GetU32(&bmi[32]);
                        f.biClrImportant = GetU32(&bmi[36]);
                        // Formats of 8 bits or fewer carry a palette. A biClrUsed below 2 means
                        // the full 2^bitcount, so 8 bits gives 256. A chunk claiming 1064 bytes
                        // has room for (1064-40)/4 = 256 entries.
                        if (f.biBitCount < 9) {
                            if (f.biClrUsed < 2) f.biClrUsed = 1u << f.biBitCount;
                            // The palette holds what the chunk holds, never more than 256 colours.
                            const uint32_t room = (claimed - 40) / 4;
                            const uint32_t entries = std::min({f.biClrUsed, room, 256u});
                            std::vector<uint8_t> bytes(size_t{entries} * 4);
                            file.Read_At(data + 40, bytes);
                            palette_.assign(entries, 0);
                            for (uint32_t i = 0; i < entries; ++i) palette_[i] = GetU32(&bytes[size_t{i} * 4]);
                        }
                        // A handler of four NULs falls back to the compression code read as a
                        // FourCC.
                        if (video_codec_ == std::string(4, '\0')) video_codec_ = LongToFourCC(static_cast<int32_t>(f.biCompression));
                    } else if (stream_type == "auds" && claimed >= 14) {
                        std::array<uint8_t, 16> wave{};
                        // Only 14 bytes are read when the chunk is that short; channels are at
                        // offset 2, samples per second at 4 and bytes per second at 8. Each later
                        // audio stream overwrites the earlier one's values.
                        file.Read_At(data, std::span<uint8_t>(wave.data(), claimed >= 16 ? 16 : 14));
                        has_audio_ = true;
                        audio_codec_ = stream_handler;
                        last_audio_channels = Get16(&wave[2]);
                        last_audio_rate = Get32(&wave[4]);
                        last_audio_bytes = Get32(&wave[8]);
                        audio_format_ = AudiCodecFromFormat(wave);
                    }
                    if (stream_type == "iavs") {
                        iavs_ = true;
                        has_video_ = true;
                        video_codec_ = "dvsd";
                        num_frames_ = total_frames;
                        // Only these buffer sizes set a picture size and rate; any other size
                        // leaves them as cleared.
                        if (buffer_size == 120000 || buffer_size == 120008) {
                            width_ = 720;
                            height_ = 480;
                            frame_rate_ = 29;
                        } else if (buffer_size == 144000 || buffer_size == 144008) {
                            frame_rate_ = 25;
                            width_ = 720;
                            height_ = 576;
                        }
                    }
                } else if (id == "idx1") {
                    // The offset of the idx1 chunk's header, whereas movie_offset_ is the offset
                    // of the list's "movi" type.
                    index_offset_ = static_cast<int32_t>(at);
                } else if (id == "JUNK" || id == "JUNQ") {
                    // Counts the padded data size only, not the eight header bytes.
                    pad_bytes_ += static_cast<int32_t>(size);
                } else if (!info_list_ends.empty()) {
                    // Inside an INFO list, each chunk becomes one entry: its id as a number, and
                    // its text converted from the single-byte code page and cut at the first NUL.
                    std::vector<uint8_t> text(static_cast<size_t>(claimed));
                    file.Read_At(data, text);
                    info_.push_back({FourCCToLong(id), TrimNull(vb::Ansi_To_Utf8(text))});
                }
                at = data + size;
            }
            if (movie_offset_ != 0) {
                // An interleaved DV file keeps the size, rate and frame count set from its stream,
                // and its stream count stays 0.
                if (!iavs_) {
                    width_ = Get32(avih + 32);
                    height_ = Get32(avih + 36);
                    // Raised into the trap, so the user sees the error and ReadFile returns false.
                    if (us_per_frame == 0) vb::Raise(vb::Err_Division_By_Zero, "Division by zero");
                    // Integer division: 40000 µs gives 25 and 33366 gives 29. The play length is
                    // in seconds, so 300 frames at 33366 µs round to 10.
                    frame_rate_ = 1000000 / us_per_frame;
                    play_length_ = vb::CLng(vb::Round(us_per_frame / 1000000.0 * total_frames));
                    num_frames_ = total_frames;
                    num_streams_ = vb::To_Int16(streams);
                }
                bit_depth_ = static_cast<int16_t>(video_format_.biBitCount);
                filename_ = inFile;
                file_size_ = length;
                channels_ = static_cast<int16_t>(last_audio_channels);
                samples_per_sec_ = last_audio_rate;
                byte_per_sec_ = last_audio_bytes;
            } else {
                // Without a movie list every field is cleared, so avi_valid_ ends false even
                // though the head checked out.
                ClearInfo();
            }
            result = movie_offset_ != 0;
        },
        [&](const VbError& e) {
            if (e.Number() == vb::Err_Path_File_Access) ui::MsgBox("Access error!");
            else
                ui::MsgBox(e.Description() + std::to_string(e.Number()) + std::to_string(e.Line()) +
                           "ReadFile of Class Module clsAVIInfo");
        });
    // The end trace is written only when no error was trapped.
    if (completed) mTrace::Trace("*clsAVIInfo ReadFile, end");
    return completed && result;
}

std::string clsAVIInfo::LongToFourCC(int32_t inLong) {
    std::array<uint8_t, 4> bytes{};
    // Low byte first: 0x64737664 gives "dvsd". Bytes of 0x80 and above go through the code page
    // and may become several UTF-8 bytes.
    for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(inLong) >> (8 * i));
    // NUL bytes stay characters of the text.
    std::string text;
    for (uint8_t b : bytes) text += b < 0x80 ? std::string(1, static_cast<char>(b)) : vb::Ansi_To_Utf8({&b, 1});
    return text;
}

int32_t clsAVIInfo::FourCCToLong(const std::string& InString) {
    // The inverse of LongToFourCC; a text that is not four bytes in the code page gives 0.
    const std::string single = vb::Utf8_To_Ansi(InString);
    if (single.size() != 4) return 0;
    return Get32(reinterpret_cast<const uint8_t*>(single.data()));
}

int32_t clsAVIInfo::NumCodecs() {
    // The codec table is built on first use and kept afterwards.
    if (codec_count_ == 0) MakeCodecList();
    return codec_count_;
}

std::string clsAVIInfo::CodecToName(const std::string& inCodec) {
    std::string result;
    Fixed_Text_Trap("Error in CodecToName", [&] {
        // A code that is not four bytes gives "", while a four-byte code not in the table gives
        // "Unknown"; the comparison ignores case.
        if (vb::Utf8_To_Ansi(inCodec).size() != 4) return;
        if (codec_count_ == 0) MakeCodecList();
        auto lower = [](std::string s) {
            for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return s;
        };
        const std::string wanted = lower(inCodec);
        for (int32_t row = 0; row < codec_count_; ++row)
            if (const auto& [fourcc, description] = codecs_.at(static_cast<size_t>(row)); lower(fourcc) == wanted) {
                result = description;
                return;
            }
        result = "Unknown";
    });
    return result;
}

// Takes seconds: 59 gives "00:59", 3725 gives "1:02:05" and 90061 gives "1:01:01:01". Only the
// leading field is left unpadded.
std::string clsAVIInfo::FormatTime(int32_t inTime) {
    std::string r;
    Fixed_Text_Trap("Error in FormatTime", [&] {
        int32_t t = inTime;
        if (t >= 86400) {
            r = std::to_string(t / 86400) + ":";
            t %= 86400;
        }
        if (t >= 3600) {
            r += (r.empty() ? std::to_string(t / 3600) : Two_Digits(t / 3600)) + ":";
            t %= 3600;
        }
        r += Two_Digits(t / 60) + ":" + Two_Digits(t % 60);
    });
    return r;
}

int32_t clsAVIInfo::GetInfoList(std::vector<int32_t>& outArr) const {
    int32_t count = 0;
    Fixed_Text_Trap("Error in GetInfoList", [&] {
        // With no entries, outArr is left as it was and 0 is returned.
        if (info_.empty()) return;
        outArr.clear();
        for (const Info_entry& e : info_) outArr.push_back(e.id);
        count = static_cast<int32_t>(info_.size());
    });
    return count;
}

std::string clsAVIInfo::QueryInfo(int32_t inInfo) const {
    std::string result;
    Fixed_Text_Trap("Error in QueryInfo", [&] {
        // The first entry with the id wins, since several chunks may share one; "" when there is
        // none.
        for (const Info_entry& e : info_)
            if (e.id == inInfo) {
                result = e.text;
                return;
            }
    });
    return result;
}
