// click_chk: the status line for the selected plant's current queue row.

#include "program/ProgramState.h"
#include "ShippingDay.h"
#include "day/QueueStatus.h"

#include <gtest/gtest.h>

namespace {

using namespace mixyard;

// Checks the status result of click_chk() against a table of cases. A case writes one CODE into a
// queue row of the chosen plant, then sets the selection flags, the row position and both batch
// counts in ProgramState. The returned plant, row, optional text and focus flag are compared with
// the case. A last test closes the queue table first and expects the answer for an empty row.
struct StatusCase {
    const char* what;
    int plant;           // selected plant
    int ipPos;           // its current row (ip_pos / ip_pos2)
    int batches;         // its batch count
    int otherBatches;    // the other plant's batch count
    double code;         // CODE of that row
    const char* status;  // nullptr: the status line stays
    bool focus;
};

class QueueStatusTest : public ::testing::TestWithParam<StatusCase> {
protected:
    ShippingDay day;
    ProgramState state;
};

TEST_P(QueueStatusTest, TellsTheRowState)
{
    const StatusCase c = GetParam();
    const int area = c.plant == 1 ? tables::area::CH_IP1 : tables::area::CH_IP2;
    // Positions outside 1 to 5 fall back to row 1, so 0 and 9 both put the CODE in row 1 and
    // expect row 1 back.
    const int row = c.ipPos >= 1 && c.ipPos <= 5 ? c.ipPos : 1;
    day.set(area, static_cast<std::uint32_t>(row), {{"CODE", c.code}});
    state.bp1_sele = c.plant == 1 ? 1 : 0;
    state.bp2_sele = c.plant == 2 ? 1 : 0;
    (c.plant == 1 ? state.ip_pos : state.ip_pos2) = c.ipPos;
    (c.plant == 1 ? state.batch_count1 : state.batch_count2) = c.batches;
    (c.plant == 1 ? state.batch_count2 : state.batch_count1) = c.otherBatches;

    const QueueRowState s = click_chk(day.workspace, state);
    EXPECT_EQ(s.plant, c.plant);
    EXPECT_EQ(s.row, row);
    // A null status demands an empty optional, which differs from an empty text.
    if (c.status) {
        ASSERT_TRUE(s.status.has_value());
        EXPECT_EQ(*s.status, QString::fromUtf8(c.status));
    } else {
        EXPECT_FALSE(s.status.has_value()) << s.status->toStdString();
    }
    EXPECT_EQ(s.focusNumberColumn, c.focus);
}

// Batches count only on row 1 of their own plant: there they win even over CODE 0, while row 2
// with 2 batches and CODE 0 reads as empty.
INSTANTIATE_TEST_SUITE_P(
    Rows, QueueStatusTest,
    ::testing::Values(
        StatusCase{"batching", 1, 1, 2, 0, 5, "1 호기 2벳치 생산중!!!", true},
        StatusCase{"batching plant 2", 2, 1, 3, 0, 5, "2 호기 3벳치 생산중!!!", true},
        StatusCase{"batching before empty", 1, 1, 1, 0, 0, "1 호기 1벳치 생산중!!!", true},
        StatusCase{"ten batches", 1, 1, 12, 0, 5, "1 호기 12벳치 생산중!!!", true},
        StatusCase{"batches only on row 1", 1, 2, 2, 0, 0, "1 호기 자료없음!!", true},
        StatusCase{"empty", 2, 1, 0, 0, 0, "2 호기 자료없음!!", true},
        StatusCase{"editing", 2, 3, 0, 0, 7, "2 호기 자료수정..", false},
        StatusCase{"editing row 2 while batching", 1, 2, 4, 0, 7, "1 호기 자료수정..", false},
        StatusCase{"row 1 waiting", 1, 1, 0, 0, 7, nullptr, false},
        StatusCase{"the other plant batching", 2, 1, 0, 4, 3, nullptr, false},
        StatusCase{"no row yet", 1, 0, 0, 0, 0, "1 호기 자료없음!!", true},
        StatusCase{"beyond the queue", 1, 9, 0, 0, 7, nullptr, false}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so "row 1 waiting" becomes
        // "row_1_waiting".
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(QueueStatusWithoutTable, AQueueThatIsNotOpenReadsAsEmpty)
{
    ShippingDay day;
    day.workspace.close(tables::area::CH_IP2);
    ProgramState state;
    state.bp1_sele = 0;
    state.bp2_sele = 1;
    state.ip_pos2 = 2;
    const QueueRowState s = click_chk(day.workspace, state);
    // Position 2 is within the queue, yet row 1 is reported because the table is closed.
    EXPECT_EQ(s.row, 1);
    EXPECT_EQ(s.status, QStringLiteral("2 호기 자료없음!!"));
}

} // namespace
