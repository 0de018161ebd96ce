/*
 * Converts the connector's UTF-8 texts to the ANSI code page and hands them to the Windows
 * networking functions. The conversions come before the network call, so a text that cannot be
 * converted throws and nothing is mapped. The code Windows returns goes back unchanged for the
 * connector to interpret.
 */
#include "mpr_provider.h"

#include "text_codec.h"

#include <windows.h>
#include <winnetwk.h>

namespace sharemount::windows {
namespace {

// The converted password lives only for the length of one call.
class AnsiSecret {
public:
    explicit AnsiSecret(const std::string& utf8) : text_(toAnsi(utf8, "암호")) {}
    ~AnsiSecret() { sharemount::wipe(text_); }
    // A copy would be a second buffer holding the password.
    AnsiSecret(const AnsiSecret&) = delete;
    AnsiSecret& operator=(const AnsiSecret&) = delete;
    const char* c_str() const { return text_.c_str(); }

private:
    std::string text_;
};

}  // namespace

std::uint32_t MprProvider::addConnection(const std::string& remoteName, const std::string& password,
                                         const std::string& localName) {
    const std::string remote = toAnsi(remoteName, "공유 경로");
    const std::string local = toAnsi(localName, "드라이브 이름");
    // Converted last, so a failure in another field happens before the password is copied.
    const AnsiSecret secret(password);
    return WNetAddConnectionA(remote.c_str(), secret.c_str(), local.c_str());
}

std::uint32_t MprProvider::addConnection2(const NetworkResource& resource, const std::string& password,
                                          const std::string& userName, std::uint32_t flags) {
    // Not const, because NETRESOURCEA takes writable pointers. The record only points into these
    // strings, so they must outlive the call.
    std::string local = toAnsi(resource.localName, "드라이브 이름");
    std::string remote = toAnsi(resource.remoteName, "공유 경로");
    const std::string user = toAnsi(userName, "접속자 이름");
    const AnsiSecret secret(password);

    NETRESOURCEA record{};
    record.dwScope = resource.scope;
    record.dwType = resource.type;
    record.dwDisplayType = resource.displayType;
    record.dwUsage = resource.usage;
    record.lpLocalName = local.data();
    record.lpRemoteName = remote.data();
    record.lpComment = nullptr;
    record.lpProvider = nullptr;
    return WNetAddConnection2A(&record, secret.c_str(), user.c_str(), flags);
}

}  // namespace sharemount::windows
