// The searches of the pick-and-maintain forms: the opening position, the search boxes and Esc.

#include "MasterTestSupport.h"
#include "day/MasterSearch.h"
#include "master/MasterSession.h"

using namespace mixyard;
using namespace mastertest;

namespace {

// Small customer and truck tables are filled out of order, then searched by contained text, by
// beginning, by ending and through a form session. A search returns a record number, with 0 for no
// match, and the helpers turn that number into a code so that cases compare readable values. The
// searches share the work area's current order and record pointer, so the tests set the order
// first and often check what it is afterwards. The Esc tests also go through the shared state,
// whose look_code and isediting must be set anew for each case.
class MasterSearch : public MasterTables {
protected:
    MasterSearch() : MasterTables(false)
    {
        // Added out of order: the searches go by the index, not by the record number.
        customer("200000", "대우건설");
        // Record 2 contains both 2 and 12 but sorts last by code, so a scan by record number would
        // stop here instead of at 100123, which is record 4.
        customer("300012", "한빛종합건설");
        customer("102000", "대한산업");
        customer("100123", "서해개발");
        customer("100001", "대림건설");
        for (const char* cno : {"3012", "1012", "2120", "0012"})
            add(tables::area::IM_CAR, {{"CNO", cno}, {"NAME", std::string("기사") + cno}});
    }

    std::uint32_t customer(const std::string& code, const std::string& name)
    {
        return add(tables::area::IM_GER, {{"GCODE", code}, {"GERAE", name}});
    }

    // Record 0 means that nothing was found; it becomes an empty string here, so no field is read
    // for it.
    std::string code(std::uint32_t recno) { return recno == 0 ? "" : field(tables::area::IM_GER, recno, "GCODE"); }
    std::string truck(std::uint32_t recno) { return recno == 0 ? "" : field(tables::area::IM_CAR, recno, "CNO"); }
};

// Blanks around the text are dropped, so " 20 " finds 102000, the first code with 20 inside it.
// Text that is empty or all blanks finds nothing, unlike in the other searches, where it matches
// the first row.
TEST_F(MasterSearch, OpeningFindsTheFirstCodeInCodeOrderThatContainsLookCode)
{
    tables::WorkArea& ger = area(tables::area::IM_GER);
    struct Case {
        QString lookCode;
        std::string found;
    };
    for (const Case& c : {Case{"2", "100123"}, Case{" 20 ", "102000"}, Case{"0001", "100001"}, Case{"12", "100123"},
                          Case{"777", ""}, Case{"", ""}, Case{"   ", ""}}) {
        SCOPED_TRACE(c.lookCode.toStdString());
        // Starting from the name order shows that the search itself switches to T_CODE.
        ger.setOrder("T_SAHO");
        const std::uint32_t found = mastersearch::codeContaining(ger, "GCODE", "T_CODE", c.lookCode);
        EXPECT_EQ(code(found), c.found);
        // This holds for a miss too: the record pointer is then 0, not the row it was on before.
        EXPECT_EQ(ger.recno(), found);
        EXPECT_EQ(ger.order(), "T_CODE");
    }
}

// Only the start of the key counts. By name, 대 matches 대림건설, 대우건설 and 대한산업, and the first in order
// wins; 대한 leaves only the last.
TEST_F(MasterSearch, SearchBoxesFindTheFirstKeyThatBeginsWithTheText)
{
    tables::WorkArea& ger = area(tables::area::IM_GER);
    struct Case {
        const char* tag;
        QString text;
        std::string found;
    };
    for (const Case& c : {Case{"T_CODE", "10", "100001"}, Case{"T_CODE", " 102 ", "102000"}, Case{"T_CODE", "", "100001"},
                          Case{"T_CODE", "9", ""}, Case{"T_SAHO", "대", "대림건설"}, Case{"T_SAHO", "대한", "대한산업"},
                          Case{"T_SAHO", "", "대림건설"}, Case{"T_SAHO", "현", ""}}) {
        SCOPED_TRACE(std::string(c.tag) + " " + c.text.toStdString());
        const std::uint32_t found = mastersearch::keyBeginning(ger, c.tag, c.text);
        // The tag is a char pointer, so one side is made a std::string to compare the text and not
        // the addresses.
        const std::string got = found == 0 ? "" : field(tables::area::IM_GER, found, c.tag == std::string("T_CODE") ? "GCODE" : "GERAE");
        EXPECT_EQ(got, c.found);
        EXPECT_EQ(ger.order(), c.tag);
    }
}

// The text 12 ends 0012, 1012 and 3012, and the lowest number wins although it was added last.
// 2120 contains 12 but does not end with it.
TEST_F(MasterSearch, TheTruckNumberSearchFindsTheFirstNumberThatEndsWithTheText)
{
    tables::WorkArea& car = area(tables::area::IM_CAR);
    struct Case {
        QString text;
        std::string found;
    };
    for (const Case& c : {Case{"12", "0012"}, Case{"012", "0012"}, Case{"20", "2120"}, Case{"3012", "3012"},
                          Case{"99", ""}, Case{"", "0012"}}) {
        SCOPED_TRACE(c.text.toStdString());
        car.setOrder("T_NAME");
        EXPECT_EQ(truck(mastersearch::codeEnding(car, "CNO", "T_CODE", c.text)), c.found);
        EXPECT_EQ(car.order(), "T_CODE");
    }
}

// An unfilled mask keeps its dashes, so the text after the first blank must go: "25-   -  "
// searches for 25-, which 25-210-12 meets first in name order. A wholly blank mask becomes empty
// and finds the first name, 19-240-15.
TEST_F(MasterSearch, TheMixNameSearchIsCutAtTheFirstBlank)
{
    EXPECT_EQ(mastersearch::beforeFirstBlank("25-240-  "), "25-240-");
    EXPECT_EQ(mastersearch::beforeFirstBlank("25-   -  "), "25-");
    EXPECT_EQ(mastersearch::beforeFirstBlank("  -   -  "), "");
    EXPECT_EQ(mastersearch::beforeFirstBlank("25-240-15"), "25-240-15");

    for (const auto& [code, type] : std::vector<std::pair<std::string, std::string>>{
             {"1-240", "25-240-15"}, {"1-210", "25-210-12"}, {"2-240", "19-240-15"}, {"1-241", "25-240-18"}})
        add(tables::area::IM_BAEHAP, {{"BCODE", code}, {"TYPE", type}});
    MasterSession session(MasterKind::MixDesigns, state, ws, messages);
    const SearchBoxTraits& box = traitsOf(MasterKind::MixDesigns).searchBoxes.at(1);
    struct Case {
        QString shown; // the box as its mask shows it
        std::string found;
    };
    for (const Case& c : {Case{"25-   -  ", "1-210"}, Case{"25-240-  ", "1-240"}, Case{"25-240-18", "1-241"},
                          Case{"19-   -  ", "2-240"}, Case{"30-   -  ", ""}, Case{"  -   -  ", "2-240"}}) {
        SCOPED_TRACE(c.shown.toStdString());
        const std::uint32_t found = session.search(box, c.shown);
        EXPECT_EQ(found == 0 ? "" : field(tables::area::IM_BAEHAP, found, "BCODE"), c.found);
    }
}

// Esc closes the form when a row's code begins with look_code, trailing blanks included, and
// leaves the record pointer alone otherwise.
TEST_F(MasterSearch, EscClosesOnlyWhenARowBeginsWithLookCode)
{
    tables::WorkArea& ger = area(tables::area::IM_GER);
    struct Case {
        QString lookCode;
        bool closes;
    };
    for (const Case& c : {Case{"", true}, Case{"1001", true}, Case{"1001 ", false}, Case{"3000", true},
                          Case{"0012", false}, Case{"9", false}}) {
        SCOPED_TRACE(c.lookCode.toStdString());
        for (const bool editing : {false, true}) {
            state.look_code = c.lookCode;
            state.isediting = editing;
            MasterSession customers(MasterKind::Customers, state, ws, messages);
            ger.setOrder("T_CODE");
            // The third row is used so that a search which moved the pointer to its match would
            // show: 1001 matches 100123, yet the pointer must still be here after Esc, whether or
            // not the form closes.
            const std::uint32_t at = ger.visibleRecords().at(2);
            ger.goTo(at);
            EXPECT_EQ(customers.escape(), c.closes);
            EXPECT_EQ(ger.recno(), at);
            EXPECT_FALSE(state.isediting); // the customer form leaves maintain mode on Esc

            // The customer form has just cleared the flag, so it is set again before the site form
            // is tried.
            state.isediting = editing;
            // The flag must survive Esc both when look_code matches this site, as 1001 does, and
            // when it does not, as with 9.
            add(tables::area::IM_HYUN, {{"HCODE", "1001"}});
            MasterSession sites(MasterKind::Sites, state, ws, messages);
            sites.escape();
            EXPECT_EQ(state.isediting, editing); // the others do not
        }
    }
}

// Esc searches in the current order: after a name search the first row of that order counts.
TEST_F(MasterSearch, EscSearchesInTheCurrentOrder)
{
    state.look_code = QString(); // matches the first row of whichever order
    tables::WorkArea& car = area(tables::area::IM_CAR);
    car.setOrder("T_NAME");
    // An empty text matches any row, so the answer is simply the top of the name order, 기사0012,
    // and not the first record, 3012.
    EXPECT_EQ(truck(mastersearch::codeBeginningFromTop(car, "CNO", "")), "0012");
    car.setOrder("T_CODE");
    EXPECT_EQ(truck(mastersearch::codeBeginningFromTop(car, "CNO", "1")), "1012");
    EXPECT_EQ(truck(mastersearch::codeBeginningFromTop(car, "CNO", "30")), "3012");
}

} // namespace
