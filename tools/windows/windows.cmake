# The Windows build's own parts, included last by the top CMakeLists.txt (once
# every program is defined).

# The CI's way to start a program in a network share.
add_executable(run-in-folder ${CMAKE_CURRENT_LIST_DIR}/run-in-folder.cpp)
target_link_libraries(run-in-folder PRIVATE shell32)

# Every program carries the application manifest (tools/windows/quenara.manifest),
# compiled by mingw's windres.
enable_language(RC)
set(QUENARA_MANIFEST ${CMAKE_CURRENT_LIST_DIR}/quenara.manifest)
configure_file(${CMAKE_CURRENT_LIST_DIR}/manifest.rc.in ${CMAKE_BINARY_DIR}/quenara-manifest.rc @ONLY)
set_property(SOURCE ${CMAKE_BINARY_DIR}/quenara-manifest.rc APPEND PROPERTY OBJECT_DEPENDS ${QUENARA_MANIFEST})
function(quenara_add_manifest dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_sources(${t} PRIVATE ${CMAKE_BINARY_DIR}/quenara-manifest.rc)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    quenara_add_manifest(${sub})
  endforeach()
endfunction()
quenara_add_manifest(${PROJECT_SOURCE_DIR})

# The zip: `cmake --build build-win --target package` writes
# quenara-VERSION-win64.zip, which unpacks into one folder Quenara\ (the
# C:\Quenara\ that LEAME.txt names): bin\ (the programs), share\quenara\ (the
# templates, found from bin\ as on Linux), share\doc\quenara\ (the manual) and
# LEAME.txt.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME quenara-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGING_INSTALL_PREFIX /Quenara)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
# LEAME.txt as the oldest Notepad shows it: CR LF and a UTF-8 byte-order mark.
file(READ ${CMAKE_CURRENT_LIST_DIR}/LEAME.txt leame)
string(REPLACE "\r\n" "\n" leame "${leame}")
string(REPLACE "\n" "\r\n" leame "${leame}")
string(ASCII 239 187 191 bom)
file(WRITE ${CMAKE_BINARY_DIR}/LEAME.txt "${bom}${leame}")
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/LEAME.txt)
install(FILES ${CMAKE_BINARY_DIR}/LEAME.txt DESTINATION .)
