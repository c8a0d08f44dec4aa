// AVI-based capture files: opening them through their RIFF chunks, their index, reading a frame's
// chunk (and its text chunk), and the chunks of the system's own (KDXM header text, PKHD record).
#include "cls_VideoFile_handler.h"

#include "platform/fs/File_system.h"
#include "platform/ui/Dialog_service.h"
#include "platform/vb/Code_page.h"
#include "platform/vb/Error_trap.h"
#include "platform/vb/Vb_convert.h"
#include "platform/vb/Vb_text.h"
#include "shell/Module_Validate_XML.h"
#include "shell/Module_Vantorel.h"
#include "shell/Non_dependant.h"
#include "shell/mTrace.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace {

const char* const Source = "cls_VideoFile_handler";

[[noreturn]] void Refuse(int32_t number, const std::string& description) { vb::Raise(number, description, Source); }

// Reads four bytes as a little-endian unsigned value: the bytes 10 27 00 00 give 10000.
uint32_t Get32(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24; }

// Writes v as four little-endian bytes, lowest byte first, the inverse of Get32.
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The four bytes at p as a four-character chunk id; no terminator is needed or looked for.
std::string Id(const uint8_t* p) { return std::string(reinterpret_cast<const char*>(p), 4); }

// No single frame chunk is larger than this; a larger claim is a damaged index.
constexpr int64_t Largest_Chunk = 64 * 1024 * 1024;
// Upper bound on idx1 entries: a count above it leaves the video index empty, and Get_AVI_indexes
// then fails the open.
constexpr int32_t Most_Index_Entries = 150000;

// The idx1 ids taken as stream 00's video chunks; every other id except "01db" is dropped when the
// index is read.
bool Is_Video_Id(const std::string& id) { return id == "00db" || id == "00dc" || id == "00__"; }

// Where the chunk an idx1 entry names begins: its offsets count from where the first video entry's
// chunk was found at the open.
int64_t Indexed_Chunk(const Older_kind_state& o, int64_t movie, const cls_IDX& entry) {
    // Passed through uint32_t so that offsets of 2 GiB and more stay positive once widened.
    const int64_t offset = static_cast<uint32_t>(entry.dwChunkOffset);
    // With the movie offset at 2048 and an entry offset of 4, an interleaved file gives 2056, a
    // movie-relative one 2052, and any other 4. The result is where the chunk's 8-byte header
    // starts.
    return offset + (o.movie_relative || o.interleaved ? movie : 0) + (o.interleaved ? 4 : 0);
}

// Whether the file holds the entry's chunk at `at` with room for `bytes` data bytes: a damaged index
// must lead no write into another chunk or past the end of the file.
bool Chunk_Takes(const Binary_file& file, int64_t at, const cls_IDX& entry, int64_t bytes) {
    // Reads the 8-byte header at `at`; a short read, a negative position, another id or a declared
    // size below `bytes` all give false.
    std::array<uint8_t, 8> head{};
    return at >= 0 && file.Read_At(at, head) == 8 && Id(head.data()) == entry.ckid && Get32(&head[4]) >= bytes &&
           at + 8 + bytes <= file.Size();
}

}  // namespace

// Each failure shows a message box and returns false. Failures after Open_Older also close the
// file. On success the picture size, codec, frame period and frame and field counts are set from
// the file.
bool cls_VideoFile_handler::Open_AVI_File() {
    Older_kind_state& o = *older_;
    o.kind = Older_kind_state::Kind::avi;
    std::string problem;
    // The reader's error text is caught in a local; the callback is cleared right after the read,
    // because the lambda refers to that local.
    avi_info_.ReadError = [&](const std::string& message) { problem = message; };
    const bool movie = avi_info_.ReadFile(m_File_Name);
    avi_info_.ReadError = nullptr;
    if (!movie || !avi_info_.HasVideo()) {
        ui::MsgBox("File: " + m_File_Name + " " + (problem.empty() ? std::string("holds no video to show") : problem));
        return false;
    }
    // Every picture of the file is made at this size before a frame is read.
    if (avi_info_.Width() <= 0 || avi_info_.Height() <= 0 || avi_info_.Width() > Max_Picture_Side ||
        avi_info_.Height() > Max_Picture_Side) {
        ui::MsgBox("File: " + m_File_Name + " gives a frame size of " + std::to_string(avi_info_.Width()) + " x " +
                   std::to_string(avi_info_.Height()) + " pixels; a capture file's frames are 1 to " +
                   std::to_string(Max_Picture_Side) + " pixels a side");
        return false;
    }
    // The file must be open before Parse_Chunks, which finds the idx1 position that
    // Get_AVI_indexes tries first.
    Open_Older(Binary_file::Mode::read_write);
    Parse_Chunks();
    if (!Get_AVI_indexes(m_File_Name)) {
        Close_File();
        return false;
    }
    const std::string codec = avi_info_.VideoCodec();
    if (!o.decoder.Open(codec)) {
        ui::MsgBox("File: " + m_File_Name + " The video codec \"" + codec + "\" of this file cannot be shown");
        Close_File();
        return false;
    }
    video_codec_ = codec;
    width_ = vb::To_Int16(avi_info_.Width());
    height_ = vb::To_Int16(avi_info_.Height());
    // The main header's frame period, right after its chunk header (the file reads as an AVI file).
    std::array<uint8_t, 4> period{};
    // Byte 32 comes after the RIFF header (12 bytes), the hdrl list header (12) and the avih chunk
    // header (8), so it is the main header's microseconds per frame.
    file_.Read_At(32, period);
    const auto us = static_cast<int32_t>(Get32(period.data()));
    // 40000 us gives 40 ms. A small value such as 400 us rounds to 0 and is raised to 1. Zero, or
    // a value whose top bit is set (negative as int32), falls back to 40 ms.
    mill_per_frame_ = us > 0 ? std::max(1, vb::CLng(vb::Round(us / 1000.0))) : 40;
    // A 40 ms frame gives 20 ms per field.
    mill_per_field_ = vb::CLng(vb::Round(mill_per_frame_ / 2.0));
    // Counts the idx1 video entries when Get_AVI_indexes set either flag, otherwise the OpenDML
    // standard index entries.
    const auto entries = static_cast<int32_t>(o.index_found || o.interleaved ? o.video_index.size() : o.standard_index.size());
    frame_count_ = entries;
    o.calculated_frames = entries;
    // DV is interlaced with the lower field first; other codecs are shown a whole frame per field number.
    interlaced_ = video::Video_decoder::Is_DV_Fourcc(codec);
    bottom_field_first_ = interlaced_;
    // Two fields per frame: 250 frames give 500 fields.
    field_count_ = 2 * frame_count_;
    return true;
}

// Walks the top-level chunks after the RIFF header and records each named chunk's position plus
// one, so a zero position means the chunk was not found. It reads the KDXM text as soon as that
// chunk is met.
void cls_VideoFile_handler::Parse_Chunks() {
    mTrace::Trace("*Parse_Chunks begin");
    if (!older_ || !File_open()) return;
    Older_kind_state& o = *older_;
    const int64_t length = file_.Size();
    std::array<uint8_t, 12>& riff = avi_headers_.RIFF_Header;
    // A file shorter than the RIFF header records nothing.
    if (file_.Read_At(0, riff) < 12) return;
    const int64_t riff_size = Get32(&riff[4]);
    int64_t at = 12;
    // A damaged RIFF size would have the walk step through gigabytes of nothing: it stops at the file's end.
    while (at + 1 < riff_size && at + 8 <= length) {
        std::array<uint8_t, 8> chunk{};
        file_.Read_At(at, chunk);
        const std::string id = Id(chunk.data());
        const int64_t size = Get32(&chunk[4]);
        static const char* const noted[] = {"PKA1", "PKA2", "PKA3", "PKA4", "PKA5"};
        // PKA1 to PKA5 go to pos_PKA[0] to [4]; an id met twice keeps the later position.
        for (size_t i = 0; i < 5; ++i)
            if (id == noted[i]) o.pos_PKA[i] = at + 1;
        if (id == "PKHD") o.pos_PKHD = at + 1;
        if (id == "idx1") o.pos_idx1 = at + 1;
        // The find matches any four-character window of that text, JUNK and JUNQ among them. The
        // value stored is the data start plus one (at + 8 + 1).
        if (std::string_view("JUNKJUNQ").find(id) != std::string_view::npos) junk_pos_ = static_cast<int32_t>(at + 9);
        if (id == "KDXM") {
            // The position must be set before read_AVI_XML_string, which reads the chunk from it.
            o.pos_KDXM = at + 1;
            read_AVI_XML_string();
        }
        // Chunks are padded to an even length, as RIFF lays them out.
        at += 8 + size + (size & 1);
    }
    mTrace::Trace("*Parse_Chunks end");
}

void cls_VideoFile_handler::read_AVI_XML_string() {
    // The body runs inside vb::Trap, so a raised error is handled there and is not passed to
    // Parse_Chunks.
    vb::Trap(Module_Vantorel::Is_Compiled, "read_AVI_XML_string of Class Module cls_VideoFile_handler", [&] {
        if (!older_ || older_->pos_KDXM < 1) return;
        std::array<uint8_t, 8> chunk{};
        file_.Read_At(older_->pos_KDXM - 1, chunk);
        const int64_t room = file_.Size() - (older_->pos_KDXM - 1 + 8);
        // The declared size is clamped to the bytes between the data start and the end of the
        // file: a chunk claiming 30000 with 100 bytes left reads 100.
        const int64_t size = std::min<int64_t>(Get32(&chunk[4]), room);
        // A negative room, where the header runs past the end of the file, reads no text.
        std::vector<uint8_t> text(static_cast<size_t>(std::max<int64_t>(size, 0)));
        file_.Read_At(older_->pos_KDXM - 1 + 8, text);
        header_readable_ = Header().XML_string(Non_dependant::Byte_Array_To_String(text));
    });
}

bool cls_VideoFile_handler::Get_AVI_indexes(const std::string& path) {
    mTrace::Trace("*Get_AVI_indexes");
    Older_kind_state& o = *older_;
    // Both lists are cleared so that a second call does not append to the first call's entries.
    o.video_index.clear();
    o.text_index.clear();
    const int64_t length = file_.Size();
    if (length == 0) {
        ui::MsgBox("GET_AVI_Indexes, empty file!");
        return false;
    }
    // The idx1 position found by Parse_Chunks (stored plus one) is preferred; the reader's index
    // offset is used otherwise.
    const int64_t at = o.pos_idx1 > 0 ? o.pos_idx1 - 1 : avi_info_.IndexOffset();
    std::array<uint8_t, 8> head{};
    if (at > 0 && file_.Read_At(at, head) == 8 && Id(head.data()) == "idx1") {
        // No more entries than the chunk and the file hold.
        const int64_t claimed = Get32(&head[4]);
        // A chunk claiming 1600 bytes gives 100 entries, or 50 if only 800 bytes follow its
        // header.
        const int64_t count = std::min<int64_t>(vb::CLng(vb::Round(claimed / 16.0)), (length - at - 8) / 16);
        // A count outside 1 to Most_Index_Entries reads no entries, so the open fails below.
        if (count >= 1 && count <= Most_Index_Entries) {
            std::vector<uint8_t> entries(static_cast<size_t>(count) * 16);
            file_.Read_At(at + 8, entries);
            for (int64_t i = 0; i < count; ++i) {
                const uint8_t* e = &entries[static_cast<size_t>(i) * 16];
                // Each 16-byte entry is a four-byte id followed by three little-endian 32-bit
                // values.
                cls_IDX entry{Id(e), static_cast<int32_t>(Get32(e + 4)), static_cast<int32_t>(Get32(e + 8)),
                              static_cast<int32_t>(Get32(e + 12))};
                // Entries keep their file order, so the n-th video or text entry belongs to frame
                // n.
                if (Is_Video_Id(entry.ckid)) o.video_index.push_back(std::move(entry));
                else if (entry.ckid == "01db") o.text_index.push_back(std::move(entry));
            }
        }
    }
    if (o.video_index.empty()) {
        ui::MsgBox("File: " + path + Module_Vantorel::Program_Name + "  found no AVI index! ");
        return false;
    }
    // Where the offsets count from: the first video entry's chunk id is looked for at each candidate.
    const int64_t offset = static_cast<uint32_t>(o.video_index.front().dwChunkOffset);
    const int64_t movie = avi_info_.MovieOffset();
    // True when the four bytes at the position appear in the text of known chunk ids; a short read
    // or a negative position gives false.
    auto id_at = [&](int64_t position) {
        std::array<uint8_t, 4> id{};
        if (position < 0 || file_.Read_At(position, id) < 4) return false;
        return std::string_view("00db00dc01db00__").find(Id(id.data())) != std::string_view::npos;
    };
    // The candidates are tried in order, and the first match sets the flags Indexed_Chunk uses.
    // With offset 4 and movie 2048: 2056 (interleaved only), then 2052, then 4.
    if (avi_info_.iavs() && id_at(offset + movie + 4)) {
        o.interleaved = true;
    } else if (id_at(offset + movie)) {
        o.movie_relative = o.index_found = true;
    } else if (id_at(offset)) {
        o.index_found = true;
    } else {
        // No frame could be read where the index says: the file is not taken as opened.
        mTrace::Trace("*Get_AVI_indexes, end");
        return false;
    }
    return true;
}

// Looks through at most ten 10000-byte blocks from the movie offset and reads only the first
// "ix00" found.
bool cls_VideoFile_handler::Read_Standard_Index() {
    // The first OpenDML standard index ("ix00") in the movie list.
    Older_kind_state& o = *older_;
    const int64_t length = file_.Size();
    const int64_t start = avi_info_.MovieOffset();
    if (start <= 0) return false;
    // Each read takes 3 bytes more than the step, so an "ix00" split across two blocks is still
    // found whole.
    std::vector<uint8_t> block(10000 + 3);
    for (int64_t from = start; from < length && from < start + 10 * 10000; from += 10000) {
        const int64_t got = file_.Read_At(from, block);
        // end - 1 leaves out the literal's terminating NUL.
        const auto found = std::search(block.begin(), block.begin() + got, std::begin("ix00"), std::end("ix00") - 1);
        if (found == block.begin() + got) continue;
        const int64_t at = from + (found - block.begin());
        std::array<uint8_t, 32> head{};
        if (file_.Read_At(at, head) < 32) return false;
        const int64_t size = Get32(&head[4]);
        // The entries taken are capped by the header's count of entries in use, by what the
        // chunk's size holds after its 24 header bytes, and by the bytes left in the file.
        const int64_t in_use = std::min<int64_t>({Get32(&head[12]), (size - 24) / 8, (length - at - 32) / 8});
        // The 64-bit base offset is built from its low half at 20 and its high half at 24.
        const uint64_t base = Get32(&head[20]) | uint64_t{Get32(&head[24])} << 32;
        // Only two 32-bit values per entry match the 8-byte entries read below; anything else, or
        // no entries, gives false.
        if (head[8] != 2 || in_use < 1) return false;
        std::vector<uint8_t> entries(static_cast<size_t>(in_use) * 8);
        file_.Read_At(at + 32, entries);
        for (int64_t i = 0; i < in_use; ++i) {
            // The entry's offset names the chunk's data; its header lies 8 bytes before it.
            const uint64_t data = base + Get32(&entries[static_cast<size_t>(i) * 8]);
            // The top bit is masked off, since OpenDML sets it for frames that are not key frames;
            // the rest is the size.
            const int32_t bytes = static_cast<int32_t>(Get32(&entries[static_cast<size_t>(i) * 8 + 4]) & 0x7FFFFFFF);
            // With base 0 and entry offset 2056, the chunk header is stored as 2048.
            o.standard_index.emplace_back(static_cast<int64_t>(data) - 8, bytes);
        }
        return true;
    }
    return false;
}

// frame counts from 1. Returns false only for a zero-length chunk or a frame beyond the standard
// index; a frame that cannot be read still returns true but leaves frame_available_ unset here.
bool cls_VideoFile_handler::Read_AVI_Frame(int32_t frame) {
    Older_kind_state& o = *older_;
    const int64_t length = file_.Size();
    int64_t position = 0;
    int64_t chunk_length = 0;
    std::string expected;
    int32_t n = frame;
    if (!o.index_found && !o.interleaved) {
        if (n > static_cast<int32_t>(o.standard_index.size())) return false;
        position = o.standard_index[static_cast<size_t>(n - 1)].first;
        chunk_length = o.standard_index[static_cast<size_t>(n - 1)].second;
    } else {
        // A frame past the idx1 video entries is clamped to the last one.
        n = std::min(n, static_cast<int32_t>(o.video_index.size()));
        const cls_IDX& entry = o.video_index[static_cast<size_t>(n - 1)];
        position = Indexed_Chunk(o, avi_info_.MovieOffset(), entry);
        chunk_length = static_cast<uint32_t>(entry.dwChunkLength);
        expected = entry.ckid;
    }
    // The position is kept plus one, as the other stored positions are.
    o.chunk_position = position + 1;
    o.chunk_length = static_cast<int32_t>(std::min<int64_t>(chunk_length, INT32_MAX));
    if (chunk_length == 0) return false;
    // Put_Text_buffer later writes into the text chunk of this frame, even when the checks below
    // reject the video chunk.
    o.frame_in_store = n;
    // A chunk the file does not hold whole or one whose id is not the index's is no frame.
    if (chunk_length < 0 || chunk_length > Largest_Chunk || position < 0 || position + 8 + chunk_length > length) return true;
    o.frame_buffer.resize(static_cast<size_t>(chunk_length) + 8);
    if (file_.Read_At(position, o.frame_buffer) < chunk_length + 8) return true;
    const std::string id = Id(o.frame_buffer.data());
    // Without an index id, any video id, or any id ending in "dc" or "db", is accepted; with one,
    // the id must equal it.
    if (expected.empty() ? !Is_Video_Id(id) && id.substr(2) != "dc" && id.substr(2) != "db" : id != expected) return true;
    // The chunk's own declared size must cover the length the index gives.
    if (Get32(&o.frame_buffer[4]) < chunk_length) return true;
    o.frame_data_size = static_cast<int32_t>(chunk_length);
    frame_format_.biSizeImage = static_cast<uint32_t>(chunk_length);
    frame_available_ = true;
    // Frame 11 at 40 ms per frame plays at 400 ms.
    o.player_time = double{static_cast<double>(n - 1)} * mill_per_frame_;
    o.text_buffer.clear();
    // Only the text chunk's data, after its 8-byte header, is read; a frame without a text entry
    // leaves text_buffer empty.
    if (static_cast<size_t>(n) <= o.text_index.size()) {
        const cls_IDX& text = o.text_index[static_cast<size_t>(n - 1)];
        const int64_t at = Indexed_Chunk(o, avi_info_.MovieOffset(), text) + 8;
        const int64_t bytes = static_cast<uint32_t>(text.dwChunkLength);
        if (bytes > 0 && bytes <= Largest_Chunk && at + bytes <= length) {
            o.text_buffer.resize(static_cast<size_t>(bytes));
            file_.Read_At(at, o.text_buffer);
        }
    }
    return true;
}

bool cls_VideoFile_handler::is_DV() {
    const std::string kind = m_file_suffix;
    // The file suffix alone marks these kinds as DV, whatever codec the AVI reader reports.
    if (kind == "kd2" || kind == "kd1" || kind == "sdv") return true;
    // Exactly these texts: "DVSD" is not DV here.
    const std::string codec = avi_info_.VideoCodec();
    return codec == "msdv" || codec == "dvsd" || codec == "CDVC";
}

bool cls_VideoFile_handler::Has_DV_Header() const {
    // Also true once Parse_Chunks has found a PKHD chunk in the file.
    return m_file_suffix == "sdv" || m_file_suffix == "kd1" || m_file_suffix == "kd2" || (older_ && older_->pos_PKHD > 0);
}

void cls_VideoFile_handler::Rewrite_AVI_Header() {
    if (!File_open()) return;
    // The RIFF size of the file as it is now, the rest of the header as the file holds it.
    std::array<uint8_t, 12>& riff = avi_headers_.RIFF_Header;
    file_.Read_At(0, riff);
    // A file of 1000008 bytes gets a RIFF size of 1000000.
    Put32(&riff[4], static_cast<uint32_t>(file_.Size() - 8));
    file_.Write_At(0, riff);
}

// Writes the header document as a KDXM chunk of exactly 30000 bytes. It then fixes the RIFF size
// and walks the chunks again, which records the new chunk and reads its text back.
void cls_VideoFile_handler::Append_XML_header() {
    if (!older_ || !File_open() || older_->kind != Older_kind_state::Kind::avi) return;
    if (m_Read_only) {
        ui::MsgBox("File is Read Only!");
        return;
    }
    if (golf_header_) Header().Golfing(true);
    Header().Create_Header();
    header_readable_ = true;
    const std::string document = Header().XML_string();
    Module_Validate_XML::Validate_XML_string(document);
    std::string text = vb::Utf8_To_Ansi(document);
    // Text longer than 30000 bytes is cut, and shorter text is padded with spaces, so the declared
    // size is always 30000.
    text.resize(30000, ' ');
    // The chunk goes where the RIFF data ends.
    const int64_t at = int64_t{static_cast<uint32_t>(avi_info_.RIFFsize())} + 8;
    std::array<uint8_t, 8> chunk{'K', 'D', 'X', 'M'};
    Put32(&chunk[4], 30000);
    file_.Write_At(at, chunk);
    file_.Write_At(at + 8, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    // The RIFF size must include the new chunk before Parse_Chunks walks the file, or the walk
    // stops short of it.
    Rewrite_AVI_Header();
    Parse_Chunks();
}

void cls_VideoFile_handler::Append_DV_header() {
    if (!older_ || !File_open() || older_->kind != Older_kind_state::Kind::avi) return;
    dv::DV_File_Header record;
    record.Magic("PKDV");
    record.Data_Offset(dv::AVI_DV_Header_Data_Offset);
    // The PKHD record is appended at the current end of the file, and the RIFF size is rewritten
    // to cover it.
    const int64_t at = file_.Size();
    std::array<uint8_t, 8> chunk{'P', 'K', 'H', 'D'};
    Put32(&chunk[4], dv::DV_File_Header_Length);
    file_.Write_At(at, chunk);
    file_.Write_At(at + 8, record.Bytes());
    Rewrite_AVI_Header();
}

// ---- the headers at the start of the file ----

void cls_VideoFile_handler::Read_Headers() {
    // Only files whose suffix is "avi", in any letter case, are read.
    if (vb::LCase(m_file_suffix) != "avi" || !File_open()) return;
    mTrace::Trace("*Read_Headers begin");
    AVI_Headers& h = avi_headers_;
    const int64_t length = file_.Size();
    // 100 bytes are the fixed headers up to and including the stream list header; a shorter file
    // raises error 62.
    if (length < 88 + 12) Refuse(62, m_File_Name + " is shorter than the headers of an AVI file");
    // The whole 88-byte record is kept, as well as each of its parts on its own.
    file_.Read_At(0, h.AVI_Header_Record);
    file_.Read_At(0, h.RIFF_Header);
    file_.Read_At(12, h.header_list);
    file_.Read_At(24, h.avih_chunk);
    file_.Read_At(32, h.main_header);
    file_.Read_At(88, h.stream_list);
    // The strh chunk starts right after the strl list header at 88 + 12; strf follows it.
    int64_t at = 100;
    // Each chunk's data as its size says, never past the end of the file.
    auto read_chunk = [&](std::vector<uint8_t>& data) {
        std::array<uint8_t, 8> head{};
        if (file_.Read_At(at, head) < 8) Refuse(62, m_File_Name + " ends inside its stream headers");
        const int64_t size = Get32(&head[4]);
        // A chunk whose data would run past the end of the file raises error 62 and is not read.
        if (at + 8 + size > length) Refuse(62, m_File_Name + " ends inside its stream headers");
        data.assign(static_cast<size_t>(size), 0);
        file_.Read_At(at + 8, data);
        // Chunks are padded to an even length, as RIFF lays them out.
        at += 8 + size + (size & 1);
    };
    read_chunk(h.strh);
    read_chunk(h.strf);
    mTrace::Trace("*Read_Headers end");
}

void cls_VideoFile_handler::get_AVI_strh(int32_t& length, const uint8_t*& address) const {
    // The pointer is into the vector Read_Headers fills; a later Read_Headers may reassign it.
    length = static_cast<int32_t>(avi_headers_.strh.size());
    address = avi_headers_.strh.data();
}

void cls_VideoFile_handler::get_AVI_strf(int32_t& length, const uint8_t*& address) const {
    length = static_cast<int32_t>(avi_headers_.strf.size());
    address = avi_headers_.strf.data();
}

void cls_VideoFile_handler::Force_Framerate(int32_t fps) {
    if (fps == 0) vb::Raise(vb::Err_Division_By_Zero, "Division by zero", Source);
    if (!File_open()) vb::Raise(52, "Bad file name or number: no capture file is open", Source);
    if (m_Read_only) Refuse(vb::Err_Permission_Denied, "The capture file is read-only: " + m_File_Name);
    // The record is read again first: whatever the file holds around the rate stays as it is.
    std::array<uint8_t, 88>& record = avi_headers_.AVI_Header_Record;
    if (file_.Read_At(0, record) < 88 || Id(&record[0]) != "RIFF" || Id(&record[8]) != "AVI " || Id(&record[24]) != "avih")
        Refuse(vb::Err_Invalid_Call, m_File_Name + " does not begin with the headers of an AVI file");
    // 25 fps writes 40000 us; 30 fps writes 33333.
    Put32(&record[32], static_cast<uint32_t>(vb::CLng(vb::Round(1000000.0 / fps))));
    file_.Write_At(0, record);
    // The cached header parts are refreshed from the written record, so they match the file again.
    std::copy_n(record.begin(), 12, avi_headers_.RIFF_Header.begin());
    std::copy_n(record.begin() + 12, 12, avi_headers_.header_list.begin());
    std::copy_n(record.begin() + 24, 8, avi_headers_.avih_chunk.begin());
    std::copy_n(record.begin() + 32, 56, avi_headers_.main_header.begin());
}

// ---- the data-channel names (PKA3) ----

std::string cls_VideoFile_handler::Data_Channel_Name(int16_t channel) {
    try {
        // Channels count from 1 and sit in 40-byte slots in the PKA3 chunk's data: channel 3
        // starts 80 bytes in.
        if (!File_open() || !older_ || older_->pos_PKA[2] < 1 || channel < 1) return {};
        std::array<uint8_t, 8> head{};
        file_.Read_At(older_->pos_PKA[2] - 1, head);
        // The chunk must hold the whole slot: channel 3 needs a size of at least 120.
        if (int64_t{channel} * 40 > Get32(&head[4])) return {};
        std::array<uint8_t, 40> name{};
        if (file_.Read_At(older_->pos_PKA[2] - 1 + 8 + 40 * int64_t{channel - 1}, name) < 40) return {};
        std::string text = vb::Ansi_To_Utf8({name.data(), name.size()});
        // Trailing spaces are trimmed; a slot of only spaces gives npos + 1 = 0, so the whole text
        // is erased and the result is empty.
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    } catch (const VbError&) {
        return {};
    }
}

void cls_VideoFile_handler::Write_channel_name(int16_t channel, const std::string& name) {
    try {
        if (!File_open() || !older_ || older_->pos_PKA[2] < 1 || channel < 1 || m_Read_only) return;
        std::array<uint8_t, 8> head{};
        file_.Read_At(older_->pos_PKA[2] - 1, head);
        // Only into the chunk's own data.
        if (int64_t{channel} * 40 > Get32(&head[4])) return;
        // The name is cut to 40 bytes after conversion and padded with spaces, so it fills exactly
        // one slot.
        std::string text = vb::Utf8_To_Ansi(name).substr(0, 40);
        text.resize(40, ' ');
        file_.Write_At(older_->pos_PKA[2] - 1 + 8 + 40 * int64_t{channel - 1},
                       {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    } catch (const VbError&) {
    }
}

// ---- the text stream ----

namespace {

const cls_IDX& Text_Entry(const std::vector<cls_IDX>& index, int32_t frame) {
    // Frames count from 1; a frame outside the text index raises a subscript error.
    if (frame < 1 || static_cast<size_t>(frame) > index.size())
        vb::Raise(vb::Err_Subscript, "The text stream has no entry " + std::to_string(frame), "cls_VideoFile_handler");
    return index[static_cast<size_t>(frame - 1)];
}

}  // namespace

// Reads the frame's text chunk from its header on, as many bytes as the index length gives. The
// pointer stays valid until the next call refills text_chunk.
void cls_VideoFile_handler::Get_Text_buffer(int32_t frame, int32_t& length, const uint8_t*& address) {
    length = 0;
    address = nullptr;
    if (!Has_Text_Stream()) return;
    const cls_IDX& entry = Text_Entry(older_->text_index, frame);
    const int64_t at = Indexed_Chunk(*older_, avi_info_.MovieOffset(), entry);
    const int64_t bytes = static_cast<uint32_t>(entry.dwChunkLength);
    if (bytes > Largest_Chunk || at + bytes > file_.Size()) Refuse(62, "The text chunk of frame " + std::to_string(frame) + " lies past the end of " + m_File_Name);
    older_->text_chunk.assign(static_cast<size_t>(bytes), 0);
    file_.Read_At(at, older_->text_chunk);
    length = static_cast<int32_t>(bytes);
    address = older_->text_chunk.data();
}

void cls_VideoFile_handler::Put_Text_buffer(const uint8_t* address, int32_t length) {
    if (!Has_Text_Stream() || length <= 0) return;
    // The frame is the one Read_AVI_Frame last chose, not one passed in.
    const cls_IDX& entry = Text_Entry(older_->text_index, older_->frame_in_store);
    const int64_t chunk = Indexed_Chunk(*older_, avi_info_.MovieOffset(), entry);
    older_->text_position = chunk + 1;
    older_->text_length = entry.dwChunkLength;
    // The data must fit 12 bytes inside the chunk: a chunk of 100 takes at most 88 bytes.
    // Otherwise a message is shown and nothing is written.
    if (int64_t{static_cast<uint32_t>(entry.dwChunkLength)} < int64_t{length} + 12) {
        ui::MsgBox("Text buffer overflow at rewrite!");
        return;
    }
    if (m_Read_only) Refuse(vb::Err_Permission_Denied, "The capture file is read-only: " + m_File_Name);
    if (!Chunk_Takes(file_, chunk, entry, int64_t{length} + 4))
        Refuse(62, "The text chunk of frame " + std::to_string(older_->frame_in_store) + " is not where the index of " +
                       m_File_Name + " says");
    // The data goes 12 bytes past the chunk start, which is 4 bytes into the chunk's data.
    file_.Write_At(chunk + 12, {address, static_cast<size_t>(length)});
}

// Writes text_buffer, cut to the index length, back into the given frame's text data; a chunk that
// does not check out, or any VB error, leaves the file unchanged.
void cls_VideoFile_handler::Rewrite_Text_Buffer(int16_t frame) {
    if (drive_type_ == fs::Drive_CDRom) {
        ui::MsgBox("AVI file is on CD-ROM!");
        return;
    }
    if (m_Read_only) {
        ui::MsgBox("AVI file is read only");
        return;
    }
    try {
        if (!Has_Text_Stream() || !File_open()) return;
        const cls_IDX& entry = Text_Entry(older_->text_index, frame);
        // Never more than the chunk holds: the chunk after it stays as it is.
        const size_t bytes = std::min<size_t>(older_->text_buffer.size(), static_cast<uint32_t>(entry.dwChunkLength));
        const int64_t chunk = Indexed_Chunk(*older_, avi_info_.MovieOffset(), entry);
        // The position is kept plus one, at the data start (chunk + 8 + 1).
        older_->text_position = chunk + 9;
        if (!Chunk_Takes(file_, chunk, entry, static_cast<int64_t>(bytes))) return;
        file_.Write_At(chunk + 8, {older_->text_buffer.data(), bytes});
    } catch (const VbError&) {
    }
}

int16_t cls_VideoFile_handler::Text_Length() const {
    if (!Has_Text_Stream()) return 0;
    // The first text entry's length, passed through vb::To_Int16.
    return vb::To_Int16(int64_t{static_cast<uint32_t>(older_->text_index.front().dwChunkLength)});
}

const uint8_t* cls_VideoFile_handler::text_adress() const {
    if (!older_ || older_->text_buffer.empty()) vb::Raise(vb::Err_Subscript, "No text is held", Source);
    return older_->text_buffer.data();
}

// ---- the video index ----

int32_t cls_VideoFile_handler::Index_flag(int32_t frame) const {
    if (!older_ || frame < 1 || static_cast<size_t>(frame) > older_->video_index.size())
        vb::Raise(vb::Err_Subscript, "The video index has no entry " + std::to_string(frame), Source);
    // Frames count from 1; out of range, or with no AVI state, a subscript error is raised.
    return older_->video_index[static_cast<size_t>(frame - 1)].dwFlags;
}

void cls_VideoFile_handler::Get_Frame(int32_t frame, int32_t& length, const uint8_t*& address) {
    Read_Frame(frame, 1);
    length = Frame_Length();
    // The address skips the 8-byte chunk header; it is null when the buffer holds nothing past
    // that header.
    address = older_ && older_->frame_buffer.size() > 8 ? older_->frame_buffer.data() + 8 : nullptr;
}
