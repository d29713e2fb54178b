# Cross build for 64-bit Windows with Debian's mingw-w64 (the POSIX-thread
# flavour, so that std::thread and std::mutex are there), for the Qt-free
# libraries and their tests, which are run under wine.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-shared.cmake)

# Everything linked in: wine then needs no mingw runtime DLLs on its path.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Test programs list their tests when ctest runs, under wine, not at build time.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
