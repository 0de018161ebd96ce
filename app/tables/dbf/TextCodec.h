#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dbf {

// Converts a table's text between its code page and UTF-8. The code page comes from the
// language-driver byte of the table header.
class TextCodec {
public:
    virtual ~TextCodec() = default;

    // The codec for a header's language-driver byte. 0x4E and 0x79 mean code page 949, as
    // does a header without a mark (0) or with a mark we do not know: it is the code page
    // of this system's files.
    static const TextCodec& forLanguageDriver(std::uint8_t mark);
    static const TextCodec& cp949();

    virtual const char* name() const = 0;
    // Bytes in the code page to UTF-8; an invalid sequence becomes U+FFFD.
    std::string decode(std::string_view bytes) const
    {
        std::string out;
        decodeInto(bytes, out);
        return out;
    }
    // As decode(), into `out` (replacing what it held), so that a scan can reuse one buffer.
    virtual void decodeInto(std::string_view bytes, std::string& out) const = 0;
    // As decode(), into `scratch`, which the codec may leave longer than the text: the text is
    // the returned view, valid until the scratch is next used.
    virtual std::string_view decodeView(std::string_view bytes, std::string& scratch) const
    {
        decodeInto(bytes, scratch);
        return scratch;
    }
    // UTF-8 to bytes in the code page; a character the code page lacks becomes '?'.
    virtual std::string encode(std::string_view utf8) const = 0;
    // The length of the longest prefix of `bytes`, at most `width` long, that does not end
    // inside a double-byte character.
    virtual std::size_t fit(std::string_view bytes, std::size_t width) const = 0;
};

// The platform's character-set conversion (iconv here, the code page API on Windows), used to
// build the code tables. Returns false when `input` is not valid in `from` or cannot be
// represented in `to`. Charset names are the iconv ones ("CP949", "UTF-8", ...).
bool convertCharset(std::string_view input, const char* from, const char* to, std::string& output);

} // namespace dbf
