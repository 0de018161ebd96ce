#include "TextCodec.h"

#include "Cp949Map.h"

#include <array>
#include <bit>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace dbf {
namespace {

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Next code point of a UTF-8 text; malformed input yields U+FFFD and skips one byte.
char32_t nextUtf8(std::string_view s, std::size_t& i)
{
    const auto b = static_cast<unsigned char>(s[i]);
    auto cont = [&](std::size_t k) {
        return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    };
    auto at = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k]) & 0x3F); };
    if (b < 0x80) {
        ++i;
        return b;
    }
    if (b >= 0xC2 && b < 0xE0 && cont(1)) {
        const char32_t c = (static_cast<char32_t>(b & 0x1F) << 6) | at(1);
        i += 2;
        return c;
    }
    if (b >= 0xE0 && b < 0xF0 && cont(1) && cont(2)) {
        const char32_t c = (static_cast<char32_t>(b & 0x0F) << 12) | (at(1) << 6) | at(2);
        if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) {
            i += 3;
            return c;
        }
    }
    if (b >= 0xF0 && b < 0xF5 && cont(1) && cont(2) && cont(3)) {
        const char32_t c = (static_cast<char32_t>(b & 0x07) << 18) | (at(1) << 12) | (at(2) << 6) | at(3);
        if (c >= 0x10000 && c <= 0x10FFFF) {
            i += 4;
            return c;
        }
    }
    ++i;
    return 0xFFFD;
}

// Code page 949 through two tables made from the generated code point table (no converter is
// asked at run time): every double-byte sequence to its UTF-8 bytes, made with the codec, and
// every code point of the basic plane back to its bytes, made on the first encode (a process that
// only reads never needs it).
class Cp949Codec final : public TextCodec {
public:
    Cp949Codec() : toUtf8_(65536, 0)
    {
        for (unsigned lead = 0; lead < cp949Leads; ++lead) {
            for (unsigned trail = 0; trail < cp949Trails; ++trail) {
                const std::uint32_t c = cp949CodePoints[lead * cp949Trails + trail];
                if (c == 0)
                    continue;
                // Every character of the table lies past ASCII and within the basic plane.
                const std::uint32_t packed =
                    c < 0x800 ? (2u << 24) | ((0x80 | (c & 0x3F)) << 8) | (0xC0 | (c >> 6))
                              : (3u << 24) | ((0x80 | (c & 0x3F)) << 16) | ((0x80 | ((c >> 6) & 0x3F)) << 8) | (0xE0 | (c >> 12));
                toUtf8_[((lead + cp949FirstLead) << 8) | (trail + cp949FirstTrail)] = packed;
            }
        }
    }

    const char* name() const override { return "CP949"; }

    void decodeInto(std::string_view bytes, std::string& result) const override
    {
        char local[1024];
        std::string large;
        char* begin = local;
        if (room(bytes) > sizeof local) {
            large.resize(room(bytes));
            begin = large.data();
        }
        result.assign(begin, decodeTo(bytes, begin));
    }

    // The scratch keeps the length of the longest text decoded into it, so that a scan decodes
    // every field straight into it, with no fill before and no copy after.
    std::string_view decodeView(std::string_view bytes, std::string& scratch) const override
    {
        if (scratch.size() < room(bytes))
            scratch.resize(room(bytes));
        return {scratch.data(), decodeTo(bytes, scratch.data())};
    }

    // Every record written encodes its text fields. No character takes more bytes here than in
    // UTF-8 (two for two or three, '?' for four or for a malformed byte), so the result is
    // written into a string of the input's length and cut to what was written.
    std::string encode(std::string_view utf8) const override
    {
        const std::vector<std::uint16_t>& fromUnicode = this->fromUnicode();
        std::string out(utf8.size(), '\0');
        char* o = out.data();
        for (std::size_t i = 0; i < utf8.size();) {
            if (static_cast<unsigned char>(utf8[i]) < 0x80) {
                *o++ = utf8[i++];
                continue;
            }
            const char32_t c = nextUtf8(utf8, i);
            const std::uint16_t code = c <= 0xFFFF ? fromUnicode[c] : 0;
            if (code == 0) {
                *o++ = '?';
            } else {
                *o++ = static_cast<char>(code >> 8);
                *o++ = static_cast<char>(code & 0xFF);
            }
        }
        out.resize(static_cast<std::size_t>(o - out.data()));
        return out;
    }

    std::size_t fit(std::string_view bytes, std::size_t width) const override
    {
        std::size_t i = 0;
        while (i < bytes.size()) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            const std::size_t step = (b >= 0x81 && b <= 0xFE && i + 1 < bytes.size()) ? 2 : 1;
            if (i + step > width)
                break;
            i += step;
        }
        return i;
    }

private:
    // Room for decoding `bytes`: three bytes out for every byte in at worst, and one to spare, as
    // a character's UTF-8 bytes are stored as one four-byte word.
    static std::size_t room(std::string_view bytes) { return bytes.size() * 3 + 1; }

    // Text fields are decoded a great many times (a scan reads every field of every record), so
    // this works from a table of ready UTF-8 sequences and copies runs of plain ASCII eight bytes
    // at a time. `begin` has room(bytes); returns the bytes written.
    std::size_t decodeTo(std::string_view bytes, char* const begin) const
    {
        char* out = begin;
        const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
        const auto* const end = in + bytes.size();
        while (in < end) {
            if (*in < 0x80) {
                for (std::uint64_t word; end - in >= 8; in += 8, out += 8) {
                    std::memcpy(&word, in, 8);
                    if (word & 0x8080808080808080ULL)
                        break;
                    std::memcpy(out, &word, 8);
                }
                while (in < end && *in < 0x80)
                    *out++ = static_cast<char>(*in++);
                continue;
            }
            // Lead bytes 0x80 and 0xFF have no characters in the table.
            const std::uint32_t packed = in + 1 < end ? toUtf8_[(*in << 8) | in[1]] : 0;
            if (packed != 0) {
                storeUtf8(out, packed);
                out += packed >> 24;
                in += 2;
            } else {
                std::memcpy(out, "\xEF\xBF\xBD", 3); // U+FFFD
                out += 3;
                ++in;
            }
        }
        return static_cast<std::size_t>(out - begin);
    }

    // The three UTF-8 bytes of a packed entry (fewer are used when the count says so); writes a
    // fourth byte behind them.
    static void storeUtf8(char* out, std::uint32_t packed)
    {
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(out, &packed, 4);
        } else {
            out[0] = static_cast<char>(packed & 0xFF);
            out[1] = static_cast<char>((packed >> 8) & 0xFF);
            out[2] = static_cast<char>((packed >> 16) & 0xFF);
        }
    }

    // The first code of each character (a few have two).
    const std::vector<std::uint16_t>& fromUnicode() const
    {
        std::call_once(fromUnicodeMade_, [this] {
            fromUnicode_.assign(65536, 0);
            for (unsigned lead = 0; lead < cp949Leads; ++lead) {
                for (unsigned trail = 0; trail < cp949Trails; ++trail) {
                    const std::uint16_t c = cp949CodePoints[lead * cp949Trails + trail];
                    if (c != 0 && fromUnicode_[c] == 0)
                        fromUnicode_[c] = static_cast<std::uint16_t>(((lead + cp949FirstLead) << 8) | (trail + cp949FirstTrail));
                }
            }
        });
        return fromUnicode_;
    }

    mutable std::once_flag fromUnicodeMade_;
    mutable std::vector<std::uint16_t> fromUnicode_;
    // The UTF-8 bytes of every double-byte code, first byte lowest, the count in the top byte;
    // 0 for a code without a character.
    std::vector<std::uint32_t> toUtf8_;
};

// Any other code page, converted through the platform a text at a time. Double-byte code
// pages are told by their lead bytes.
class PlatformCodec final : public TextCodec {
public:
    PlatformCodec(const char* charset, bool (*isLead)(unsigned char)) : charset_(charset), isLead_(isLead) {}

    const char* name() const override { return charset_; }

    void decodeInto(std::string_view bytes, std::string& out) const override
    {
        if (convertCharset(bytes, charset_, "UTF-8", out))
            return;
        // Fall back to one character at a time so that one bad byte spoils only itself.
        out.clear();
        std::string piece;
        for (std::size_t i = 0; i < bytes.size();) {
            const std::size_t step = charLength(bytes, i);
            if (convertCharset(bytes.substr(i, step), charset_, "UTF-8", piece))
                out += piece;
            else
                appendUtf8(out, 0xFFFD);
            i += step;
        }
    }

    std::string encode(std::string_view utf8) const override
    {
        std::string out;
        if (convertCharset(utf8, "UTF-8", charset_, out))
            return out;
        out.clear();
        std::string piece;
        for (std::size_t i = 0; i < utf8.size();) {
            const std::size_t start = i;
            nextUtf8(utf8, i);
            if (convertCharset(utf8.substr(start, i - start), "UTF-8", charset_, piece))
                out += piece;
            else
                out.push_back('?');
        }
        return out;
    }

    std::size_t fit(std::string_view bytes, std::size_t width) const override
    {
        std::size_t i = 0;
        while (i < bytes.size()) {
            const std::size_t step = charLength(bytes, i);
            if (i + step > width)
                break;
            i += step;
        }
        return i;
    }

private:
    std::size_t charLength(std::string_view bytes, std::size_t i) const
    {
        return (isLead_ && isLead_(static_cast<unsigned char>(bytes[i])) && i + 1 < bytes.size()) ? 2 : 1;
    }

    const char* charset_;
    bool (*isLead_)(unsigned char);
};

bool leadGbkBig5(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
bool leadShiftJis(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

struct DriverCodePage {
    std::uint8_t mark;
    const char* charset;
    bool (*isLead)(unsigned char);
};

// Language-driver marks of the dBASE family and their code pages.
constexpr DriverCodePage driverCodePages[] = {
    {0x01, "CP437", nullptr},  {0x02, "CP850", nullptr},  {0x03, "CP1252", nullptr},
    {0x57, "CP1252", nullptr}, {0x64, "CP852", nullptr},  {0x65, "CP866", nullptr},
    {0x66, "CP865", nullptr},  {0x13, "CP932", leadShiftJis}, {0x7B, "CP932", leadShiftJis},
    {0x4D, "CP936", leadGbkBig5}, {0x7A, "CP936", leadGbkBig5}, {0x4F, "CP950", leadGbkBig5},
    {0x78, "CP950", leadGbkBig5}, {0x7D, "CP1255", nullptr}, {0x7E, "CP1256", nullptr},
    {0xC8, "CP1250", nullptr}, {0xC9, "CP1251", nullptr}, {0xCA, "CP1254", nullptr},
    {0xCB, "CP1253", nullptr},
};

} // namespace

const TextCodec& TextCodec::cp949()
{
    static const Cp949Codec codec;
    return codec;
}

const TextCodec& TextCodec::forLanguageDriver(std::uint8_t mark)
{
    const DriverCodePage* known = nullptr;
    for (const auto& d : driverCodePages) {
        if (d.mark == mark)
            known = &d;
    }
    // No mark, the Korean marks, and marks we do not know: this system's own code page.
    if (!known)
        return cp949();
    static std::mutex mutex;
    static std::map<std::uint8_t, std::unique_ptr<PlatformCodec>> codecs;
    std::lock_guard lock(mutex);
    auto& codec = codecs[mark];
    if (!codec)
        codec = std::make_unique<PlatformCodec>(known->charset, known->isLead);
    return *codec;
}

} // namespace dbf
