# The same source gives the same program and package whatever folder it is built in and
# whatever the builder's umask.

# The debug information names the folders the compiler ran in and read from, and the GNU
# build-id is a hash over it; __FILE__ would carry them too. Both folders are given fixed
# names instead. For a build folder inside the source folder the later map, the more
# specific one, wins.
add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.")
if(NOT PROJECT_BINARY_DIR STREQUAL PROJECT_SOURCE_DIR)
  add_compile_options("-ffile-prefix-map=${PROJECT_BINARY_DIR}=build")
endif()

# Folders made by an install (the package's among them) get Debian's mode, not the umask's.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
