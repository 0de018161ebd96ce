// config.chu: the fixed positions, short and missing files, the serial settings text and which
// port serves which plant.

#include "program/MessageService.h"
#include "QtPrinting.h"
#include "program/Settings.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace mixyard;
using Button = MessageService::Button;

namespace {

// A full record, every field different from its neighbours:
//   1 A  2 2  3 3  4 D  5 2  6-8 xyz  9 1  10-14 "9600 "  15 N  16 8  17 1  18-20 blanks
//  21 2  22-26 19200  27 E  28 7  29 2  30 R  31 5  32-35 CHUL  36 S  37 H  38-39 12  40 Z
const std::string fullRecord = "A23D2xyz19600 N81   219200E72R5CHULSH12Z";

// `position` counts from 1, as in the layout above; at() throws when it lies outside the record.
// The record is taken by value, so `fullRecord` stays unchanged.
std::string withByte(std::string record, std::size_t position, char value)
{
    record.at(position - 1) = value;
    return record;
}

// Overwrites as many characters as `value` has, so the later fields keep their positions: " 4800"
// at 10 replaces exactly 10 to 14. A value running past the end would lengthen the record.
std::string withText(std::string record, std::size_t position, const std::string& value)
{
    record.replace(position - 1, value.size(), value);
    return record;
}

class ConfigFile : public ::testing::Test {
protected:
    Settings readFile(const std::string& bytes)
    {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before Com_Ini reads it. Binary mode keeps "\r\n" as written on every platform.
        std::ofstream(dir / configFileName, std::ios::binary) << bytes;
        return Com_Ini(dir.path(), messages, QStringLiteral("caption"));
    }

    TempDir dir;
    ScriptedMessages messages;
};

// Positions 6-8, 18-20 and 40 are not checked against a field. The text after byte 40 must neither
// alter a field nor bring up a message box.
TEST_F(ConfigFile, EveryFieldIsCutFromItsPositionAndOnlyFortyBytesAreRead)
{
    ASSERT_EQ(fullRecord.size(), 40u);
    const Settings s = readFile(fullRecord + "9999 TRAILING\r\n");

    EXPECT_TRUE(s.read);
    EXPECT_EQ(s.config_hok, "A");
    EXPECT_EQ(s.config_com, 2);
    EXPECT_EQ(s.lpt, 3);
    EXPECT_EQ(s.drv, "D");
    EXPECT_EQ(s.bpan, "2");
    EXPECT_EQ(s.com1_port, "1");
    // Text fields keep their blanks: the fifth character of the speed is the blank at position 14.
    EXPECT_EQ(s.com1_speed, "9600 ");
    EXPECT_EQ(s.com1_chk, "N");
    EXPECT_EQ(s.com1_data, "8");
    EXPECT_EQ(s.com1_stop, "1");
    EXPECT_EQ(s.com2_port, "2");
    EXPECT_EQ(s.com2_speed, "19200");
    EXPECT_EQ(s.com2_chk, "E");
    EXPECT_EQ(s.com2_data, "7");
    EXPECT_EQ(s.com2_stop, "2");
    EXPECT_EQ(s.ram_d, "R");
    EXPECT_EQ(s.company, 5);
    EXPECT_EQ(s.ch_tepo, "CHUL");
    EXPECT_EQ(s.as_re, "S");
    EXPECT_EQ(s.sha_d, "H:");
    EXPECT_EQ(s.t_majin, 12);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(ConfigFile, NumbersTakeTheirLeadingDigitsAndAreZeroWithoutAny)
{
    // A blank at position 2 gives 0, whereas " 7" at 38 gives 7, so a leading blank is skipped and
    // doesn't end the number.
    const Settings blanks = readFile(withText(withText(fullRecord, 2, " "), 38, " 7"));
    EXPECT_EQ(blanks.config_com, 0);
    EXPECT_EQ(blanks.t_majin, 7);

    // Reading stops at the first character that is no digit: "4x" gives 4, and "x" has no digit
    // before it and gives 0.
    const Settings letters = readFile(withText(withText(fullRecord, 31, "x"), 38, "4x"));
    EXPECT_EQ(letters.company, 0);
    EXPECT_EQ(letters.t_majin, 4);
}

TEST_F(ConfigFile, AShortFileLeavesTheFieldsPastItsEndEmpty)
{
    // Sixteen bytes end just after the data bits of port 1, so com1_stop at position 17 is the
    // first field without a byte. Text fields turn out empty and numbers 0, and a short file still
    // counts as read.
    const Settings s = readFile(fullRecord.substr(0, 16));

    EXPECT_TRUE(s.read);
    EXPECT_EQ(s.com1_speed, "9600 ");
    EXPECT_EQ(s.com1_data, "8");
    EXPECT_EQ(s.com1_stop, "");
    EXPECT_EQ(s.com2_port, "");
    EXPECT_EQ(s.com2_speed, "");
    EXPECT_EQ(s.ch_tepo, "");
    EXPECT_EQ(s.company, 0);
    EXPECT_EQ(s.t_majin, 0);
    // The shared drive is the exception among the missing fields: it falls back to G: instead of
    // staying empty.
    EXPECT_EQ(s.sha_d, "G:");
    // Four empty parts joined by commas leave just the three commas.
    EXPECT_EQ(serialSettingsText(s, 2), ",,,");
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(ConfigFile, ALineEndClosesAShortRecord)
{
    // The record has nine characters, so the line end falls on position 10, where the speed
    // begins. The empty com1_speed shows that "\r\n" isn't taken for field content.
    const Settings s = readFile("A11D1xyz1\r\n");
    EXPECT_EQ(s.bpan, "1");
    EXPECT_EQ(s.com1_port, "1");
    EXPECT_EQ(s.com1_speed, "");
    EXPECT_EQ(s.com1_chk, "");
}

struct SharedDriveCase {
    const char* name;
    std::string record;
    const char* sha_d;
};

class SharedDrive : public ConfigFile, public ::testing::WithParamInterface<SharedDriveCase> {};

TEST_P(SharedDrive, IsTheLetterWithAColonOrGWhenBlank)
{
    EXPECT_EQ(readFile(GetParam().record).sha_d, GetParam().sha_d);
}

// The 36-byte record stops one short of position 37, so a missing byte is covered as well as a
// blank one. The lambda supplies the test names, which googletest requires to be unique and free
// of blanks.
INSTANTIATE_TEST_SUITE_P(Position37, SharedDrive,
                         ::testing::Values(SharedDriveCase{"Blank", withByte(fullRecord, 37, ' '), "G:"},
                                           SharedDriveCase{"LetterH", withByte(fullRecord, 37, 'H'), "H:"},
                                           SharedDriveCase{"LetterK", withByte(fullRecord, 37, 'K'), "K:"},
                                           SharedDriveCase{"FileEndsBefore", fullRecord.substr(0, 36), "G:"}),
                         [](const auto& info) { return std::string(info.param.name); });

// `port` selects which of the two groups of fields is used, while `portNumber` is the digit stored
// in that group; the two can differ.
struct SerialCase {
    const char* name;
    std::string record;
    int port;
    const char* settingsText;
    int portNumber;
};

class SerialSettings : public ConfigFile, public ::testing::WithParamInterface<SerialCase> {};

TEST_P(SerialSettings, KeepTheSpeedCharactersAsTheyStand)
{
    const Settings s = readFile(GetParam().record);
    EXPECT_EQ(serialSettingsText(s, GetParam().port), GetParam().settingsText);
    EXPECT_EQ(serialPortNumber(s, GetParam().port), GetParam().portNumber);
}

// With '4' at position 21, the second group keeps its text 19200,E,7,2 but names port 4. A blank
// digit gives port number 0 and leaves the settings text as it was, since the text doesn't contain
// the port.
INSTANTIATE_TEST_SUITE_P(
    Ports, SerialSettings,
    ::testing::Values(SerialCase{"Port1TrailingBlank", fullRecord, 1, "9600 ,N,8,1", 1},
                      SerialCase{"Port1LeadingBlank", withText(fullRecord, 10, " 4800"), 1, " 4800,N,8,1", 1},
                      SerialCase{"Port2FiveDigits", fullRecord, 2, "19200,E,7,2", 2},
                      SerialCase{"Port2OtherDigit", withByte(fullRecord, 21, '4'), 2, "19200,E,7,2", 4},
                      SerialCase{"BlankPortDigit", withByte(fullRecord, 9, ' '), 1, "9600 ,N,8,1", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A 0 in `plantOnPort1` or `plantOnPort2` means the port serves no plant, and a 0 in a frame port
// means the plant has none.
struct PlanCase {
    const char* name;
    char bpan;
    char config_com;
    bool twoPlants;
    bool port1Open, port2Open;
    int plantOnPort1, plantOnPort2;
    int framePortOfPlant1, framePortOfPlant2;
};

class WhichPortServesWhichPlant : public ConfigFile, public ::testing::WithParamInterface<PlanCase> {};

TEST_P(WhichPortServesWhichPlant, FollowsThePlantCountAndConfigCom)
{
    const PlanCase& c = GetParam();
    // Only positions 5 and 2 vary between the cases; the other settings stay those of
    // `fullRecord`.
    const PortPlan plan = PortPlan::from(readFile(withByte(withByte(fullRecord, 5, c.bpan), 2, c.config_com)));
    EXPECT_EQ(plan.twoPlants, c.twoPlants);
    EXPECT_EQ(plan.isOpen(1), c.port1Open);
    EXPECT_EQ(plan.isOpen(2), c.port2Open);
    EXPECT_EQ(plan.plantOn(1), c.plantOnPort1);
    EXPECT_EQ(plan.plantOn(2), c.plantOnPort2);
    EXPECT_EQ(plan.framePort(1), c.framePortOfPlant1);
    EXPECT_EQ(plan.framePort(2), c.framePortOfPlant2);
}

// With two plants config_com makes no difference: both ports open and plant n is on port n. With
// one plant it picks the port, so '2' puts plant 1 on port 2. With config_com '3' or plant count
// '3' no port opens, yet framePort(1) still gives 1, so a frame port alone doesn't tell that the
// port is open.
INSTANTIATE_TEST_SUITE_P(Settings, WhichPortServesWhichPlant,
                         ::testing::Values(PlanCase{"TwoPlantsConfigCom2", '2', '2', true, true, true, 1, 2, 1, 2},
                                           PlanCase{"TwoPlantsConfigCom1", '2', '1', true, true, true, 1, 2, 1, 2},
                                           PlanCase{"OnePlantPort1", '1', '1', false, true, false, 1, 0, 1, 0},
                                           PlanCase{"OnePlantPort2", '1', '2', false, false, true, 0, 1, 2, 0},
                                           PlanCase{"OnePlantOtherConfigCom", '1', '3', false, false, false, 0, 0, 1,
                                                    0},
                                           PlanCase{"UnknownPlantCount", '3', '1', false, false, false, 0, 0, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// config.chu that is missing, or a folder of that name: the box, and no settings.
class UnreadableConfig : public ConfigFile, public ::testing::WithParamInterface<bool> {};

TEST_P(UnreadableConfig, ShowsTheOpenFailureBoxAndLeavesTheSettingsEmpty)
{
    // For false nothing is created: the fixture's folder is new, so the file is missing. For true
    // a folder has the file's name, so the path exists but yields no record.
    if (GetParam())
        std::filesystem::create_directory(dir / configFileName);
    const Settings s = Com_Ini(dir.path(), messages, QStringLiteral("기초 자료 정리중"));

    // ASSERT stops the test here if no box was shown, before last() is asked for one.
    ASSERT_EQ(messages.shown().size(), 1u);
    const auto& box = messages.last();
    EXPECT_EQ(box.text.toUtf8().toStdString(), " 환경 화일 열기 실패 ");
    EXPECT_EQ(box.buttons, std::vector<Button>{Button::Ok});
    EXPECT_EQ(box.title, QStringLiteral("기초 자료 정리중"));

    EXPECT_FALSE(s.read);
    EXPECT_EQ(s.bpan, "");
    EXPECT_EQ(s.sha_d, "G:");
    // The empty plant count matches neither one plant nor two, so a plan made from unread settings
    // opens no port.
    const PortPlan plan = PortPlan::from(s);
    EXPECT_FALSE(plan.twoPlants);
    EXPECT_FALSE(plan.isOpen(1));
    EXPECT_FALSE(plan.isOpen(2));
}

INSTANTIATE_TEST_SUITE_P(Cases, UnreadableConfig, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "FolderInItsPlace" : "Missing"; });

} // namespace
