/*
 * Tests xml::Document and xml::Parse_Text: how a failed parse is reported, that document type
 * declarations are refused, and how built and parsed documents serialise. It also checks that
 * Select_Single_Node answers from the document as it is now. Nodes are created by the document and
 * attached with Append_Child or Insert_After, and Xml() writes CRLF after each top-level node.
 * Load_Xml replaces the content, and a failed load leaves the document empty. Output is checked to
 * stay the same across a reparse and across repeated Xml() calls between edits, and Save is
 * checked to write Windows-1252 bytes and to keep the old file when a save fails.
 */
#include "Test_errors.h"
#include "Test_dialogs.h"
#include "Test_limits.h"
#include "platform/vb/VbError.h"
#include "platform/xml/Xml_document.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <vector>

namespace {

TEST(Xml_document, Parse_failures_give_code_reason_line_position_and_source) {
    // Line counts from 1, and Src_Text is the whole source line without its CRLF: the mismatched
    // </y> is on the third line. Empty text, truncated input, an undefined entity and two root
    // elements all fail.
    struct Row {
        std::string text;
        int32_t line;
        std::string src;
    } rows[] = {
        {"", 1, ""},
        {"not xml at all", 1, "not xml at all"},
        {"<?xml version=\"1.0\"?>\r\n<root>\r\n  <x>1</y>\r\n</root>", 3, "  <x>1</y>"},
        {"<root><a>truncat", 1, "<root><a>truncat"},
        {"<a>&undefined;</a>", 1, "<a>&undefined;</a>"},
        {"<a/><b/>", 1, "<a/><b/>"},
    };
    for (const auto& r : rows) {
        xml::Parse_Error e = xml::Parse_Text(r.text);
        EXPECT_NE(e.Error_Code, 0) << r.text;
        EXPECT_FALSE(e.Reason.empty()) << r.text;
        EXPECT_EQ(e.Line, r.line) << r.text;
        EXPECT_EQ(e.Src_Text, r.src) << r.text;
    }
    // Line_Pos counts within the faulty line and lies past its first character.
    xml::Parse_Error e = xml::Parse_Text("<a>\n <b>x</c>\n</a>");
    EXPECT_EQ(e.Line, 2);
    EXPECT_GT(e.Line_Pos, 1);
    EXPECT_EQ(xml::Parse_Text("<a><b>x</b></a>").Error_Code, 0);
}

TEST(Xml_document, Document_types_and_entities_are_refused_without_expanding_anything) {
    // Internal entities, an external DTD, an external entity naming a local file, and entities
    // nested to multiply fourfold at each level: all of them fail, leaving the document empty so
    // that it finds no node.
    const char* texts[] = {
        "<!DOCTYPE a [<!ENTITY e \"expanded\">]><a>&e;</a>",
        "<!DOCTYPE a SYSTEM \"http://127.0.0.1:9/x.dtd\"><a/>",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n<a>&x;</a>",
        "<!DOCTYPE a [<!ENTITY a0 \"xx\"><!ENTITY a1 \"&a0;&a0;&a0;&a0;\"><!ENTITY a2 \"&a1;&a1;&a1;&a1;\">]><a>&a2;</a>",
    };
    for (const char* t : texts) {
        xml::Document doc;
        xml::Parse_Error e = doc.Load_Xml(t);
        EXPECT_NE(e.Error_Code, 0) << t;
        EXPECT_EQ(doc.Xml(), "") << t;
        EXPECT_FALSE(doc.Select_Single_Node("//a")) << t;
    }
    // Even a bare DOCTYPE with no content gets the distinct code Err_Dtd_Prohibited.
    EXPECT_EQ(xml::Parse_Text("<!DOCTYPE a><a/>").Error_Code, xml::Err_Dtd_Prohibited);
}

TEST(Xml_document, Builds_and_serialises_declaration_comment_and_root) {
    xml::Document doc;
    // The declaration is a processing instruction named xml that sits on the document node. root
    // is created now but attached last, after the comment, and the output follows attachment
    // order.
    doc.Append_Child(doc.Document_Node(), doc.Create_Processing_Instruction("xml", "version=\"1.0\" encoding=\"iso-8859-1\""));
    xml::Node root = doc.Create_Element("root");
    doc.Append_Child(doc.Document_Node(), doc.Create_Comment("a comment"));
    doc.Append_Child(root, doc.Create_Text_Node("\r\n"));
    doc.Append_Child(root, doc.Create_Text_Node("\r\n"));  // stays a node of its own
    xml::Node rec = doc.Create_Element("rec");
    doc.Set_Attribute(rec, "id", "1");
    xml::Node v = doc.Create_Element("v");
    // An element whose text is empty is written self-closing, as <v/>.
    v.Set_Text("");
    doc.Append_Child(rec, v);
    doc.Append_Child(root, rec);
    doc.Append_Child(doc.Document_Node(), root);
    doc.Create_Element("dropped");  // never appended: freed with the document
    EXPECT_EQ(doc.Xml(),
              "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n<!--a comment-->\r\n"
              "<root>\r\n\r\n<rec id=\"1\"><v/></rec></root>\r\n");
    // A second root element, an ancestor attached inside its own descendant, and a name containing
    // a space each raise 5.
    EXPECT_EQ(Error_Of([&] { doc.Append_Child(doc.Document_Node(), doc.Create_Element("second")); }), 5);
    EXPECT_EQ(Error_Of([&] { doc.Append_Child(rec, root); }), 5);
    EXPECT_EQ(Error_Of([&] { doc.Create_Element("bad name"); }), 5);
}

TEST(Xml_document, Text_is_escaped_and_survives_a_parse) {
    // Covers markup characters, both kinds of quote, non-ASCII bytes, text that looks like an
    // entity, a CDATA end, a comment opener and line ends.
    const std::string values[] = {
        "a & b < c > d",
        "\"quoted\" and 'single'",
        "r\xC3\xA5" "d \xC3\xA9t\xC3\xA9 \xE2\x82\xAC",
        "&amp; stays literal",
        "]]> and <!-- -->",
        "two\r\nlines",
        "a lone\r\r\nreturn before a line end",
    };
    for (const auto& value : values) {
        xml::Document doc;
        xml::Node root = doc.Create_Element("r");
        doc.Append_Child(doc.Document_Node(), root);
        root.Set_Text(value);
        std::string text = doc.Xml();
        xml::Document back;
        ASSERT_EQ(back.Load_Xml(text).Error_Code, 0) << text;
        // Only the plain two-line value comes back with its CRLF joined to LF; the others, the
        // doubled return included, come back byte for byte.
        std::string expected = value == "two\r\nlines" ? "two\nlines" : value;  // the parser joins line ends
        EXPECT_EQ(back.Select_Single_Node("/r").Text(), expected) << text;
        // The reparsed document must also serialise to exactly the text it was loaded from.
        EXPECT_EQ(back.Xml(), text);
    }
    xml::Document doc;
    xml::Node root = doc.Create_Element("r");
    doc.Append_Child(doc.Document_Node(), root);
    root.Set_Text("a&b<c>d");
    // Text escapes &, < and >; an attribute value also escapes the double quote.
    EXPECT_EQ(doc.Xml(), "<r>a&amp;b&lt;c&gt;d</r>\r\n");
    doc.Set_Attribute(root, "id", "x\"&<");
    EXPECT_EQ(doc.Xml(), "<r id=\"x&quot;&amp;&lt;\">a&amp;b&lt;c&gt;d</r>\r\n");
}

TEST(Xml_document, A_parsed_text_serialises_the_same_every_time) {
    // Namespace declarations, references inside attributes, CDATA, a processing instruction, a
    // comment, a single-quoted attribute holding a double quote and a character reference for a
    // carriage return. The first output is reparsed, and the second output must equal it.
    const char* texts[] = {
        "<a xmlns=\"u&amp;v\" xmlns:p=\"x&amp;#38;y\" p:q=\"1&amp;2&#9;\"><p:b/><![CDATA[<&>]]><?pi d?><!--c--></a>",
        "<a b='\"'>\r\n<c>&#13;</c>\n</a>",
    };
    for (const char* t : texts) {
        xml::Document first;
        ASSERT_EQ(first.Load_Xml(t).Error_Code, 0) << t;
        std::string once = first.Xml();
        xml::Document second;
        ASSERT_EQ(second.Load_Xml(once).Error_Code, 0) << once;
        EXPECT_EQ(second.Xml(), once);
    }
}

TEST(Xml_document, Characters_xml_cannot_hold_become_question_marks) {
    xml::Document doc;
    xml::Node root = doc.Create_Element("r");
    doc.Append_Child(doc.Document_Node(), root);
    // A control byte, a byte that is never valid UTF-8 and a character xml cannot hold each become
    // one ?, so the output parses.
    root.Set_Text(std::string("a\x01" "b\xFF" "c\xEF\xBF\xBF" "d", 9));
    std::string text = doc.Xml();
    EXPECT_EQ(text, "<r>a?b?c?d</r>\r\n");
    EXPECT_EQ(xml::Parse_Text(text).Error_Code, 0);
    // A zero byte cuts nothing short, in an element, an attribute or a comment.
    root.Set_Text(std::string("a\0b", 3));
    doc.Set_Attribute(root, "id", std::string("1\0" "2", 3));
    doc.Append_Child(doc.Document_Node(), doc.Create_Comment(std::string("x\0y", 3)));
    text = doc.Xml();
    // The comment was appended after root, so it is written after it, again followed by CRLF.
    EXPECT_EQ(text, "<r id=\"1?2\">a?b</r>\r\n<!--x?y-->\r\n");
    xml::Document back;
    ASSERT_EQ(back.Load_Xml(text).Error_Code, 0);
    EXPECT_EQ(back.Xml(), text);
}

TEST(Xml_document, The_declared_encoding_does_not_decode_the_text) {
    xml::Document doc;
    // The bytes inside <a> are kept as they are and not read as Latin-1 characters, so Text() and
    // Xml() give them back unchanged.
    std::string text = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n<!--c-->\r\n<a>\xC3\xA5</a>\r\n";
    ASSERT_EQ(doc.Load_Xml(text).Error_Code, 0);
    EXPECT_EQ(doc.Select_Single_Node("//a").Text(), "\xC3\xA5");
    EXPECT_EQ(doc.Xml(), text);
}

TEST(Xml_document, Select_single_node_finds_the_first_in_document_order) {
    xml::Document doc;
    // Matches are taken in document order. The v inside s comes first, so //v finds 1, while /r/v
    // matches only the direct child that holds 4.
    ASSERT_EQ(doc.Load_Xml("<r><s><v>1</v></s><rec id='2'><v>2</v></rec><rec id='-1'><v>3</v></rec><v>4</v></r>").Error_Code, 0);
    struct Row {
        std::string xpath, text;
    } rows[] = {{"//v", "1"}, {"//rec[@id='2']/v", "2"}, {"//rec[@id='-1']/v", "3"}, {"/r/v", "4"}, {"//r/s/v", "1"}};
    for (const auto& r : rows) {
        xml::Node n = doc.Select_Single_Node(r.xpath);
        ASSERT_TRUE(n) << r.xpath;
        EXPECT_EQ(n.Text(), r.text) << r.xpath;
    }
    EXPECT_FALSE(doc.Select_Single_Node("//rec[@id='3']/v"));
    EXPECT_FALSE(doc.Select_Single_Node("//missing"));
    // An empty expression, an empty predicate and an unclosed predicate raise 5, whereas a valid
    // expression that matches nothing gives a false node.
    for (const char* bad : {"", "//[", "//rec[@id='1'"}) EXPECT_EQ(Error_Of([&] { doc.Select_Single_Node(bad); }), 5) << bad;
}

// An expression asked again answers from the document as it is now, whatever changed it since.
TEST(Xml_document, A_node_found_again_is_the_one_the_changed_document_holds) {
    // Each row starts from the same freshly loaded document, applies one change and then asks for
    // //rec[@id='1']/v again.
    struct Row {
        const char* change;
        std::function<void(xml::Document&)> apply;
        const char* text;  // of //rec[@id='1']/v afterwards, "" when nothing is found
    } rows[] = {
        {"nothing", [](xml::Document&) {}, "a"},
        {"the value's text", [](xml::Document& d) { d.Select_Single_Node("//rec[@id='1']/v").Set_Text("b"); }, "b"},
        {"the record's whole content",
         [](xml::Document& d) { d.Select_Single_Node("//rec[@id='1']").Set_Text("gone"); }, ""},
        {"another record given the id",
         [](xml::Document& d) { d.Set_Attribute(d.Select_Single_Node("//rec[@id='0']"), "id", "1"); }, "z"},
        {"a record moved before it",
         [](xml::Document& d) {
             // The new record with id 1 goes inside s, which comes before the original record, so
             // it is now the first match in document order.
             xml::Node moved = d.Create_Element("rec");
             d.Set_Attribute(moved, "id", "1");
             xml::Node v = d.Create_Element("v");
             d.Append_Child(moved, v);
             v.Set_Text("m");
             d.Append_Child(d.Select_Single_Node("//s"), moved);
         },
         "m"},
        {"another record's text", [](xml::Document& d) { d.Select_Single_Node("//rec[@id='0']/v").Set_Text("y"); }, "a"},
        {"the text an expression found it by",
         [](xml::Document& d) {
             // A predicate on a child's text is checked against the current text: after the
             // change, v='a' matches nothing and v='b' matches.
             ASSERT_TRUE(d.Select_Single_Node("//rec[v='a']/v"));
             d.Select_Single_Node("//rec[@id='1']/v").Set_Text("b");
             EXPECT_FALSE(d.Select_Single_Node("//rec[v='a']/v"));
             EXPECT_TRUE(d.Select_Single_Node("//rec[v='b']/v"));
         },
         "b"},
        {"the text node found inside it",
         [](xml::Document& d) {
             // A text() node asked for again after Set_Text gives the new text.
             ASSERT_EQ(d.Select_Single_Node("//rec[@id='1']/v/text()").Text(), "a");
             d.Select_Single_Node("//rec[@id='1']/v").Set_Text("c");
             EXPECT_EQ(d.Select_Single_Node("//rec[@id='1']/v/text()").Text(), "c");
         },
         "c"},
        {"a new text loaded", [](xml::Document& d) { ASSERT_EQ(d.Load_Xml("<r><rec id='1'><v>n</v></rec></r>").Error_Code, 0); }, "n"},
        {"a text that does not parse", [](xml::Document& d) { d.Load_Xml("<r>"); }, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.change);
        xml::Document doc;
        ASSERT_EQ(doc.Load_Xml("<r><s/><rec id='0'><v>z</v></rec><rec id='1'><v>a</v></rec></r>").Error_Code, 0);
        ASSERT_EQ(doc.Select_Single_Node("//rec[@id='1']/v").Text(), "a");
        r.apply(doc);
        // Set_Text on the record removes its v child, and a failed load empties the document, so
        // those two rows find nothing.
        const xml::Node found = doc.Select_Single_Node("//rec[@id='1']/v");
        EXPECT_EQ(found ? found.Text() : "", r.text);
    }
}

// A document serialised after each change reads the same as one that made the same changes and is serialised
// only once, whatever changed: a field's text (the text kept from before is reused around it) or anything else.
TEST(Xml_document, A_document_serialised_after_each_change_reads_as_one_serialised_once) {
    using Change = std::function<void(xml::Document&)>;
    // field builds a step that sets the text of the first node the expression selects. Both values
    // are captured by copy, so replaying the step sets the same string each time.
    const auto field = [](const char* xpath, std::string text) {
        return [xpath, text](xml::Document& d) { d.Select_Single_Node(xpath).Set_Text(text); };
    };
    // Steps also set text on an element that holds elements, on a text() node and on an attribute
    // node, and one row reloads the document and then clears it.
    struct Row {
        const char* changes;
        std::vector<Change> steps;
    } rows[] = {
        {"fields, longer, shorter, emptied and filled",
         {field("//a", "22222"), field("//c", "x"), field("//a", ""), field("//e", "3"), field("//a", "1"), field("//c", "")}},
        {"a field with an attribute, and one in a record", {field("//b", "y & <z>"), field("//rec/e", "9"), field("//b", "")}},
        {"texts that escape, end lines and carry characters",
         {field("//a", "a\r\nb\rc\nd\te"), field("//c", "r\xC3\xA5" "d \xE2\x82\xAC \xEF\xBF\xBF \xFF\x01"),
          field("//a", "\r\r\n")}},
        {"the same field twice and two fields between serialisations",
         {[](xml::Document& d) {
              // Two texts are set on one field and one on another, with no serialisation in
              // between.
              xml::Node a = d.Select_Single_Node("//a");
              a.Set_Text("first");
              a.Set_Text("second");
              d.Select_Single_Node("//c").Set_Text("third");
          },
          field("//e", "4")}},
        {"fields between changes of the document's shape",
         {field("//a", "5"),
          [](xml::Document& d) { d.Set_Attribute(d.Select_Single_Node("//b"), "id", "7"); },
          field("//b", "6"),
          [](xml::Document& d) {
              // A new element is added to rec and is changed later through //added.
              xml::Node added = d.Create_Element("added");
              added.Set_Text("n");
              d.Append_Child(d.Select_Single_Node("//rec"), added);
          },
          field("//added", "m"), field("//e", "8"),
          [](xml::Document& d) { d.Insert_After(d.Select_Single_Node("//a"), d.Create_Text_Node("\r\n")); },
          field("//a", "9")}},
        {"an element that holds elements, a text node, an attribute node",
         {field("//rec", "flat"), field("//a", "1"), field("//b/text()", "t"), field("//c", "2"), field("//b/@id", "3"),
          field("//a", "4")}},
        {"a new text loaded and the document cleared",
         {field("//a", "1"),
          [](xml::Document& d) { ASSERT_EQ(d.Load_Xml("<r><a>n</a><c/></r>").Error_Code, 0); },
          field("//c", "2"), [](xml::Document& d) { d.Clear(); }}},
    };
    // The start mixes CRLF text nodes, attributes, an empty element and a nested record, so each
    // change has different neighbours.
    const std::string start =
        "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n<!--c-->\r\n<r>\r\n<a>1</a>\r\n<b id=\"2\">x</b><c/>"
        "<rec id=\"1\"><e>0</e><f/></rec>\r\n</r>";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.changes);
        xml::Document doc;
        ASSERT_EQ(doc.Load_Xml(start).Error_Code, 0);
        // Serialising once before any change makes every later Xml() call follow an earlier
        // serialisation.
        doc.Xml();
        for (size_t step = 0; step < r.steps.size(); ++step) {
            r.steps[step](doc);
            // once replays every step up to this one on a fresh load and serialises only at the
            // end, which gives the reference text.
            xml::Document once;
            ASSERT_EQ(once.Load_Xml(start).Error_Code, 0);
            for (size_t made = 0; made <= step; ++made) r.steps[made](once);
            EXPECT_EQ(doc.Xml(), once.Xml()) << "after step " << step;
        }
    }
}

TEST(Xml_document, Save_writes_windows_1252_bytes_for_a_latin_declaration) {
    xml::Document doc;
    // Under the Latin declaration, each character that has a Windows-1252 byte is written as that
    // single byte, and the character with none becomes ?.
    ASSERT_EQ(doc.Load_Xml("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><a>\xC3\xA5 \xE2\x82\xAC \xE4\xB8\xAD</a>").Error_Code, 0);
    std::string path = Test_folder() + "/saved.xml";
    doc.Save(path);
    std::stringstream bytes;
    bytes << std::ifstream(path, std::ios::binary).rdbuf();
    EXPECT_EQ(bytes.str(), "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n<a>\xE5 \x80 ?</a>\r\n");
    // Saving into a folder that does not exist raises 17.
    EXPECT_EQ(Error_Of([&] { doc.Save(Test_folder() + "/no/such/folder/x.xml"); }), 17);
}

TEST(Xml_document, A_failed_save_keeps_the_old_file) {
    xml::Document doc;
    ASSERT_EQ(doc.Load_Xml("<a>" + std::string(1000, 'x') + "</a>").Error_Code, 0);
    const std::string path = Test_folder() + "/header.xml";
    std::ofstream(path) << "<old/>";
    int32_t error = 0;
    // With the file size limited to 100 bytes, saving a document of more than 1000 characters
    // raises 17, and the file must still hold its earlier content.
    With_File_Size_Limit(100, [&] { error = Error_Of([&] { doc.Save(path); }); });
    EXPECT_EQ(error, 17);
    std::stringstream bytes;
    bytes << std::ifstream(path, std::ios::binary).rdbuf();
    EXPECT_EQ(bytes.str(), "<old/>");
}

}  // namespace
