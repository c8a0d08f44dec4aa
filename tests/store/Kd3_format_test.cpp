// The kd3 records byte by byte, as written by the serialisers and by the store.
#include "Store_test_support.h"
#include "store/Kd3_format.h"
#include "platform/fs/File_system.h"

namespace {

// The top byte is widened to uint32_t before the shift by 24, so a byte of 0x80 or more is not
// shifted into an int's sign bit. The cast back turns FE FF FF FF into -2.
int32_t LE32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24);
}
// Reads the four-character tags such as "KDR3" and "RGBS".
std::string Text4(const std::vector<uint8_t>& b, size_t at) { return {b.begin() + at, b.begin() + at + 4}; }

}  // namespace

TEST(Kd3_format, header_record_texts_of_every_length_round_trip) {
    struct Row {
        std::string text;
        int32_t stored_length;
        std::string read_back;
    };
    // 32000 characters is the most the record holds: "full" fits exactly, while "over" keeps its
    // stored length of 32001 but reads back empty.
    std::string full(32000, 'a'), over(32001, 'b');
    for (const Row& row : {Row{"<x/>", 4, "<x/>"}, Row{full, 32000, full}, Row{over, 32001, ""}, Row{"", 0, ""}}) {
        kd3::Header_Bytes bytes;
        bytes.fill(0xEE);
        kd3::Put_File_Header(bytes, row.text);
        kd3::KD3_File_Header back = kd3::Get_File_Header(bytes);
        EXPECT_EQ(back.magic, "KDR3");
        EXPECT_EQ(back.end_magic, "KDRX");
        // 4 magic + 4 length + 4 text length + 32000 text + 4 end magic = 32016.
        EXPECT_EQ(back.header_length, 32016);
        EXPECT_EQ(back.XML_Length, row.stored_length);
        EXPECT_EQ(back.XML_Text, row.read_back) << row.text.size();
        if (row.text.size() < 32000) {
            EXPECT_EQ(bytes[12 + row.text.size()], 0);
        }
    }
}

// A stamped record proves itself whole: any byte changed, a page of another record in it, or a length that
// reaches into the stamp leaves it unproved; a text that leaves no room takes no stamp.
TEST(Kd3_format, a_stamped_record_proves_itself_whole_and_nothing_else_does) {
    const kd3::Rewrite_Stamp stamp{1, 2, 3};
    const auto stamped = [&](size_t length) {
        kd3::Header_Bytes record;
        kd3::Put_File_Header(record, std::string(length, 'a'));
        EXPECT_TRUE(kd3::Put_Stamp(record, stamp));
        return record;
    };
    const kd3::Header_Bytes whole = stamped(5000);
    ASSERT_EQ(kd3::Get_Stamp(whole), stamp);
    EXPECT_EQ(kd3::Get_Stamp(stamped(kd3::Stamped_Text_Capacity)), stamp);
    // Stepping by 997 flips one bit at offsets spread over the whole record, the stamp included;
    // each change leaves the record unproved.
    for (int32_t at = 0; at < kd3::Header_Length; at += 997) {
        kd3::Header_Bytes changed = whole;
        changed[static_cast<size_t>(at)] ^= 0x20;
        EXPECT_FALSE(kd3::Get_Stamp(changed)) << at;
    }
    kd3::Header_Bytes torn = whole;
    const kd3::Header_Bytes other = stamped(6000);
    // The first 4096-byte page of another stamped record, as a torn write would leave it.
    std::copy_n(other.begin(), 4096, torn.begin());
    EXPECT_FALSE(kd3::Get_Stamp(torn));
    kd3::Header_Bytes no_room;
    kd3::Put_File_Header(no_room, std::string(kd3::Stamped_Text_Capacity + 1, 'a'));
    const kd3::Header_Bytes before = no_room;
    // A text one byte over capacity takes no stamp, and the failed Put_Stamp leaves every byte as
    // it was.
    EXPECT_FALSE(kd3::Put_Stamp(no_room, stamp));
    EXPECT_EQ(no_room, before);
    EXPECT_FALSE(kd3::Get_Stamp(no_room));
    EXPECT_FALSE(kd3::Carries_Stamp(no_room));
    // The rewrite after a stamped record is the heat's next; after one without a stamp the heat is named by that
    // record's check, the same at every reading of it, and the sequence begins.
    EXPECT_EQ(kd3::Next_Stamp(whole, stamp, 9), (kd3::Rewrite_Stamp{1, 3, 9}));
    // A sequence already at UINT64_MAX stays there rather than wrapping to 0.
    EXPECT_EQ(kd3::Next_Stamp(whole, kd3::Rewrite_Stamp{1, UINT64_MAX, 3}, 9), (kd3::Rewrite_Stamp{1, UINT64_MAX, 9}));
    // With no stamp, the heat is the XXH3 check of the record and the sequence starts at 1.
    EXPECT_EQ(kd3::Next_Stamp(no_room, std::nullopt, 9), (kd3::Rewrite_Stamp{fs::Check_XXH3(no_room), 1, 9}));
    EXPECT_NE(kd3::Next_Stamp(no_room, std::nullopt, 9).heat, kd3::Next_Stamp(whole, std::nullopt, 9).heat);
}

TEST(Kd3_format, sample_header_and_descriptor_fields_sit_at_their_offsets) {
    std::array<uint8_t, kd3::Sample_Header_Length> head{};
    kd3::RGB_Sample_Header h;
    h.Capture_Mill = -2;  // a tick past the 32-bit wrap
    h.Capture_Delta = 40;
    h.Capture_Local = 86399999;
    h.JPEG_Quality = -1;
    h.JPEG_Size = 123456;
    h.HDMI_Events = 0x01020304;
    kd3::Put_Sample_Header(head, h);
    std::vector<uint8_t> b(head.begin(), head.end());
    EXPECT_EQ(Text4(b, 0), "RGBS");
    EXPECT_EQ(LE32(b, 8), -2);
    EXPECT_EQ(LE32(b, 12), 40);
    EXPECT_EQ(LE32(b, 16), 86399999);
    EXPECT_EQ(LE32(b, 24), -1);
    EXPECT_EQ(LE32(b, 32), 123456);
    // 0x01020304 is stored little-endian: byte 36 holds 04 and byte 39 holds 01.
    EXPECT_EQ(b[36], 4);
    EXPECT_EQ(b[39], 1);
    EXPECT_EQ(Text4(b, 40), "RGBE");
    for (size_t reserved : {4u, 20u, 28u}) EXPECT_EQ(LE32(b, reserved), 0);
    kd3::RGB_Sample_Header back = kd3::Get_Sample_Header(head);
    EXPECT_EQ(back.Capture_Mill, -2);
    EXPECT_EQ(back.HDMI_Events, 0x01020304);
    EXPECT_EQ(back.JPEG_Quality, -1);

    std::array<uint8_t, kd3::Descriptor_Length> d{};
    kd3::Put_Descriptor(d, {1, 100000, 1});
    // The middle four bytes A0 86 01 00 are 100000 (0x000186A0) little-endian.
    EXPECT_EQ((std::vector<uint8_t>(d.begin(), d.end())), (std::vector<uint8_t>{1, 0, 0xA0, 0x86, 1, 0, 1, 0, 0, 0}));
    EXPECT_EQ(kd3::Get_Descriptor(d).count, 100000);
    // 58 bytes around the data: the 44-byte sample header, the 10-byte descriptor and the 4-byte
    // "RGBF" tag.
    EXPECT_EQ(kd3::Record_Length(100000), 100058);
    // Frames count from 1, so frame 3 starts after the header record and two records.
    EXPECT_EQ(kd3::Record_Offset(3, 100058), 32016 + 2 * 100058);
}

TEST_F(Store_test, a_written_file_holds_the_header_record_and_equal_records) {
    cls_VideoFile_handler store;
    std::string path = Path("heat.kd3");
    Make_Heat_File(store, path, 64, 48, 20000);
    // Before any segment is appended, the file holds only the header record.
    EXPECT_EQ(std::filesystem::file_size(path), 32016u);
    Append_Segment(store, path, 1, 3, 64, 48);

    std::vector<uint8_t> b = File_Bytes(path);
    // Each record is 20000 bytes of JPEG plus 58.
    const size_t S = 20058;
    ASSERT_EQ(b.size(), 32016 + 3 * S);
    EXPECT_EQ(Text4(b, 0), "KDR3");
    EXPECT_EQ(LE32(b, 4), 32016);
    int32_t XML_Length = LE32(b, 8);
    EXPECT_GT(XML_Length, 100);
    EXPECT_EQ(b[12 + XML_Length], 0);
    EXPECT_EQ(std::string(b.begin() + 12, b.begin() + 17), "<?xml");
    EXPECT_EQ(Text4(b, 32012), "KDRX");
    for (size_t n = 0; n < 3; ++n) {
        size_t at = 32016 + n * S;
        EXPECT_EQ(Text4(b, at), "RGBS") << n;
        EXPECT_EQ(LE32(b, at + 8), Tick_Of(static_cast<int32_t>(n) + 1));
        EXPECT_EQ(Text4(b, at + 40), "RGBE");
        // The descriptor begins at offset 44, just after "RGBE", with the data length at 46; the
        // JPEG follows at 54.
        EXPECT_EQ(b[at + 44], 1);
        EXPECT_EQ(LE32(b, at + 46), 20000);
        EXPECT_EQ(LE32(b, at + 50), 1);
        EXPECT_EQ(b[at + 54], 0xFF);  // the JPEG's start-of-image marker
        EXPECT_EQ(b[at + 55], 0xD8);
        EXPECT_EQ(Text4(b, at + 54 + 20000), "RGBF");
    }
}
