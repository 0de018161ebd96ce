// What an editor of a field takes: a number against its format or its field, a text against the
// field's bytes in code page 949.

#include "dbf/Field.h"
#include "dbf/TextCodec.h"
#include "grid/EditorLimit.h"

#include <gtest/gtest.h>

namespace {

using mixyard::EditorLimit;

// `fits` is true when refusal() gives no message for the typed text.
struct NumberCase {
    const char* typed;
    bool fits;
};

TEST(EditorLimit, ANumberFitsTheDigitsOfItsFormatOrElseOfItsField)
{
    // Eight places with two decimals leave room for 12345.00, but the format 9999.99 allows only
    // four digits before the point. Refusing "12345" therefore shows that the format wins over the
    // field.
    const dbf::FieldDef volume{"YE", dbf::FieldType::Numeric, 8, 2};
    const EditorLimit byFormat(volume, dbf::TextCodec::cp949(), QStringLiteral("9999.99"));
    // Without a format one is made from the field: width 3 with one decimal gives 9.9.
    const EditorLimit byField(dbf::FieldDef{"air1", dbf::FieldType::Numeric, 3, 1}, dbf::TextCodec::cp949());
    EXPECT_EQ(byField.format(), QStringLiteral("9.9"));

    // Leading zeros and a trailing zero past the second decimal do not count, and blank input
    // fits, but a lone point does not.
    const NumberCase format[] = {
        {"1234.56", true}, {"12345", false}, {"1.234", false}, {"00123.50", true}, {"  7 ", true},
        {"", true},        {"   ", true},    {".", false},     {"9999.990", true}, {"10000", false},
    };
    for (const NumberCase& c : format)
        EXPECT_EQ(!byFormat.refusal(QString::fromLatin1(c.typed)), c.fits) << "9999.99: " << c.typed;

    const NumberCase field[] = {{"9.9", true}, {"12.5", false}, {"7.25", false}, {"0.5", true}, {"10", false}};
    for (const NumberCase& c : field)
        EXPECT_EQ(!byField.refusal(QString::fromLatin1(c.typed)), c.fits) << "N3.1: " << c.typed;
    // The message quotes the typed text without its outer blanks.
    EXPECT_EQ(*byField.refusal(QStringLiteral(" 12.5 ")),
              QString::fromUtf8("12.5: 이 칸의 숫자 형식 9.9 에 맞지 않아 저장하지 않았습니다."));
}

TEST(EditorLimit, ATextFitsTheFieldsBytesAKoreanCharacterTakingTwo)
{
    // Six bytes hold 강자갈 (3 x 2) or 강자ab (2 x 2 + 2); 강자갈a needs seven.
    const EditorLimit name(dbf::FieldDef{"GOL", dbf::FieldType::Character, 6, 0}, dbf::TextCodec::cp949());
    EXPECT_FALSE(name.isNumber());
    EXPECT_FALSE(name.refusal(QString::fromUtf8("강자갈")));
    EXPECT_FALSE(name.refusal(QString::fromUtf8("강자ab")));
    EXPECT_FALSE(name.refusal(QStringLiteral("abcdef")));
    EXPECT_EQ(name.refusal(QString::fromUtf8("강자갈a")), QString::fromUtf8("이 칸에는 6바이트(한글 3자)까지만 들어갑니다."));
    EXPECT_TRUE(name.refusal(QStringLiteral("abcdefg")));
}

} // namespace
