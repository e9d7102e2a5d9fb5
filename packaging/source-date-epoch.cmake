# The package's one date, as reproducible builds define it: SOURCE_DATE_EPOCH when the builder
# sets it, otherwise the time of the last commit, or without git the date of the newest
# changelog entry. CPack reads this file before it packs (CPACK_PROJECT_CONFIG_FILE) and then
# writes that date for every file, archive member and header; the build or clone time never
# reaches the package.
# Alone it prints the date:
#   cmake -DCPACK_KOJIBAN_SOURCE_DIR=SOURCE -DKOJIBAN_PRINT_EPOCH=ON -P source-date-epoch.cmake
if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  find_program(kojiban_git git)
  set(epoch "")
  if(kojiban_git AND EXISTS "${CPACK_KOJIBAN_SOURCE_DIR}/.git")
    execute_process(COMMAND "${kojiban_git}" -C "${CPACK_KOJIBAN_SOURCE_DIR}" log -1 --format=%ct
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT epoch MATCHES "^[0-9]+$")
    execute_process(COMMAND dpkg-parsechangelog -l "${CPACK_KOJIBAN_SOURCE_DIR}/packaging/changelog"
                            -STimestamp
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  if(NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "no date for the package: neither git nor packaging/changelog gave one")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
if(KOJIBAN_PRINT_EPOCH)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "$ENV{SOURCE_DATE_EPOCH}")
endif()
