#pragma once

#include "GuardedApplication.h"

// The one application object of the test program, made on first use.
inline mixyard::GuardedApplication& testApplication()
{
    static int argc = 1;
    static char name[] = "app_tests";
    static char* argv[] = {name, nullptr};
    // The tests draw on no screen; run by hand they still need no display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static mixyard::GuardedApplication app(argc, argv);
    return app;
}
