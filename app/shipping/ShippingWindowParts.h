#pragma once

// What the shipping window's parts (frame, controls, keys, refresh, hand-offs) share.

#include "grid/EditorLimit.h"

#include <QColor>
#include <QString>

namespace mixyard {

struct SettingField;

namespace shipping_window {

inline QString u(const char* text) { return QString::fromUtf8(text); }

// The truck list's normal height; "확대" adds 400 pixels.
inline constexpr int truckListHeight = 200;
inline constexpr int truckListGrowth = 400;

// Truck list colours: the current row amber, the others blue; of the two header columns, the
// one clicked last yellow and bold, the other white.
inline const QColor truckCurrentRow{240, 208, 48};
inline const QColor truckOtherRow{40, 148, 255};
inline const QColor truckMarkedColumn{255, 255, 0};
inline const QColor truckUnmarkedColumn{255, 255, 255};
inline const QColor truckMarkedHeader{255, 0, 0};
inline const QColor truckUnmarkedHeader{0, 0, 0};

// What a basic-settings box can take: its HOCHING field, a number in the box's format.
EditorLimit settingLimit(const SettingField& f);

} // namespace shipping_window
} // namespace mixyard
