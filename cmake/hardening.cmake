# Hardening of the programs, applied by the build itself (not only by a
# package's build flags).
# Linux: what Debian's dpkg-buildflags gives: fortified calls, the strong stack
# protector, stack clash protection, control-flow protection, PIE, and full
# RELRO with immediate binding.
# Windows (MinGW-w64): fortified calls and the strong stack protector, whose
# library the static link takes in; ASLR with high-entropy addresses, and NX.
option(FANJIAN_HARDENING "Build with the hardening flags" ON)
if(NOT FANJIAN_HARDENING OR MSVC)
  return()
endif()

# Fortified calls need the optimizer; the sanitizers and the fuzzers take
# those calls over themselves.
if(NOT FANJIAN_SANITIZE AND NOT FANJIAN_FUZZ)
  add_compile_options("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()
add_compile_options(-fstack-protector-strong)

if(WIN32)
  add_link_options(-fstack-protector-strong -Wl,--dynamicbase -Wl,--nxcompat -Wl,--high-entropy-va)
else()
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-clash-protection)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i.86)$")
    add_compile_options(-fcf-protection)
  endif()
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
