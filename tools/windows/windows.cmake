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

# The window program's icon. Qt for Windows has no SVG plugins, so the
# packaging's SVG is drawn at the usual icon sizes at build time
# (rsvg-convert of librsvg2-bin): the PNGs go into the program's resources for
# its windows, and the .ico they make (icotool of icoutils) is the executable's
# icon, the one Explorer and the Start menu show.
if(TARGET quenara)
  find_program(QUENARA_RSVG_CONVERT rsvg-convert REQUIRED)
  find_program(QUENARA_ICOTOOL icotool REQUIRED)
  set(svg ${PROJECT_SOURCE_DIR}/packaging/quenara.svg)
  set(pngs "")
  foreach(side 16 24 32 48 64 128 256)
    set(png ${CMAKE_BINARY_DIR}/icons/quenara-${side}.png)
    add_custom_command(OUTPUT ${png}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons
                       COMMAND ${QUENARA_RSVG_CONVERT} -w ${side} -h ${side} -o ${png} ${svg}
                       DEPENDS ${svg} VERBATIM)
    list(APPEND pngs ${png})
  endforeach()
  set(QUENARA_ICO ${CMAKE_BINARY_DIR}/icons/quenara.ico)
  add_custom_command(OUTPUT ${QUENARA_ICO} COMMAND ${QUENARA_ICOTOOL} -c -o ${QUENARA_ICO} ${pngs}
                     DEPENDS ${pngs} VERBATIM)
  add_custom_target(quenara_icon_files DEPENDS ${pngs} ${QUENARA_ICO})
  qt_add_resources(quenara_window_lib quenara_raster_icons PREFIX /icons BASE ${CMAKE_BINARY_DIR}/icons FILES ${pngs})
  add_dependencies(quenara_window_lib quenara_icon_files)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/quenara-icon.rc CONTENT "IDI_ICON1 ICON \"${QUENARA_ICO}\"\n")
  set_property(SOURCE ${CMAKE_BINARY_DIR}/quenara-icon.rc APPEND PROPERTY OBJECT_DEPENDS ${QUENARA_ICO})
  target_sources(quenara PRIVATE ${CMAKE_BINARY_DIR}/quenara-icon.rc)
  add_dependencies(quenara quenara_icon_files)
endif()

# The installer: `cmake --build build-win --target installer` writes
# quenara-VERSION-setup.exe (packaging/windows/quenara.nsi, Debian's makensis)
# from the installed tree, stripped, as the zip holds it.
find_program(QUENARA_MAKENSIS makensis)
if(TARGET quenara AND QUENARA_MAKENSIS)
  set(stage ${CMAKE_BINARY_DIR}/installer-tree)
  set(setup ${CMAKE_BINARY_DIR}/quenara-${PROJECT_VERSION}-setup.exe)
  add_custom_target(installer
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
    COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${stage} --strip
    COMMAND sh -c "exec ${QUENARA_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DSTAGE=${stage} -DICON=${QUENARA_ICO} -DOUTFILE=${setup} -DSIZE_KB=$(du -sk ${stage} | cut -f1) ${PROJECT_SOURCE_DIR}/packaging/windows/quenara.nsi"
    BYPRODUCTS ${setup}
    COMMENT "Writing ${setup}"
    VERBATIM)
  add_dependencies(installer quenara quenara-cli quenara-demo quenara_templates)
endif()
