# The Windows tools: the script's contract, the runner on the simulated machine, the backups and
# their undo, the displays and the refresh-rate trial, the service's other parts, and the trial
# end to end in the real window.
pacefire_add_test(tst_toolscript SOURCES features/windowstools/tst_toolscript.cpp)
set(windowstools_support features/windowstools/WindowsToolsTestSupport.h features/windowstools/WindowsToolsTestSupport.cpp)
pacefire_add_test(tst_windowstoolsrunner SOURCES features/windowstools/tst_windowstoolsrunner.cpp ${windowstools_support})
pacefire_add_test(tst_toolbackups SOURCES features/windowstools/tst_toolbackups.cpp ${windowstools_support} TIMEOUT 300)
pacefire_add_test(tst_displaytrial SOURCES features/windowstools/tst_displaytrial.cpp TIMEOUT 180)
# Starts a refresh-rate trial in a process of its own, which the test kills.
pacefire_add_test_helper(display_trial_helper HELPER_OF tst_displaytrial
    SOURCES features/windowstools/display_trial_helper.cpp LIBS pacefire_core)
pacefire_add_test(tst_windowstoolsservice SOURCES features/windowstools/tst_windowstoolsservice.cpp ${windowstools_support})
pacefire_add_test(tst_refresh_window SOURCES app/tst_refresh_window.cpp)
pacefire_add_test(tst_fakewindowstools SOURCES features/windowstools/tst_fakewindowstools.cpp
    qml/FakeService.h qml/FakeService.cpp qml/FakeWindowsTools.h qml/FakeWindowsTools.cpp)
