/*
 * Checks that a plant's identity survives being written to PLANT.JSON and read back, and that a
 * file with unusable content is refused. Each test works in temporary folders, through a
 * PlantIdentityFile made for the folder. A missing file is a blank identity, whereas a malformed
 * one raises a ProgramError.
 */
#include "TempDir.h"
#include "program/ErrorHandler.h"
#include "print/PlantIdentity.h"

#include <gtest/gtest.h>

#include <fstream>

using mixyard::print::PlantIdentity;
using mixyard::print::PlantIdentityFile;

TEST(PlantIdentityFile, WhatIsWrittenReadsBackAndNoFileIsABlankIdentity)
{
    TempDir dir;
    const PlantIdentityFile file(dir.path());
    EXPECT_EQ(file.read(), PlantIdentity{});
    // The quotation marks in the name have to be escaped in JSON, and the Korean text has to keep
    // its encoding.
    const PlantIdentity plant{QStringLiteral("한빛레미콘(주) \"제1\" 공장"), QStringLiteral("경기도 화성시 장안면 석포리 123"),
                              QStringLiteral("031-356-1234"), QStringLiteral("124-81-12345")};
    file.write(plant);
    EXPECT_EQ(file.read(), plant);
    // A shorter identity written over a longer one leaves nothing of the old file behind.
    file.write({QStringLiteral("가"), {}, {}, {}});
    EXPECT_EQ(file.read(), (PlantIdentity{QStringLiteral("가"), {}, {}, {}}));
    EXPECT_EQ(file.path(), dir.path() / "PLANT.JSON");
}

TEST(PlantIdentityFile, AFileThatCannotBeReadIsRefusedNamingItAndWhy)
{
    // In order: JSON that breaks off, an array instead of an object, an unknown key, and a number
    // where a text is expected.
    const struct {
        const char* content;
        const char* why;
    } cases[] = {
        {"{\"name\": ", "JSON"},
        {"[\"name\"]", "JSON 객체"},
        {"{\"name\": \"가\", \"fax\": \"02\"}", "\"fax\""},
        {"{\"telephone\": 313561234}", "\"telephone\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        TempDir dir;
        std::ofstream(dir.path() / "PLANT.JSON", std::ios::binary) << c.content;
        try {
            PlantIdentityFile(dir.path()).read();
            FAIL() << "accepted";
        } catch (const mixyard::ProgramError& e) {
            // The message must name both the file and the reason, for the last two cases the
            // offending key.
            const std::string message = e.what();
            EXPECT_NE(message.find("PLANT.JSON"), std::string::npos) << message;
            EXPECT_NE(message.find(c.why), std::string::npos) << message;
        }
    }
}
