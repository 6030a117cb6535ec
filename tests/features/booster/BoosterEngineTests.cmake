# The game booster's measurements and tools: frame capture and statistics, power plans, the GPU
# preference, the benchmark, profiles' import and export, the kill list and RAM boost, the game
# scan and executable icons.
pacefire_add_test(tst_framecapture SOURCES features/booster/tst_framecapture.cpp TIMEOUT 300)
pacefire_add_test(tst_powerplans SOURCES features/booster/tst_powerplans.cpp)
pacefire_add_test(tst_gpupreferences SOURCES features/booster/tst_gpupreferences.cpp)
pacefire_add_test(tst_benchmarkrun SOURCES features/booster/tst_benchmarkrun.cpp)
pacefire_add_test(tst_gameprofiletransfer SOURCES features/booster/tst_gameprofiletransfer.cpp)
pacefire_add_test(tst_killlistramboost SOURCES features/booster/tst_killlistramboost.cpp)
pacefire_add_test(tst_gamescan SOURCES features/booster/tst_gamescan.cpp)
pacefire_add_test(tst_executableicons SOURCES features/booster/tst_executableicons.cpp)
