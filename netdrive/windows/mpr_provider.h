// The connector's network calls, bound to the ANSI functions of mpr.dll.
#pragma once

#include "connector.h"

namespace sharemount::windows {

class MprProvider final : public NetworkProvider {
public:
    std::uint32_t addConnection(const std::string& remoteName, const std::string& password,
                                const std::string& localName) override;
    std::uint32_t addConnection2(const NetworkResource& resource, const std::string& password,
                                 const std::string& userName, std::uint32_t flags) override;
};

}  // namespace sharemount::windows
