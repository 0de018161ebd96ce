#pragma once

#include "TruckView.h"

#include <memory>

#include <cstdint>

namespace mixyard {

// car_disp, "현장별 차량 현황": every ticket of one order of the day, whatever its mark, by time.
// Above the list the order's fields, read-only. While it is open the marker file CARDISP.$$$
// lies in the working folder.
class SiteTrucksView : public TruckView {
    Q_OBJECT
public:
    // Opens the view of the order in record `order` of the day's schedule; nothing while another
    // truck view is open.
    static std::unique_ptr<SiteTrucksView> open(QWidget* caller, TruckViewContext context, std::uint32_t order);

private:
    SiteTrucksView(QWidget* caller, TruckViewContext context);
    void showOrder(std::uint32_t order);
    void afterClose() override;
};

} // namespace mixyard
