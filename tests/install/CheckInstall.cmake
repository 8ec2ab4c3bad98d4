# Installs the build into a scratch prefix, once plainly and once under
# DESTDIR, and checks that every file lands where Linux hosts look.
#   cmake -DBUILD_DIR=... -DSCRATCH=... -P CheckInstall.cmake
file(REMOVE_RECURSE "${SCRATCH}")

set(expected
    "lib/vst3/TAMSEL Vuvezed.vst3/Contents/x86_64-linux/TAMSEL Vuvezed.so"
    "lib/lv2/TAMSEL Vuvezed.lv2/manifest.ttl"
    "lib/lv2/TAMSEL Vuvezed.lv2/dsp.ttl"
    "lib/lv2/TAMSEL Vuvezed.lv2/libTAMSEL Vuvezed.so"
    "bin/tamsel-vuvezed"
    "bin/vuvezed-render"
    "share/applications/tamsel-vuvezed.desktop"
    "share/pixmaps/tamsel-vuvezed.png")

function(check root)
    foreach(path IN LISTS expected)
        if(NOT EXISTS "${root}/${path}")
            message(FATAL_ERROR "not installed: ${root}/${path}")
        endif()
    endforeach()
    foreach(program bin/tamsel-vuvezed bin/vuvezed-render)
        if(NOT IS_DIRECTORY "${root}/${program}")
            execute_process(COMMAND test -x "${root}/${program}" RESULT_VARIABLE notExecutable)
            if(notExecutable)
                message(FATAL_ERROR "not executable: ${root}/${program}")
            endif()
        endif()
    endforeach()
endfunction()

execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${SCRATCH}/prefix"
                RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
    message(FATAL_ERROR "cmake --install --prefix failed")
endif()
check("${SCRATCH}/prefix")

execute_process(COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${SCRATCH}/package"
                        "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix /usr
                RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
    message(FATAL_ERROR "cmake --install with DESTDIR failed")
endif()
check("${SCRATCH}/package/usr")
message(STATUS "installed as expected under a prefix and under DESTDIR")
