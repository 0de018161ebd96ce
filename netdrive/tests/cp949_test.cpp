// The message texts as a Korean system shows them: converted to code page 949 here with the
// C library's converter, so that a look-alike character in a text shows up as a wrong byte.
#include "cp949_samples.h"
#include "refusals.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>

namespace sharemount {
namespace {

using testing::messageBytes;
using testing::samplePath;
using testing::toHex;

// Yields nullopt both when the converter cannot be opened and when iconv stops at a character it
// cannot convert; the caller sees no difference between the two.
std::optional<std::string> toCp949(const std::string& utf8) {
    iconv_t converter = iconv_open("CP949", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string in = utf8;
    // Room to spare: a Korean syllable shrinks from three UTF-8 bytes to two. For "Z:" the buffer
    // is 2 * 2 + 4 = 8 bytes, 6 stay unused, and the resize below cuts it to 8 - 6 = 2.
    std::string out(in.size() * 2 + 4, '\0');
    char* inPtr = in.data();
    char* outPtr = out.data();
    std::size_t inLeft = in.size();
    std::size_t outLeft = out.size();
    const std::size_t result = iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(converter);
    if (result == static_cast<std::size_t>(-1)) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

class MessageBytesTest : public ::testing::TestWithParam<testing::MessageBytes> {};

TEST_P(MessageBytesTest, ConvertsToTheExactBytes) {
    const Refusal* refusal = findRefusal(GetParam().code);
    ASSERT_NE(refusal, nullptr);
    const auto bytes = toCp949(refusalMessage(*refusal, samplePath));
    ASSERT_TRUE(bytes.has_value()) << "not representable in code page 949";
    EXPECT_EQ(toHex(*bytes), GetParam().hex);
}

INSTANTIATE_TEST_SUITE_P(EveryMessage, MessageBytesTest, ::testing::ValuesIn(messageBytes),
                         [](const auto& info) { return "code" + std::to_string(info.param.code); });

// Fails in both directions, for a text without a sample and for a sample whose refusal has no
// text. A sample code missing from refusals() is not seen here; the findRefusal assertion above
// catches it.
TEST(MessageBytesTableTest, CoversEveryCodeThatHasAMessage) {
    for (const Refusal& refusal : refusals()) {
        const bool hasMessage = !refusal.text.empty();
        const bool sampled = std::ranges::any_of(
            messageBytes, [&](const auto& sample) { return sample.code == refusal.code; });
        EXPECT_EQ(hasMessage, sampled) << "code " << refusal.code;
    }
}

}  // namespace
}  // namespace sharemount
