# Debian's hardening, for every target: PIE, stack protector, stack clash protection, control
# flow protection, _FORTIFY_SOURCE, and relocations read-only and bound at start-up.
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
check_pie_supported(LANGUAGES CXX)

add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
# Each is for some processors only (-fcf-protection on x86, for instance).
foreach(flag -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "KOJIBAN_HAS${flag}" known)
  check_cxx_compiler_flag(${flag} ${known})
  if(${known})
    add_compile_options(${flag})
  endif()
endforeach()
add_link_options(LINKER:-z,relro LINKER:-z,now)

# _FORTIFY_SOURCE works only with optimisation (glibc warns in every file otherwise), and under
# AddressSanitizer the checked copies would bypass the sanitizer's own, finer checks.
if(NOT KOJIBAN_SANITIZE)
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
endif()
