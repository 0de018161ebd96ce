#pragma once

#include "program/GuardedApplication.h"

#include <QInputDevice>
#include <QPointingDevice>
#include <QIcon>

#include <cstdlib>

namespace testing_detail {
inline mixyard::GuardedApplication* application = nullptr;
inline void destroyApplication()
{
    delete application;
    application = nullptr;
}
} // namespace testing_detail

// The one application object of the test program, made on first use and destroyed at exit.
inline mixyard::GuardedApplication& testApplication()
{
    static int argc = 1;
    static char name[] = "app_tests";
    static char* argv[] = {name, nullptr};
    if (!testing_detail::application) {
        // The tests draw on no screen; run by hand they still need no display.
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        testing_detail::application = new mixyard::GuardedApplication(argc, argv);
        // Qt keeps the input devices of key and mouse events in a list of its own, made with the
        // first device and gone at exit. Made now, before the exit handler below is registered,
        // the list outlives the application object, whose destruction still needs it.
        QPointingDevice::primaryPointingDevice();
        QInputDevice::primaryKeyboard();
        // The same holds for the icon theme that the print preview's tool bar loads.
        QIcon::fromTheme(QStringLiteral("zoom-in"));
        std::atexit(testing_detail::destroyApplication);
    }
    return *testing_detail::application;
}
