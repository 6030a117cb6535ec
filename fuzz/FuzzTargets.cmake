# Every fuzz target: each fuzz/fuzz_<name>.cpp but the seed writer is the target fuzz_<name>, which
# starts from the seeds fuzz_seeds writes into corpus/<name>. The fuzz build (-DPACEFIRE_FUZZ=ON)
# makes each a libFuzzer program that fuzz/run.sh runs; the normal build makes each a test that
# replays its seeds and the findings kept in fuzz/findings/<name>/ (tests/CMakeLists.txt). A new
# target is its file and its seeds, and nothing can leave it out of either build.
file(GLOB pacefire_fuzz_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/fuzz_*.cpp)
set(PACEFIRE_FUZZ_TARGETS)
foreach(source IN LISTS pacefire_fuzz_sources)
    get_filename_component(target ${source} NAME_WE)
    if(NOT target STREQUAL "fuzz_seeds")
        list(APPEND PACEFIRE_FUZZ_TARGETS ${target})
    endif()
endforeach()
