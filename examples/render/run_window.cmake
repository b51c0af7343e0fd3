# The example scene rendered by window.script into the render window (three times: the
# frame's window list must number the children 1, 2 and 3) and into a PPM file, in WORK;
# window_check.py then compares the children's saved .bmp files (read by bmptopnm) with the PPM.
# The profile folder holds the render window's lucenta.ini with "iColors" 307.
# cmake -DQUILLHOST=<exe> -DEXTENSION=<librender.so> -DSUPPORT=<dirs> -DWORK=<dir>
#       -P run_window.cmake

include(${CMAKE_CURRENT_LIST_DIR}/quillhost_check.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/profile)
file(WRITE ${WORK}/profile/lucenta.ini "[lucenta]\niColors=307\n")
quillhost_check(window QUILL_PROFILE_DIR=${WORK}/profile)
