# Cross toolchain for another Linux CPU, named by its GNU triple in VANTOREL_CROSS
# (aarch64-linux-gnu, arm-linux-gnueabihf, i686-linux-gnu, s390x-linux-gnu):
# Debian's g++-<triple> builds, and the tests run under qemu-user with the cross
# libraries as their root; i686 programs run as they are on an x86-64 host,
# through the target's own loader.
set(VANTOREL_CROSS "" CACHE STRING "GNU triple of the target CPU")
if(NOT VANTOREL_CROSS)
  message(FATAL_ERROR "Set VANTOREL_CROSS to the target's GNU triple, for example aarch64-linux-gnu")
endif()
# try_compile runs this file again in a project of its own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VANTOREL_CROSS)

string(REGEX REPLACE "-.*" "" processor ${VANTOREL_CROSS})
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${processor})
set(CMAKE_C_COMPILER ${VANTOREL_CROSS}-gcc)
set(CMAKE_CXX_COMPILER ${VANTOREL_CROSS}-g++)
set(sysroot /usr/${VANTOREL_CROSS})
set(CMAKE_FIND_ROOT_PATH ${sysroot})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

cmake_host_system_information(RESULT host_processor QUERY OS_PLATFORM)
if(processor STREQUAL "i686" AND host_processor STREQUAL "x86_64")
  set(CMAKE_CROSSCOMPILING_EMULATOR ${sysroot}/lib/ld-linux.so.2 --library-path ${sysroot}/lib)
else()
  set(qemu_names aarch64=aarch64 arm=arm i686=i386 s390x=s390x)
  list(FILTER qemu_names INCLUDE REGEX "^${processor}=")
  string(REGEX REPLACE ".*=" "" qemu ${qemu_names})
  set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${qemu} -L ${sysroot})
endif()
