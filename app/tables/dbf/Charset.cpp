/*
 * Converts text from one named charset to another, through UTF-16 on Windows and through iconv
 * elsewhere. Input that cannot be converted gives false and leaves the output empty.
 */
#include "TextCodec.h"

#ifdef _WIN32
#include <windows.h>

#include <cstring>

namespace dbf {
namespace {

// "CP949" gives 949. 0 means an unknown name, and the caller must reject it because Windows takes
// 0 as the system's default code page.
unsigned codePageOf(const char* name)
{
    if (std::strcmp(name, "UTF-8") == 0)
        return CP_UTF8;
    if (std::strncmp(name, "CP", 2) == 0)
        return static_cast<unsigned>(std::strtoul(name + 2, nullptr, 10));
    return 0;
}

} // namespace

bool convertCharset(std::string_view input, const char* from, const char* to, std::string& output)
{
    output.clear();
    // MultiByteToWideChar fails on a length of zero, so empty text is answered here.
    if (input.empty())
        return true;
    const unsigned fromCp = codePageOf(from);
    const unsigned toCp = codePageOf(to);
    if (fromCp == 0 || toCp == 0)
        return false;
    // With no buffer this call only measures. The flag makes malformed bytes fail instead of being
    // replaced.
    const int wide = MultiByteToWideChar(fromCp, MB_ERR_INVALID_CHARS, input.data(),
                                         static_cast<int>(input.size()), nullptr, 0);
    if (wide <= 0)
        return false;
    std::wstring w(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(fromCp, MB_ERR_INVALID_CHARS, input.data(), static_cast<int>(input.size()),
                        w.data(), wide);
    BOOL lossy = FALSE;
    const bool utf8 = toCp == CP_UTF8;
    // Without best fit, a character missing from the target sets `lossy` instead of becoming a
    // look-alike. Windows requires the `lossy` pointer to be null for UTF-8.
    const int bytes = WideCharToMultiByte(toCp, utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS,
                                          w.data(), wide, nullptr, 0, nullptr,
                                          utf8 ? nullptr : &lossy);
    if (bytes <= 0 || lossy)
        return false;
    output.resize(static_cast<std::size_t>(bytes));
    WideCharToMultiByte(toCp, utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS, w.data(), wide,
                        output.data(), bytes, nullptr, utf8 ? nullptr : &lossy);
    return !lossy;
}

} // namespace dbf

#else
#include <iconv.h>

#include <cerrno>

namespace dbf {

bool convertCharset(std::string_view input, const char* from, const char* to, std::string& output)
{
    output.clear();
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    // Ten input bytes get 56 bytes of room. If that were too little, iconv would report an error
    // and the conversion would fail.
    std::string out(input.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const std::size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    // The call with null input writes any closing shift sequence, and runs only once all input is
    // consumed.
    const bool ok = rc != static_cast<std::size_t>(-1) && inLeft == 0 &&
                    iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    if (!ok)
        return false;
    out.resize(out.size() - outLeft);
    output = std::move(out);
    return true;
}

} // namespace dbf
#endif
