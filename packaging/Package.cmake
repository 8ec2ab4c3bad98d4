# `make package`: a Debian package of everything `cmake --install --prefix /usr`
# lays out, with its dependencies read from the binaries by dpkg-shlibdeps.

set(VUVEZED_DOC share/doc/tamsel-vuvezed)
install(FILES "${CMAKE_SOURCE_DIR}/packaging/copyright" DESTINATION ${VUVEZED_DOC})
# Debian's changelog format, compressed as its policy asks (gzip -n: the same
# bytes at every build).
configure_file("${CMAKE_SOURCE_DIR}/packaging/changelog" "${CMAKE_BINARY_DIR}/packaging/changelog" @ONLY)
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/packaging/changelog.gz"
    COMMAND gzip -9 -n -c "${CMAKE_BINARY_DIR}/packaging/changelog" > "${CMAKE_BINARY_DIR}/packaging/changelog.gz"
    DEPENDS "${CMAKE_BINARY_DIR}/packaging/changelog" VERBATIM)
add_custom_target(vuvezed_changelog ALL DEPENDS "${CMAKE_BINARY_DIR}/packaging/changelog.gz")
install(FILES "${CMAKE_BINARY_DIR}/packaging/changelog.gz" DESTINATION ${VUVEZED_DOC})

# After every other install rule: the plug-ins' libraries are loaded, never
# run, so they are plain files, as Debian ships shared libraries. When the
# install is asked to strip (cmake --install --strip, the package), the
# programs and libraries are stripped as Debian strips them; the bundles and
# the Standalone are copied as files, which CMake's own stripping passes by.
install(CODE "set(VUVEZED_STRIP \"${CMAKE_STRIP}\")")
install(CODE [[
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
file(GLOB libraries "${root}/lib/vst3/TAMSEL Vuvezed.vst3/Contents/*/TAMSEL Vuvezed.so"
                    "${root}/lib/lv2/TAMSEL Vuvezed.lv2/libTAMSEL Vuvezed.so")
if(libraries)
    file(CHMOD ${libraries} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()
if(CMAKE_INSTALL_DO_STRIP)
    foreach(file IN LISTS libraries ITEMS "${root}/bin/tamsel-vuvezed" "${root}/bin/vuvezed-render")
        set(how --strip-all)
        if(file MATCHES "[.]so$")
            set(how --strip-unneeded)
        endif()
        execute_process(COMMAND "${VUVEZED_STRIP}" ${how} --remove-section=.comment --remove-section=.note "${file}"
                        RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "could not strip ${file}")
        endif()
    endforeach()
endif()
]])

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tamsel-vuvezed)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR TAMSEL)
set(CPACK_PACKAGE_CONTACT "TAMSEL <packages@tamsel.dev>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/package")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tamsel.dev/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The framework opens the X11 libraries when a window first opens and libjack
# when the Standalone starts, so no binary names them for dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, libxcursor1, libxinerama1, libxrender1, libxrandr2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libjack-jackd2-0 | libjack-0.125")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "channel strip of six analogue mixing desks (VST3, LV2, standalone)")
# CPack indents each line and turns the empty one into the paragraph mark.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"TAMSEL Vuvezed puts one channel strip of an analogue mixing console on a
track: six emulated desks, each with its own preamp colour, tone filters,
high- and low-pass, four-band EQ, compressor and gate, plus Drift (every
instance a slightly different channel), crosstalk, hiss, mix, output, gain
match, compare and 24 factory presets.

This package contains the VST3 and LV2 plug-ins, the standalone program
tamsel-vuvezed (ALSA and JACK) and the command-line renderer vuvezed-render.")

include(CPack)
