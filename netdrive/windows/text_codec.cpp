/*
 * Converts text between UTF-8, UTF-16 and the system code page with the Win32 conversion calls.
 * Each conversion runs twice: the first call, without a buffer, returns the length needed, and the
 * second fills a string of that size. Lengths are passed explicitly, so no terminator is counted.
 * toAnsi is the strict one and goes through widen, while widen and narrow replace what they cannot
 * convert.
 */
#include "text_codec.h"

#include <windows.h>

#include <stdexcept>

namespace sharemount::windows {

std::wstring widen(std::string_view utf8) {
    // The conversion call reports an error for a length of 0, so empty text is answered here.
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string narrow(std::wstring_view utf16) {
    if (utf16.empty()) return {};
    const int size = static_cast<int>(utf16.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, text.data(), length, nullptr, nullptr);
    return text;
}

std::string toAnsi(std::string_view utf8, std::string_view what) {
    if (utf8.find('\0') != std::string_view::npos)
        throw std::runtime_error(std::string(what) + "에 널 문자가 들어 있습니다.");
    std::wstring wide = widen(utf8);
    if (wide.empty()) return {};

    const UINT codePage = GetACP();
    // The UTF code pages take neither the flag nor the "used default" answer.
    const bool utf = codePage == CP_UTF8 || codePage == CP_UTF7;
    const DWORD flags = utf ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* usedDefaultAnswer = utf ? nullptr : &usedDefault;
    const int size = static_cast<int>(wide.size());

    const int length = WideCharToMultiByte(codePage, flags, wide.data(), size, nullptr, 0, nullptr,
                                           usedDefaultAnswer);
    std::string ansi;
    // The length call already reports a character without a counterpart, so such text is refused
    // before any of it is converted.
    if (length > 0 && !usedDefault) {
        ansi.assign(static_cast<std::size_t>(length), '\0');
        WideCharToMultiByte(codePage, flags, wide.data(), size, ansi.data(), length, nullptr,
                            usedDefaultAnswer);
    }
    wipe(wide);
    if (length <= 0 || usedDefault) {
        throw std::runtime_error(std::string(what) + "에 시스템 코드 페이지(" + std::to_string(codePage) +
                                 ")로 바꿀 수 없는 문자가 있습니다.");
    }
    return ansi;
}

void wipe(std::wstring& text) noexcept {
    // Zeroing comes before clear(), which sets the size to 0.
    if (!text.empty()) SecureZeroMemory(text.data(), text.size() * sizeof(wchar_t));
    text.clear();
}

}  // namespace sharemount::windows
