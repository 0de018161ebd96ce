// Texts as the operating system must receive them on a Korean system (code page 949), byte
// for byte. The share path of the messages is `samplePath`.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace sharemount::testing {

inline const std::string samplePath = "\\\\자재창고\\출하";

struct MessageBytes {
    std::uint32_t code;
    const char* hex;
};

inline constexpr MessageBytes messageBytes[] = {
    {5, "5c5cc0dac0e7c3a2b0ed5cc3e2c7cfb4c20d0ac1a2b1d9c0cc20bad2b0a1b4c920c7d5b4cfb4d92e"},
    {66, "5c5cc0dac0e7c3a2b0ed5cc3e2c7cfb4c2200d0ac0e5c4a120c0afc7fcb0fa20c0dabff820c0afc7fcc0cc20c0cf"
         "c4a1c7cfc1f620becabdc0b4cfb4d92e"},
    {85, "5c5cc0dac0e7c3a2b0ed5cc3e2c7cfb4c2200d0ac0ccb9cc20bfacb0e1b5c7beee20c0d6bdc0b4cfb4d92e"},
    {86, "5c5cc0dac0e7c3a2b0ed5cc3e2c7cfb4c2200d0abecfc8a3b0a120c0afc8bfc7cfc1f620becabdc0b4cfb4d92e"},
    {1203, "b3d7c6aebff6c5a920bbf3c0c720c4c4c7bbc5cdb0a120c0dbb5bfc1d6c0ccc1f620becab0c5b3aa20bbe7bfeb"
           "c7d220bcf620bef8bdc0b4cfb4d92e"},
    {1206, "c1a2bcd3c0da20c0ccb8a7c0cc20c0dfb8f8b5c7befabdc0b4cfb4d92e"},
    {1208, "b3d7c6aebff6c5a920bbf3bfa120bfc0b7f9b0a120b9dfbbfdb5c7befabdc0b4cfb4d92e"},
    {1222, "5c5cc0dac0e7c3a2b0ed5cc3e2c7cfb6f3b4c20d0ab3d7c6aebff6c5a9b0a120c1b8c0e7c7cfc1f620becabdc0"
           "b4cfb4d92e"},
};

inline void PrintTo(const MessageBytes& sample, std::ostream* out) { *out << "code " << sample.code; }

struct TextBytes {
    const char* utf8;
    const char* hex;
};

// Credentials and names: a plain syllable, one from the extended range of the code page
// ("똠"), and ASCII.
inline constexpr TextBytes credentialBytes[] = {
    {"배차실", "b9e8c2f7bdc7"},
    {"똠방각하", "8c63b9e6b0a2c7cf"},
    {"\\\\srv\\share", "5c5c7372765c7368617265"},
    {"Z:", "5a3a"},
};

inline std::string toHex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char byte : bytes) {
        hex.push_back(digits[byte >> 4]);
        hex.push_back(digits[byte & 0xf]);
    }
    return hex;
}

}  // namespace sharemount::testing
