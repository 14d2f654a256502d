# Cross build against a sysroot of the target's Debian packages. The build
# folder's own toolchain file sets TORVANEX_CROSS_TRIPLET, _MULTIARCH,
# _PROCESSOR, _SYSROOT, _FLAGS and _RUNNER, then includes this one.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${TORVANEX_CROSS_PROCESSOR})
set(CMAKE_CXX_COMPILER ${TORVANEX_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${TORVANEX_CROSS_MULTIARCH})

# The compiler keeps its own C library and C++ library; the sysroot adds the
# packages the build links (terminfo, GoogleTest, libvterm). Its headers come
# after the compiler's own, so that nothing in it can stand in for them.
set(lib_dirs ${TORVANEX_CROSS_SYSROOT}/lib/${TORVANEX_CROSS_MULTIARCH}
             ${TORVANEX_CROSS_SYSROOT}/usr/lib/${TORVANEX_CROSS_MULTIARCH})
string(JOIN ":" rpath_link ${lib_dirs})
set(CMAKE_CXX_FLAGS_INIT "${TORVANEX_CROSS_FLAGS} -idirafter ${TORVANEX_CROSS_SYSROOT}/usr/include")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,-rpath-link,${rpath_link}")

set(CMAKE_FIND_ROOT_PATH ${TORVANEX_CROSS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The host's pkg-config, reading only the sysroot's files.
set(ENV{PKG_CONFIG_LIBDIR}
    "${TORVANEX_CROSS_SYSROOT}/usr/lib/${TORVANEX_CROSS_MULTIARCH}/pkgconfig:${TORVANEX_CROSS_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${TORVANEX_CROSS_SYSROOT})
set(ENV{PKG_CONFIG_PATH} "")

# Test discovery and the tests run the programs through the build's runner:
# the sysroot's loader and libraries, under qemu-user where the CPU is foreign.
set(CMAKE_CROSSCOMPILING_EMULATOR ${TORVANEX_CROSS_RUNNER})
