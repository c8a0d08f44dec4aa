#include "Xml_document.h"

#include "platform/vb/Vb_text.h"

#include "platform/fs/File_system.h"
#include "platform/vb/Code_page.h"
#include "platform/vb/VbError.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <mutex>

namespace xml {
namespace {

const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }
const char* C(const xmlChar* s) { return reinterpret_cast<const char*>(s); }
std::string S(std::string_view v) { return std::string(v); }
// Text for a node: the library keeps it zero-terminated, so a zero byte would silently cut it
// short; it becomes "?" like every other character XML cannot hold.
std::string Content(std::string_view v) {
    std::string s(v);
    std::replace(s.begin(), s.end(), '\0', '?');
    return s;
}

void Init_Library() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

void Silent(void*, xmlErrorPtr) {}

constexpr int Parse_Options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_IGNORE_ENC;

// The line `line` (1-based) of the text, without its line end.
std::string Line_Of(std::string_view text, int32_t line) {
    if (line < 1) return {};
    size_t start = 0;
    for (int32_t n = 1; n < line; ++n) {
        size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos) return {};
        start = nl + 1;
    }
    size_t end = text.find('\n', start);
    std::string_view l = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    return S(l);
}

// The data of the text's own declaration, "" when it has none.
std::string Declaration_Of(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    if (!text.starts_with("<?xml") || text.size() < 6 || !std::strchr(" \t\r\n", text[5])) return {};
    size_t end = text.find("?>");
    if (end == std::string_view::npos) return {};
    std::string_view data = text.substr(5, end - 5);
    while (!data.empty() && std::strchr(" \t\r\n", data.front())) data.remove_prefix(1);
    while (!data.empty() && std::strchr(" \t\r\n", data.back())) data.remove_suffix(1);
    return S(data);
}

struct Parsed {
    xmlDocPtr doc = nullptr;
    Parse_Error error;
};

Parsed Parse_Into(std::string_view text) {
    Init_Library();
    Parsed p;
    if (text.size() > static_cast<size_t>(INT_MAX)) {
        p.error = {XML_ERR_INTERNAL_ERROR, "Text too long", 0, 0, ""};
        return p;
    }
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) vb::Raise(vb::Err_Out_Of_Memory);
    p.doc = xmlCtxtReadMemory(ctxt, text.data(), static_cast<int>(text.size()), nullptr, "UTF-8", Parse_Options);
    if (!p.doc || !ctxt->wellFormed) {
        const xmlError* e = xmlCtxtGetLastError(ctxt);
        p.error.Error_Code = e && e->code != 0 ? e->code : XML_ERR_INTERNAL_ERROR;
        p.error.Reason = e && e->message ? e->message : "The text could not be parsed";
        while (!p.error.Reason.empty() && (p.error.Reason.back() == '\n' || p.error.Reason.back() == ' '))
            p.error.Reason.pop_back();
        p.error.Line = e ? e->line : 0;
        p.error.Line_Pos = e ? e->int2 : 0;
        p.error.Src_Text = Line_Of(text, p.error.Line);
        xmlFreeDoc(p.doc);
        p.doc = nullptr;
    } else if (p.doc->intSubset || p.doc->extSubset) {
        size_t at = text.find("<!DOCTYPE");
        if (at == std::string_view::npos) at = 0;
        auto line_start = text.rfind('\n', at);
        line_start = line_start == std::string_view::npos ? 0 : line_start + 1;
        p.error.Error_Code = Err_Dtd_Prohibited;
        p.error.Reason = "DTD is prohibited";
        p.error.Line = static_cast<int32_t>(std::count(text.begin(), text.begin() + at, '\n') + 1);
        p.error.Line_Pos = static_cast<int32_t>(at - line_start + 1);
        p.error.Src_Text = Line_Of(text, p.error.Line);
        xmlFreeDoc(p.doc);
        p.doc = nullptr;
    }
    xmlFreeParserCtxt(ctxt);
    return p;
}

// Decodes one UTF-8 character at `i`; returns its length, or 0 for a malformed sequence.
size_t Utf8_At(std::string_view s, size_t i, char32_t& cp) {
    auto b = static_cast<unsigned char>(s[i]);
    size_t len = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 && b < 0xF0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
    if (len == 0 || i + len > s.size()) return 0;
    cp = len == 2 ? b & 0x1F : len == 3 ? b & 0x0F : b & 0x07;
    for (size_t k = 1; k < len; ++k) {
        auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
        return 0;
    return len;
}

// The serialised text, written through a pointer into room made ahead: a step's bytes go across without a
// check of the string's capacity for each, and a run of bytes that need no escape is copied as it is scanned.
// Each Put writes within the room the last Room call made; the string holds exactly the text written once
// the writer is gone.
class Writer {
public:
    Writer(std::string& out, size_t room) : out_(out) {
        out_.resize(room);
        at_ = out_.data();
        end_ = at_ + out_.size();
    }
    ~Writer() { out_.resize(static_cast<size_t>(at_ - out_.data())); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void Room(size_t n) {
        if (static_cast<size_t>(end_ - at_) < n) Grow(n);
    }
    size_t Size() const { return static_cast<size_t>(at_ - out_.data()); }
    void Put(char c) { *at_++ = c; }
    template <size_t N>
    void Put(const char (&s)[N]) {
        std::memcpy(at_, s, N - 1);
        at_ += N - 1;
    }
    // These make their own room.
    template <size_t N>
    void Put_Text(const char (&s)[N]) {
        Room(N - 1);
        Put(s);
    }
    // The bytes of `s` on from its start that `plain` lets across, up to the first it does not (a zero byte
    // never); answers that byte's place.
    const char* Put_Plain(const char* s, const std::array<bool, 256>& plain) {
        for (;;) {
            Room(Chunk);
            // A local pointer: a byte stored through the member could be the member itself.
            char* at = at_;
            for (char* const stop = at + Chunk; at != stop; ++at, ++s) {
                if (!plain[static_cast<unsigned char>(*s)]) {
                    at_ = at;
                    return s;
                }
                *at = *s;
            }
            at_ = at;
        }
    }
    void Put_Bytes(std::string_view s) {
        Room(s.size());
        std::memcpy(at_, s.data(), s.size());
        at_ += s.size();
    }
    // A name as the library keeps it: the whole string at once.
    void Put_Name(const char* s) {
        const size_t n = std::strlen(s);
        Room(n);
        std::memcpy(at_, s, n);
        at_ += n;
    }
    void Put_Qualified_Name(const xmlNode* n);
    // Character data as XML text; `attribute` escapes for a quoted attribute value instead.
    void Put_Escaped(const char* s, bool attribute);
    // Comments, processing instructions and CDATA: no escapes, only characters XML can hold.
    void Put_Raw(const char* s);

private:
    static constexpr size_t Chunk = 64;
    [[gnu::noinline]] void Grow(size_t n) {
        const size_t used = static_cast<size_t>(at_ - out_.data());
        out_.resize(std::max(out_.size() * 2, used + n));
        at_ = out_.data() + used;
        end_ = out_.data() + out_.size();
    }
    // The UTF-8 character `s` begins with where XML can hold it, else "?"; answers the bytes it took.
    size_t Put_Non_Ascii(const char* s);

    std::string& out_;
    char* at_;
    char* end_;
};

// The bytes a text, an attribute value or a comment carries across as they are.
struct Plain_Bytes {
    std::array<bool, 256> text{}, attribute{}, raw{};
};
constexpr Plain_Bytes Plain = [] {
    Plain_Bytes p;
    for (int b = 0x20; b < 0x80; ++b) p.text[b] = p.attribute[b] = p.raw[b] = true;
    p.raw['\t'] = p.raw['\n'] = p.raw['\r'] = true;
    p.text['&'] = p.text['<'] = p.text['>'] = false;
    p.attribute['&'] = p.attribute['<'] = p.attribute['"'] = false;
    return p;
}();
// The longest a byte outside a run becomes: "&quot;", or the four bytes of a character.
constexpr size_t Longest_Escape = 6;

size_t Writer::Put_Non_Ascii(const char* s) {
    // A character is four bytes at most; the text ends at its zero byte.
    size_t length = 1;
    while (length < 4 && s[length]) ++length;
    char32_t cp;
    const size_t len = Utf8_At(std::string_view(s, length), 0, cp);
    if (len == 0 || cp == 0xFFFE || cp == 0xFFFF) {
        Put('?');
        return len == 0 ? 1 : len;
    }
    std::memcpy(at_, s, len);
    at_ += len;
    return len;
}

void Writer::Put_Escaped(const char* s, bool attribute) {
    const std::array<bool, 256>& plain = attribute ? Plain.attribute : Plain.text;
    for (const char* p = Put_Plain(s, plain); *p; p = Put_Plain(p, plain)) {
        Room(Longest_Escape);
        const char c = *p;
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80) {
            p += Put_Non_Ascii(p);
            continue;
        }
        switch (c) {
            case '&': Put("&amp;"); break;
            case '<': Put("&lt;"); break;
            case '>': Put("&gt;"); break;    // a text's only: a value keeps it
            case '"': Put("&quot;"); break;  // a value's only
            case '\t':
                if (attribute) Put("&#9;");
                else Put('\t');
                break;
            case '\n':
                if (attribute) Put("&#10;");
                else Put("\r\n");
                break;
            case '\r':
                // A line end is written as one; a carriage return before it (escaped) would join it on the
                // next read, so that pair is escaped too and the text reads back as it was.
                if (!attribute && p[1] == '\n' && (p == s || p[-1] != '\r')) {
                    Put("\r\n");
                    ++p;
                } else {
                    Put("&#13;");
                }
                break;
            default: Put('?');  // a control character
        }
        ++p;
    }
}

void Writer::Put_Raw(const char* s) {
    for (const char* p = Put_Plain(s, Plain.raw); *p; p = Put_Plain(p, Plain.raw)) {
        Room(Longest_Escape);
        if (static_cast<unsigned char>(*p) >= 0x80) {
            p += Put_Non_Ascii(p);
        } else {
            Put('?');
            ++p;
        }
    }
}

void Writer::Put_Qualified_Name(const xmlNode* n) {
    if (n->ns && n->ns->prefix) {
        Put_Name(C(n->ns->prefix));
        Put_Text(":");
    }
    if (n->name) Put_Name(C(n->name));
}

bool Holds_Element(const xmlNode* n) {
    for (const xmlNode* c = n->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE) return true;
    return false;
}

// Writes `n` with all it holds; `leaf(element, begin, end)` hears of every element that holds no element and
// where its text, tags included, lies in what is written.
template <class Leaf>
void Write(Writer& out, const xmlNode* n, Leaf&& leaf) {
    switch (n->type) {
        case XML_ELEMENT_NODE: {
            const size_t begin = out.Size();
            out.Put_Text("<");
            out.Put_Qualified_Name(n);
            for (const xmlNs* ns = n->nsDef; ns; ns = ns->next) {
                if (ns->prefix) {
                    out.Put_Text(" xmlns:");
                    out.Put_Name(C(ns->prefix));
                } else {
                    out.Put_Text(" xmlns");
                }
                out.Put_Text("=\"");
                // The parser keeps an "&" of a namespace name as "&#38;" there.
                std::string href = ns->href ? C(ns->href) : "";
                for (size_t at = 0; (at = href.find("&#38;", at)) != std::string::npos; ++at) href.replace(at, 5, "&");
                out.Put_Escaped(href.c_str(), true);
                out.Put_Text("\"");
            }
            for (const xmlAttr* a = n->properties; a; a = a->next) {
                out.Put_Text(" ");
                out.Put_Qualified_Name(reinterpret_cast<const xmlNode*>(a));
                out.Put_Text("=\"");
                // A value of one text (as every value this program writes is) is read in place.
                const xmlNode* only = a->children;
                if (only && !only->next && only->type == XML_TEXT_NODE) {
                    out.Put_Escaped(only->content ? C(only->content) : "", true);
                } else {
                    xmlChar* v = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(a));
                    out.Put_Escaped(v ? C(v) : "", true);
                    xmlFree(v);
                }
                out.Put_Text("\"");
            }
            if (!n->children) {
                out.Put_Text("/>");
            } else {
                out.Put_Text(">");
                for (const xmlNode* c = n->children; c; c = c->next) Write(out, c, leaf);
                out.Put_Text("</");
                out.Put_Qualified_Name(n);
                out.Put_Text(">");
            }
            if (!Holds_Element(n)) leaf(n, begin, out.Size());
            break;
        }
        case XML_TEXT_NODE: out.Put_Escaped(n->content ? C(n->content) : "", false); break;
        case XML_CDATA_SECTION_NODE:
            out.Put_Text("<![CDATA[");
            out.Put_Raw(n->content ? C(n->content) : "");
            out.Put_Text("]]>");
            break;
        case XML_COMMENT_NODE:
            out.Put_Text("<!--");
            out.Put_Raw(n->content ? C(n->content) : "");
            out.Put_Text("-->");
            break;
        case XML_PI_NODE:
            out.Put_Text("<?");
            out.Put_Name(C(n->name));
            if (n->content && *n->content) {
                out.Put_Text(" ");
                out.Put_Raw(C(n->content));
            }
            out.Put_Text("?>");
            break;
        case XML_ENTITY_REF_NODE:
            out.Put_Text("&");
            out.Put_Name(C(n->name));
            out.Put_Text(";");
            break;
        default: break;
    }
}

void Link_Last(xmlNodePtr parent, xmlNodePtr child) {
    child->parent = parent;
    child->next = nullptr;
    child->prev = parent->last;
    if (parent->last)
        parent->last->next = child;
    else
        parent->children = child;
    parent->last = child;
}

bool Is_Latin_Encoding(std::string_view declaration) {
    size_t at = declaration.find("encoding");
    if (at == std::string_view::npos) return false;
    size_t q = declaration.find_first_of("\"'", at);
    if (q == std::string_view::npos) return false;
    size_t e = declaration.find(declaration[q], q + 1);
    const std::string enc = vb::LCase(declaration.substr(q + 1, e == std::string_view::npos ? 0 : e - q - 1));
    return enc == "iso-8859-1" || enc == "iso_8859-1" || enc == "latin1" || enc == "windows-1252";
}

}  // namespace

Parse_Error Parse_Text(std::string_view text) {
    Parsed p = Parse_Into(text);
    xmlFreeDoc(p.doc);
    return p.error;
}

// ---- Node ----

std::string Node::Name() const {
    if (!node_) return {};
    switch (node_->type) {
        case XML_ELEMENT_NODE:
        case XML_ATTRIBUTE_NODE:
        case XML_PI_NODE: {
            std::string name = node_->ns && node_->ns->prefix ? C(node_->ns->prefix) + std::string(":") : "";
            return name + (node_->name ? C(node_->name) : "");
        }
        case XML_TEXT_NODE: return "#text";
        case XML_COMMENT_NODE: return "#comment";
        case XML_CDATA_SECTION_NODE: return "#cdata-section";
        case XML_DOCUMENT_NODE: return "#document";
        default: return node_->name ? C(node_->name) : "";
    }
}

Node Node::Next_Sibling() const { return Node(node_ ? node_->next : nullptr); }

std::string Node::Text() const {
    if (!node_) vb::Raise(vb::Err_Object_Not_Set);
    xmlChar* v = xmlNodeGetContent(node_);
    std::string text = v ? C(v) : "";
    xmlFree(v);
    return text;
}

void Node::Set_Text(std::string_view text) const {
    if (!node_) vb::Raise(vb::Err_Object_Not_Set);
    std::string value = Content(text);
    // The children go: nothing found inside may still be there, and a text may decide what is found.
    if (node_->doc && node_->doc->_private) {
        const auto* doc = static_cast<const Document*>(node_->doc->_private);
        if (node_->type == XML_ELEMENT_NODE) doc->Content_Changed(node_);
        else doc->Changed();
    }
    switch (node_->type) {
        case XML_ELEMENT_NODE: {
            xmlFreeNodeList(node_->children);
            node_->children = node_->last = nullptr;
            if (!value.empty()) {
                xmlNodePtr t = xmlNewDocTextLen(node_->doc, X(value), static_cast<int>(value.size()));
                if (!t) vb::Raise(vb::Err_Out_Of_Memory);
                Link_Last(node_, t);
            }
            break;
        }
        case XML_ATTRIBUTE_NODE:
            if (!node_->parent || !xmlSetProp(node_->parent, node_->name, X(value))) vb::Raise(vb::Err_Invalid_Call);
            break;
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
        case XML_COMMENT_NODE:
        case XML_PI_NODE: xmlNodeSetContent(node_, X(value)); break;
        default: vb::Raise(vb::Err_Invalid_Call, "This node's text cannot be set");
    }
}

// ---- Document ----

Document::Document() {
    Init_Library();
    Replace_Document(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
}

Document::~Document() {
    Free_Unattached();
    xmlXPathFreeContext(xpath_);
    xmlFreeDoc(doc_);
}

void Document::Free_Unattached() {
    for (xmlNodePtr n : unattached_)
        if (!n->parent) xmlFreeNode(n);
    unattached_.clear();
}

void Document::Replace_Document(_xmlDoc* doc) {
    if (!doc) vb::Raise(vb::Err_Out_Of_Memory);
    Free_Unattached();
    Changed();
    xmlXPathFreeContext(xpath_);
    xmlFreeDoc(doc_);
    doc_ = doc;
    doc_->_private = this;
    xpath_ = xmlXPathNewContext(doc_);
    if (!xpath_) vb::Raise(vb::Err_Out_Of_Memory);
    xpath_->error = Silent;
}

void Document::Clear() { Replace_Document(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"))); }

Parse_Error Document::Load_Xml(std::string_view text) {
    Parsed p = Parse_Into(text);
    if (!p.doc) {
        Clear();
        return p.error;
    }
    Replace_Document(p.doc);
    // The declaration is kept as the first node, so that it serialises as it was given.
    std::string declaration = Declaration_Of(text);
    if (!declaration.empty()) {
        xmlNodePtr pi = xmlNewDocPI(doc_, reinterpret_cast<const xmlChar*>("xml"), X(declaration));
        if (!pi) vb::Raise(vb::Err_Out_Of_Memory);
        if (doc_->children)
            xmlAddPrevSibling(doc_->children, pi);
        else
            Link_Last(reinterpret_cast<xmlNodePtr>(doc_), pi);
    }
    return {};
}

std::string Document::Xml() const {
    Kept_Text& kept = kept_;
    if (kept.valid && !kept.changed) return kept.text;
    try {
        if (!kept.valid) {
            kept.spans.clear();
            Writer writer(kept.text, std::max<size_t>(kept.text.capacity(), 16384));
            const auto leaf = [&](const xmlNode* element, size_t begin, size_t end) {
                kept.spans.push_back({element, begin, end, false});
            };
            for (const xmlNode* n = doc_->children; n; n = n->next) {
                if (n->type == XML_DTD_NODE) continue;
                Write(writer, n, leaf);
                writer.Put_Text("\r\n");
            }
        } else {
            // The changed elements are written again and the text between them copied; every element behind
            // one that changed moves by the difference in length.
            {
                Writer writer(kept.spare, kept.text.size() + 1024);
                const std::string_view text = kept.text;
                size_t from = 0;
                std::ptrdiff_t moved = 0;
                for (Span& span : kept.spans) {
                    if (!span.changed) {
                        span.begin += moved;
                        span.end += moved;
                        continue;
                    }
                    writer.Put_Bytes(text.substr(from, span.begin - from));
                    const size_t begin = writer.Size();
                    Write(writer, span.element, [](const xmlNode*, size_t, size_t) {});
                    from = span.end;
                    const size_t end = writer.Size();
                    moved += static_cast<std::ptrdiff_t>(end - begin) - static_cast<std::ptrdiff_t>(span.end - span.begin);
                    span = {span.element, begin, end, false};
                }
                writer.Put_Bytes(text.substr(from));
            }
            kept.text.swap(kept.spare);
        }
    } catch (...) {
        kept.valid = false;
        throw;
    }
    kept.valid = true;
    kept.changed = false;
    return kept.text;
}

void Document::Save(const std::string& path) const {
    std::string text = Xml();
    bool latin = false;
    for (const xmlNode* n = doc_->children; n; n = n->next)
        if (n->type == XML_PI_NODE && std::strcmp(C(n->name), "xml") == 0) {
            latin = Is_Latin_Encoding(n->content ? C(n->content) : "");
            break;
        }
    if (latin) text = vb::Utf8_To_Ansi(text);
    if (int error = fs::Write_File_Atomic(path, text)) vb::Raise(vb::Err_Cannot_Perform, std::strerror(error));
}

Node Document::Track(_xmlNode* node) {
    if (!node) vb::Raise(vb::Err_Out_Of_Memory);
    unattached_.push_back(node);
    return Node(node);
}

Node Document::Create_Element(std::string_view name) {
    std::string n = S(name);
    if (xmlValidateName(X(n), 0) != 0) vb::Raise(vb::Err_Invalid_Call, "Invalid element name: " + n);
    return Track(xmlNewDocNode(doc_, nullptr, X(n), nullptr));
}

Node Document::Create_Text_Node(std::string_view text) {
    std::string t = Content(text);
    return Track(xmlNewDocTextLen(doc_, X(t), static_cast<int>(t.size())));
}

Node Document::Create_Comment(std::string_view text) { return Track(xmlNewDocComment(doc_, X(Content(text)))); }

Node Document::Create_Processing_Instruction(std::string_view target, std::string_view data) {
    std::string t = S(target);
    if (xmlValidateName(X(t), 0) != 0) vb::Raise(vb::Err_Invalid_Call, "Invalid target: " + t);
    return Track(xmlNewDocPI(doc_, X(t), X(Content(data))));
}

Node Document::Document_Node() const { return Node(reinterpret_cast<xmlNodePtr>(doc_)); }

Node Document::Document_Element() const { return Node(xmlDocGetRootElement(doc_)); }

void Document::Append_Child(Node parent, Node child) {
    xmlNodePtr p = parent.node_, c = child.node_;
    if (!p || !c) vb::Raise(vb::Err_Object_Not_Set);
    if (c->doc != doc_ || p->doc != doc_ || c->type == XML_DOCUMENT_NODE || c->type == XML_ATTRIBUTE_NODE)
        vb::Raise(vb::Err_Invalid_Call, "The node cannot be inserted here");
    for (xmlNodePtr a = p; a; a = a->parent)
        if (a == c) vb::Raise(vb::Err_Invalid_Call, "A node cannot be inserted into itself");
    if (p->type == XML_DOCUMENT_NODE) {
        if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE ||
            (c->type == XML_ELEMENT_NODE && xmlDocGetRootElement(doc_) && xmlDocGetRootElement(doc_) != c))
            vb::Raise(vb::Err_Invalid_Call, "The document holds one root element and no text");
    } else if (p->type != XML_ELEMENT_NODE) {
        vb::Raise(vb::Err_Invalid_Call, "This node cannot hold children");
    }
    Changed();
    if (c->parent) xmlUnlinkNode(c);
    auto it = std::find(unattached_.rbegin(), unattached_.rend(), c);
    if (it != unattached_.rend()) unattached_.erase(std::next(it).base());
    Link_Last(p, c);
}

void Document::Insert_After(Node reference, Node child) {
    xmlNodePtr r = reference.node_;
    if (!r || !r->parent || r->parent->type != XML_ELEMENT_NODE) vb::Raise(vb::Err_Invalid_Call, "No place to insert");
    if (!child.node_ || child.node_ == r) vb::Raise(vb::Err_Invalid_Call, "The node cannot be inserted here");
    Append_Child(Node(r->parent), child);  // every check and the bookkeeping of a move, then into place
    xmlNodePtr c = child.node_, p = r->parent;
    if (r->next == c) return;
    p->last = c->prev;
    p->last->next = nullptr;
    c->prev = r;
    c->next = r->next;
    r->next->prev = c;
    r->next = c;
}

void Document::Set_Attribute(Node element, std::string_view name, std::string_view value) {
    if (!element.node_) vb::Raise(vb::Err_Object_Not_Set);
    std::string n = S(name);
    if (element.node_->type != XML_ELEMENT_NODE || xmlValidateName(X(n), 0) != 0)
        vb::Raise(vb::Err_Invalid_Call, "Invalid attribute: " + n);
    Changed();
    if (!xmlSetProp(element.node_, X(n), X(Content(value)))) vb::Raise(vb::Err_Out_Of_Memory);
}

namespace {

// Whether what the expression selects can change only with the document's elements and attributes: it
// calls no function and each of its predicates is an attribute's value or a position.
bool Text_Free(std::string_view xpath) {
    if (xpath.find('(') != std::string_view::npos) return false;
    for (size_t open = xpath.find('['); open != std::string_view::npos; open = xpath.find('[', open + 1)) {
        const size_t close = xpath.find(']', open);
        if (close == std::string_view::npos) return false;
        std::string_view predicate = xpath.substr(open + 1, close - open - 1);
        if (!predicate.empty() && predicate.find_first_not_of("0123456789") == std::string_view::npos) continue;
        const size_t equals = predicate.find('=');
        if (predicate.empty() || predicate[0] != '@' || equals == std::string_view::npos) return false;
        std::string_view name = predicate.substr(1, equals - 1), value = predicate.substr(equals + 1);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        const bool quoted = value.size() >= 2 && (value.front() == '\'' || value.front() == '"') &&
                            value.back() == value.front() && value.find(value.front(), 1) == value.size() - 1;
        if (name.empty() || name.find_first_of("[]@=!<>|/ ") != std::string_view::npos || !quoted) return false;
    }
    return true;
}

}  // namespace

bool Document::Found::Loose() const { return by_text || (node && node->type != XML_ELEMENT_NODE); }

void Document::Changed() const {
    found_.clear();
    found_loose_ = 0;
    kept_.valid = false;
}

void Document::Content_Changed(const _xmlNode* element) const {
    // Nothing found lies inside an element that holds no element while all that was found is elements found by
    // their paths alone.
    if (found_loose_ > 0 || Holds_Element(element)) {
        found_loose_ = 0;
        std::erase_if(found_, [&](const auto& kept) {
            if (kept.second.by_text) return true;
            for (const xmlNode* n = kept.second.node ? kept.second.node->parent : nullptr; n; n = n->parent)
                if (n == element) return true;
            found_loose_ += kept.second.Loose();
            return false;
        });
    }
    if (!kept_.valid) return;
    const auto span =
        std::find_if(kept_.spans.begin(), kept_.spans.end(), [element](const Span& s) { return s.element == element; });
    // An element that holds elements, or one outside the text, is not written alone.
    if (span == kept_.spans.end()) kept_.valid = false;
    else span->changed = kept_.changed = true;
}

Node Document::Select_Single_Node(const std::string& xpath) const {
    if (const auto kept = found_.find(xpath); kept != found_.end()) return Node(kept->second.node);
    xpath_->node = reinterpret_cast<xmlNodePtr>(doc_);
    xmlResetError(&xpath_->lastError);
    xmlXPathCompExprPtr comp = xmlXPathCtxtCompile(xpath_, X(xpath));
    if (!comp) {
        std::string why = xpath_->lastError.message ? C(reinterpret_cast<const xmlChar*>(xpath_->lastError.message)) : "";
        while (!why.empty() && why.back() == '\n') why.pop_back();
        vb::Raise(vb::Err_Invalid_Call, (why.empty() ? "Invalid XPath expression" : why) + ": '" + xpath + "'");
    }
    xmlXPathObjectPtr result = xmlXPathCompiledEval(comp, xpath_);
    xmlXPathFreeCompExpr(comp);
    if (!result) vb::Raise(vb::Err_Invalid_Call, "The XPath expression cannot be evaluated: '" + xpath + "'");
    xmlNodePtr found = nullptr;
    if (result->type == XPATH_NODESET && result->nodesetval && result->nodesetval->nodeNr > 0) {
        xmlXPathNodeSetSort(result->nodesetval);
        found = result->nodesetval->nodeTab[0];
        if (found->type == XML_NAMESPACE_DECL) found = nullptr;
    }
    xmlXPathFreeObject(result);
    // A program asks a bounded set of expressions; one that builds them without end only starts over.
    constexpr size_t Most_Kept = 4096;
    if (found_.size() >= Most_Kept) {
        found_.clear();
        found_loose_ = 0;
    }
    const Found kept{found, !Text_Free(xpath)};
    found_.emplace(xpath, kept);
    found_loose_ += kept.Loose();
    return Node(found);
}

}  // namespace xml
