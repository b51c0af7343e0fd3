# Replay and save image end to end through quillhost, with the rendering library loaded and a
# display driver behind the host display path, on a 24-bit or an 8-bit surface (DEPTH).
# 1. Targa, TIFF and GIF files made by netpbm from one picture are replayed into viewport 1,
#    each in a session of its own: the window's PNG, as netpbm reads it, holds the picture (the
#    GIF's own decode for the GIF); on 8 bits, through the palette strategies, with a PSNR of
#    at least 20 dB.
# 2. The example scene (SCENE/scene.json rendered by SCENE/scene.script into viewport 1) is
#    saved with c:saveimg as Targa (plain and run-length), TIFF (LZW and pac) and GIF; netpbm,
#    libtiff's tools and gifsicle read every file, the Targa ends with its footer, and the Targa
#    and TIFF pixels are the window's (GIF: at least 20 dB).
# 3. Each saved file is replayed in a fresh session: the window holds the saved pixels (the
#    GIF's decode), on 8 bits with at least 20 dB.
# cmake -DQUILLHOST=<exe> -DEXTENSION=<librender.so> -DSUPPORT=<dirs> -DDISPLAY=<driver>
#       -DDEPTH=24|8 -DWORK=<dir> -DSCENE=<examples/render> -P run_replay_pictures.cmake

cmake_policy(SET CMP0057 NEW)

set(width 120)
set(height 80)
set(window_height 480)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/empty.json
     "{\"format\": \"quill-drawing\", \"version\": 1, \"variables\": {}, \"tables\": {},
      \"blocks\": [], \"entities\": []}\n")

# Runs `command` (a list, "|" between the programs of a pipe) with its output to `output`.
function(run_tool output)
    set(pipe COMMAND)
    foreach(word IN LISTS ARGN)
        if(word STREQUAL "|")
            list(APPEND pipe COMMAND)
        else()
            list(APPEND pipe ${word})
        endif()
    endforeach()
    execute_process(${pipe} OUTPUT_FILE ${output} ERROR_QUIET RESULTS_VARIABLE statuses)
    string(REGEX MATCH "[^0;]" failed "${statuses}")
    if(failed)
        message(FATAL_ERROR "${ARGN} ended with ${statuses}")
    endif()
endfunction()

# The picture's fixtures: a smooth four-colour gradient as Targa, TIFF and GIF.
run_tool(${WORK}/source.ppm pamgradient rgb:e0/30/30 rgb:30/30/e0 rgb:30/e0/30 rgb:f0/f0/40
         ${width} ${height} | pamtopnm)
run_tool(${WORK}/source.tga pamtotga -rgb ${WORK}/source.ppm)
run_tool(${WORK}/source.tif pnmtotiff -lzw ${WORK}/source.ppm)
run_tool(${WORK}/source.gif pnmquant 256 ${WORK}/source.ppm | pamtogif)
run_tool(${WORK}/source-gif.ppm giftopnm ${WORK}/source.gif)

# One session: quillhost runs `forms` (one a line) and writes the window; each form must answer
# T. The bottom left `w` x `h` pixels of the window go to <name>.ppm. Given a drawing and a
# script after them, the session opens that drawing and runs that script's lines first.
function(run_session name forms w h)
    set(drawing ${WORK}/empty.json)
    set(prelude "")
    if(ARGC GREATER 4)
        set(drawing ${ARGV4})
        file(READ ${ARGV5} prelude)
        string(APPEND prelude "\n")
    endif()
    file(WRITE ${WORK}/${name}.script "${prelude}${forms}")
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env QUILL_SCREEN_DEPTH=${DEPTH} ${QUILLHOST}
                --display ${DISPLAY} --display-png ${WORK}/${name}.png
                --extension ${EXTENSION} --support ${SUPPORT} --config RENDERCFG=${WORK}/
                --transcript ${WORK}/${name}.transcript ${drawing} ${WORK}/${name}.script
        WORKING_DIRECTORY ${WORK}
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "quillhost ended with ${status} on ${name}")
    endif()
    # The answers of `forms` are the last ones of the transcript.
    file(STRINGS ${WORK}/${name}.transcript answers REGEX "^(T|nil)$")
    string(REGEX MATCHALL "\n" lines "${forms}")
    list(LENGTH lines expected)
    list(LENGTH answers got)
    if(got GREATER_EQUAL expected)
        math(EXPR first "${got} - ${expected}")
        list(SUBLIST answers ${first} ${expected} answers)
        set(got ${expected})
    endif()
    if(NOT got EQUAL expected OR "nil" IN_LIST answers)
        file(READ ${WORK}/${name}.transcript transcript)
        message(FATAL_ERROR "${name}: not every form answered T:\n${transcript}")
    endif()
    math(EXPR top "${window_height} - ${h}")
    run_tool(${WORK}/${name}.ppm pngtopnm ${WORK}/${name}.png
             | pamcut -left 0 -top ${top} -width ${w} -height ${h})
endfunction()

# `shown` holds `expected`: the same pixels on 24 bits (or when `exact` is given on 8 bits
# too), otherwise a PSNR of at least `target` dB in each of red, green and blue.
function(expect_picture shown expected target)
    execute_process(COMMAND pnmpsnr -rgb -machine ${shown} ${expected}
                    OUTPUT_VARIABLE figures ERROR_VARIABLE errors RESULT_VARIABLE status)
    string(STRIP "${figures}" figures)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "pnmpsnr cannot compare ${shown} with ${expected}: ${errors}")
    endif()
    if(DEPTH EQUAL 24 AND NOT target STREQUAL "near")
        if(NOT figures STREQUAL "inf inf inf")
            message(FATAL_ERROR "${shown} differs from ${expected} (PSNR ${figures})")
        endif()
        return()
    endif()
    if(target STREQUAL "near")
        set(target 20)
    endif()
    execute_process(COMMAND pnmpsnr -rgb -target=${target} ${shown} ${expected}
                    OUTPUT_VARIABLE verdict ERROR_QUIET)
    if(NOT verdict MATCHES "^match")
        message(FATAL_ERROR "${shown} against ${expected}: PSNR ${figures}, below ${target} dB")
    endif()
endfunction()

# The size of a PPM file's picture, as `w` and `h` in the caller.
function(ppm_size file)
    execute_process(COMMAND pamfile -machine ${file} OUTPUT_VARIABLE info)
    if(NOT info MATCHES " RAW ([0-9]+) ([0-9]+) ")
        message(FATAL_ERROR "pamfile cannot read ${file}")
    endif()
    set(w ${CMAKE_MATCH_1} PARENT_SCOPE)
    set(h ${CMAKE_MATCH_2} PARENT_SCOPE)
endfunction()

# 1. Each fixture replayed on its own.
foreach(kind tga tif gif)
    set(expected ${WORK}/source.ppm)
    if(kind STREQUAL "gif")
        set(expected ${WORK}/source-gif.ppm)
    endif()
    run_session(replay-${kind} "(c:replay \"${WORK}/source\" \"${kind}\")\n" ${width} ${height})
    expect_picture(${WORK}/replay-${kind}.ppm ${expected} 20)
endforeach()

# 2. The example scene saved in every form.
set(saves
    "plain tga"
    "packed tga \"A\" nil nil nil nil \"rle\""
    "lzw tif \"A\" nil nil nil nil \"lzw\""
    "pac tif \"A\" nil nil nil nil \"pac\""
    "plain gif")
set(forms "")
foreach(save IN LISTS saves)
    string(REGEX REPLACE "^([a-z]+) ([a-z]+)(.*)$" "(c:saveimg \"${WORK}/\\1\" \"\\2\"\\3)\n"
           form "${save}")
    string(APPEND forms "${form}")
endforeach()
run_session(save "${forms}" ${width} ${height} ${SCENE}/scene.json ${SCENE}/scene.script)

set(saved plain.tga packed.tga lzw.tif pac.tif plain.gif)
foreach(file IN LISTS saved)
    string(REGEX REPLACE "^(.*)\\.(...)$" "\\2" kind ${file})
    set(path ${WORK}/${file})
    if(kind STREQUAL "tga")
        run_tool(${path}.ppm tgatoppm ${path})
        file(SIZE ${path} size)
        math(EXPR footer "${size} - 18")
        file(READ ${path} signature OFFSET ${footer} HEX)
        # "TRUEVISION-XFILE." and its terminator
        if(NOT signature STREQUAL "54525545564953494f4e2d5846494c452e00")
            message(FATAL_ERROR "${file} does not end with the Targa footer")
        endif()
    elseif(kind STREQUAL "tif")
        run_tool(${path}.ppm tifftopnm ${path})
        run_tool(${WORK}/tiffinfo.txt tiffinfo -D ${path})
    else()
        run_tool(${path}.ppm giftopnm ${path})
        run_tool(${WORK}/gifsicle.txt gifsicle --info ${path})
    endif()
    # The whole viewport was saved: compare its bottom left corner with the window's.
    ppm_size(${path}.ppm)
    math(EXPR top "${window_height} - ${h}")
    run_tool(${WORK}/save-window.ppm pngtopnm ${WORK}/save.png
             | pamcut -left 0 -top ${top} -width ${w} -height ${h})
    if(kind STREQUAL "gif")
        expect_picture(${path}.ppm ${WORK}/save-window.ppm near)
    else()
        expect_picture(${path}.ppm ${WORK}/save-window.ppm 30)
    endif()

    # 3. The saved file replayed in a fresh session.
    string(REGEX REPLACE "\\.(...)$" "" base ${file})
    run_session(again-${base}-${kind} "(c:replay \"${WORK}/${base}\" \"${kind}\")\n" ${w} ${h})
    expect_picture(${WORK}/again-${base}-${kind}.ppm ${path}.ppm 20)
endforeach()
file(REMOVE_RECURSE ${WORK})
