// New customer and site codes given on Enter in the code cell, and the "이미존재" check when a
// whole code is there twice.

#include "MasterTestSupport.h"
#include "master/CodeAllocation.h"
#include "master/MasterSession.h"
#include "master/MasterTexts.h"

using namespace mixyard;
using namespace mastertest;

namespace {

class MasterCodeAllocation : public MasterTables {
protected:
    MasterCodeAllocation() : MasterTables(false) {}

    // The master table of `kind` with rows carrying `codes`, then the blank row being typed.
    std::uint32_t withCodes(MasterKind kind, const std::vector<std::string>& codes)
    {
        // Column names and the table's area come from the form traits, so the same helper serves
        // customers and sites although their fields differ.
        const MasterFormTraits& t = traitsOf(kind);
        for (const std::string& code : codes)
            add(t.table->area, {{t.codeField.toStdString(), code}, {t.nameField.toStdString(), "이름 " + code}});
        // Added last and without any fields, so its code is blank. The returned record number is
        // the row that assign() is expected to fill.
        return add(t.table->area, {});
    }

    std::string code(MasterKind kind, std::uint32_t recno)
    {
        // Reads the field at its stored width with blanks kept. That lets a test tell " 50000"
        // from "50000" and see an untouched field as a run of blanks.
        const MasterFormTraits& t = traitsOf(kind);
        return std::string(area(t.table->area).table().read(recno).view().raw(
            area(t.table->area).schema().require(t.codeField.toStdString())));
    }
};

struct AllocationCase {
    const char* name;
    MasterKind kind;
    std::vector<std::string> existing;
    QString typed;
    std::string stored; // the code field as stored, its full width
};

// GoogleTest finds this overload by the argument's type and prints the case name in failures
// instead of the raw bytes of the struct.
void PrintTo(const AllocationCase& c, std::ostream* os) { *os << c.name; }

// What is typed is filled up with zeros to the code width, and the search goes up from there to
// the first free number. "12" becomes 120000; with 120000 to 120002 taken, the result is 120003,
// although 120004 exists. Customer codes are right-aligned numbers, so "05" becomes 050000 and is
// stored as " 50000". Site codes keep their zeros, so "05" starts at 0500. An empty cell starts at
// 100000 for customers and 0001 for sites.
const AllocationCase allocationCases[] = {
    {"RunEndsBeforeAGap", MasterKind::Customers, {"120000", "120001", "120002", "120004"}, "12", "120003"},
    {"PrefixNotThere", MasterKind::Customers, {"120000", "120001", "120002", "120004"}, "13", "130000"},
    {"EmptyCellStartsAtOneHundredThousand", MasterKind::Customers, {"120000"}, "", "100000"},
    {"EmptyCellWalksTheRunFromOneHundredThousand", MasterKind::Customers, {"100000", "100001", "100003"}, "",
     "100002"},
    {"FivePrefixDigitsAndAZero", MasterKind::Customers, {}, "12345", "123450"},
    {"LeadingZeroGivesALeadingBlank", MasterKind::Customers, {"120000"}, "05", " 50000"},
    {"LeadingBlankCodesWalkAsNumbers", MasterKind::Customers, {" 50000", " 50001"}, "05", " 50002"},
    {"BlanksInTheCellDoNotCount", MasterKind::Customers, {"120000"}, " 1 2", "120001"},
    {"SiteRun", MasterKind::Sites, {"1200", "1201"}, "12", "1202"},
    {"EmptySiteCellStartsAtOne", MasterKind::Sites, {"1200"}, "", "0001"},
    {"EmptySiteCellWalksFromOne", MasterKind::Sites, {"0001", "0002", "0004"}, "", "0003"},
    {"SiteCodesAreZeroPadded", MasterKind::Sites, {"0500"}, "05", "0501"},
};

// The base class is already a GoogleTest fixture, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class AllocationCases : public MasterCodeAllocation, public ::testing::WithParamInterface<AllocationCase> {};

TEST_P(AllocationCases, EnterWritesTheNextFreeCodeIntoTheRowBeingTyped)
{
    const AllocationCase& c = GetParam();
    const std::uint32_t typing = withCodes(c.kind, c.existing);
    tables::WorkArea& a = area(traitsOf(c.kind).table->area);
    // Starts in name order on purpose, so that the code order found at the end must have been set
    // by assign().
    a.setOrder(traitsOf(c.kind).nameTag.toStdString());

    CodeAllocation codes(a, traitsOf(c.kind));
    QString assigned;
    EXPECT_EQ(codes.assign(typing, c.typed, messages, &assigned), CodeAllocation::Outcome::Assigned);
    EXPECT_EQ(code(c.kind, typing), c.stored);
    EXPECT_EQ(assigned.toStdString(), c.stored);
    EXPECT_EQ(a.order(), traitsOf(c.kind).codeTag.toStdString()); // code order stays active
    EXPECT_TRUE(messages.shown().empty());
}

// The case name becomes part of the test name, so it must be unique and hold just letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Master, AllocationCases, ::testing::ValuesIn(allocationCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MasterCodeAllocation, AWholeCodeStaysAsTyped)
{
    const std::uint32_t typing = withCodes(MasterKind::Customers, {"120000"});
    CodeAllocation codes(area(tables::area::IM_GER), traitsOf(MasterKind::Customers));
    // Surrounding blanks are not counted, so this is a whole six-digit code and needs no
    // allocation. Seven digits do not make a whole code either, and allocation applies to them.
    EXPECT_FALSE(codes.applies(" 123456 "));
    EXPECT_TRUE(codes.applies("1234567"));
    EXPECT_EQ(codes.assign(typing, "123456", messages), CodeAllocation::Outcome::Typed);
    // With the outcome Typed the record is left alone: the field still holds its six blanks, and
    // storing the typed code is not done by assign().
    EXPECT_EQ(code(MasterKind::Customers, typing), "      ");
    // Seven digits are not a code: the first five count.
    EXPECT_EQ(codes.prefix("1234567").toStdString(), "123450");
}

// The run reaches the largest code of the width: no code is stored, the operator is told.
TEST_F(MasterCodeAllocation, TheLargestCodeEndsTheRunWithAMessageAndNoWrite)
{
    struct Limit {
        MasterKind kind;
        std::string first;
        int count;
        QString typed;
    };
    // Both cases fill the last ten codes of their width. "99999" becomes 999990, and 999990 to
    // 999999 are taken; "999" becomes 9990, and 9990 to 9999 are taken.
    for (const Limit& l : {Limit{MasterKind::Customers, "999990", 10, "99999"}, Limit{MasterKind::Sites, "9990", 10, "999"}}) {
        SCOPED_TRACE(traitsOf(l.kind).formName.toStdString());
        std::vector<std::string> existing;
        for (int i = 0; i < l.count; ++i)
            existing.push_back(std::to_string(std::stoi(l.first) + i));
        const std::uint32_t typing = withCodes(l.kind, existing);
        // The message list is shared by both rounds of the loop, so the check counts from here
        // instead of from zero.
        const std::size_t before = messages.shown().size();

        CodeAllocation codes(area(traitsOf(l.kind).table->area), traitsOf(l.kind));
        // nextCode() reports the exhausted run as an empty optional and shows no message; the
        // single new message counted below comes from the two calls together.
        EXPECT_EQ(codes.nextCode(l.typed), std::nullopt);
        EXPECT_EQ(codes.assign(typing, l.typed, messages), CodeAllocation::Outcome::NoCodeLeft);
        EXPECT_EQ(code(l.kind, typing), std::string(static_cast<std::size_t>(traitsOf(l.kind).codeWidth), ' '));
        ASSERT_EQ(messages.shown().size(), before + 1);
        EXPECT_EQ(messages.last().text, QString::fromUtf8(mastertexts::noCodeLeft));
        EXPECT_EQ(messages.last().buttons, std::vector<Button>{Button::Ok});
    }
}

struct TakenCase {
    const char* name;
    MasterKind kind;
    std::string existing;
    std::string typed;
    bool editing;
    // Expected both as the return value of leaveCodeCell() and as the state of the typed row's
    // code field afterwards.
    bool blanked;
};

void PrintTo(const TakenCase& c, std::ostream* os) { *os << c.name; }

// The check needs a customer or site code of full width, edit mode and another row with the same
// code. " 50000" counts as full width because its leading blank is part of the code, while "12"
// does not. A repeated truck code is left in place.
const TakenCase takenCases[] = {
    {"WholeCustomerCodeTwice", MasterKind::Customers, "100001", "100001", true, true},
    {"RightAlignedCustomerCodeTwice", MasterKind::Customers, " 50000", " 50000", true, true},
    {"ShortCodeIsNotChecked", MasterKind::Customers, "12", "12", true, false},
    {"DifferentCode", MasterKind::Customers, "100001", "100002", true, false},
    {"PickModeDoesNotCheck", MasterKind::Customers, "100001", "100001", false, false},
    {"WholeSiteCodeTwice", MasterKind::Sites, "0001", "0001", true, true},
    {"TrucksAreNotChecked", MasterKind::Trucks, "1021", "1021", true, false},
};

class TakenCases : public MasterCodeAllocation, public ::testing::WithParamInterface<TakenCase> {};

TEST_P(TakenCases, LeavingTheCodeCell)
{
    const TakenCase& c = GetParam();
    const MasterFormTraits& t = traitsOf(c.kind);
    // The older row with the code; it must come through unchanged in each case, as the row being
    // typed is the one that gets blanked.
    const std::uint32_t first = add(t.table->area, {{t.codeField.toStdString(), c.existing}, {t.nameField.toStdString(), "있던 것"}});
    const std::uint32_t typed = add(t.table->area, {{t.codeField.toStdString(), c.typed}, {t.nameField.toStdString(), "새 것"}});
    state.isediting = c.editing;

    MasterSession session(c.kind, state, ws, messages);
    EXPECT_EQ(session.leaveCodeCell(typed), c.blanked);
    EXPECT_EQ(field(t.table->area, typed, t.codeField.toStdString()).empty(), c.blanked);
    EXPECT_EQ(field(t.table->area, typed, t.nameField.toStdString()), "새 것");
    // The expected code loses its trailing blanks before the comparison, while a leading blank
    // stays, so " 50000" is compared in full.
    EXPECT_EQ(field(t.table->area, first, t.codeField.toStdString()), std::string(c.existing).erase(c.existing.find_last_not_of(' ') + 1));
    if (c.blanked) {
        // Fatal on a mismatch, because last() is read next and needs a message to be there.
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.last().text, "이미존재");
    } else {
        EXPECT_TRUE(messages.shown().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Master, TakenCases, ::testing::ValuesIn(takenCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
