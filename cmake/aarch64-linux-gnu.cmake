# Cross-compiling for 64-bit ARM Linux with Debian's toolchain
# (g++-aarch64-linux-gnu) against Debian's arm64 libraries, installed through
# multiarch (libraries in /usr/lib/aarch64-linux-gnu, headers under /usr/include).
#   cmake -G Ninja -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
# scripts/build-arm64.sh installs what this needs and builds everything.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER   aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Multiarch: the arm64 libraries sit beside the build machine's own under /usr,
# in their architecture's folder, which CMake searches through
# CMAKE_LIBRARY_ARCHITECTURE. Programs are the build machine's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# pkg-config reads the arm64 .pc files only (not the build machine's, which
# would hand out x86_64 library paths).
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Programs built here run on this machine through qemu-user with the
# multiarch libraries (the tests, the build-time writers of the descriptions).
find_program(QV_QEMU_AARCH64 qemu-aarch64)
if(QV_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QV_QEMU_AARCH64})
endif()

# GCC for aarch64 contracts a*b+c into fused multiply-adds by default; the top
# CMakeLists.txt turns that off for every target, JUCE included. The same flag
# here covers what CMake compiles on its own (its checks) too. Rounding and
# denormals: the engine keeps denormals away with a bias of its own and
# changes no floating-point mode, so both architectures run with the default
# (round to nearest, denormals kept: FPCR.FZ clear here, MXCSR FTZ/DAZ clear there).
set(CMAKE_C_FLAGS_INIT   "-ffp-contract=off")
set(CMAKE_CXX_FLAGS_INIT "-ffp-contract=off")
