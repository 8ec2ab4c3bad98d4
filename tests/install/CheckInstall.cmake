# Installs the build into a scratch prefix, once plainly and once under
# DESTDIR, and checks that every file lands where Linux hosts look.
#   cmake -DBUILD_DIR=... -DSCRATCH=... -P CheckInstall.cmake
file(REMOVE_RECURSE "${SCRATCH}")

# A VST3 bundle keeps its library in a folder named after the machine.
execute_process(COMMAND uname -m OUTPUT_VARIABLE machine OUTPUT_STRIP_TRAILING_WHITESPACE)

set(expected
    "lib/vst3/TAMSEL Vuvezed.vst3/Contents/${machine}-linux/TAMSEL Vuvezed.so"
    "lib/lv2/TAMSEL Vuvezed.lv2/manifest.ttl"
    "lib/lv2/TAMSEL Vuvezed.lv2/dsp.ttl"
    "lib/lv2/TAMSEL Vuvezed.lv2/libTAMSEL Vuvezed.so"
    "bin/tamsel-vuvezed"
    "bin/vuvezed-render"
    "share/applications/dev.tamsel.vuvezed.desktop"
    "share/icons/hicolor/16x16/apps/tamsel-vuvezed.png"
    "share/icons/hicolor/48x48/apps/tamsel-vuvezed.png"
    "share/icons/hicolor/256x256/apps/tamsel-vuvezed.png"
    "share/metainfo/dev.tamsel.vuvezed.metainfo.xml"
    "share/man/man1/vuvezed-render.1.gz"
    "share/man/man1/tamsel-vuvezed.1.gz")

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

    # The LV2 description as the build corrected it, not as the framework wrote it.
    set(installed "${root}/lib/lv2/TAMSEL Vuvezed.lv2/dsp.ttl")
    file(GLOB built "${BUILD_DIR}/source/plugin/Vuvezed_artefacts/*/LV2/TAMSEL Vuvezed.lv2/dsp.ttl")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${installed}" ${built} RESULT_VARIABLE differs)
    if(differs)
        message(FATAL_ERROR "the installed dsp.ttl is not the one in the build tree")
    endif()
    file(READ "${installed}" description)
    foreach(needed "doap:license <https://spdx.org/licenses/GPL-3.0-or-later>" "lv2:EQPlugin")
        string(FIND "${description}" "${needed}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "the installed dsp.ttl lacks '${needed}'")
        endif()
    endforeach()
    string(FIND "${description}" "<>" at)
    if(NOT at EQUAL -1)
        message(FATAL_ERROR "the installed dsp.ttl has an empty address")
    endif()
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
