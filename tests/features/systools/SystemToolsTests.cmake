# The system tools: system information and its inventory script, disk health, startup items and
# their toggle, the repair and its actions, network diagnostics, game readiness and the support
# bundle, each against a simulated machine whose stand-in answers the scripts.
pacefire_add_test(tst_systeminfo SOURCES features/systools/tst_systeminfo.cpp)
pacefire_add_test(tst_diskhealth SOURCES features/systools/tst_diskhealth.cpp)
pacefire_add_test(tst_startupitems SOURCES features/systools/tst_startupitems.cpp)
pacefire_add_test(tst_repair SOURCES features/systools/tst_repair.cpp TIMEOUT 180)
pacefire_add_test(tst_netdiag SOURCES features/systools/tst_netdiag.cpp)
pacefire_add_test(tst_gamereadiness SOURCES features/systools/tst_gamereadiness.cpp)
pacefire_add_test(tst_supportbundle SOURCES features/systools/tst_supportbundle.cpp)
# The system tools behind the facade: their members, busy states and signals, on the same machine.
pacefire_add_test(tst_systemtoolscontroller SOURCES features/systools/tst_systemtoolscontroller.cpp TIMEOUT 300)
# The same tools from the user's side, through the real window.
pacefire_add_test(tst_systools_window SOURCES app/tst_systools_window.cpp TIMEOUT 300)
