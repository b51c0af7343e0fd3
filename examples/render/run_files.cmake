# The example scene rendered by files.script into image files of the fourteen formats, in WORK;
# files_check.py then reads each with an independent decoder.
# cmake -DQUILLHOST=<exe> -DEXTENSION=<librender.so> -DSUPPORT=<dirs> -DWORK=<dir>
#       -P run_files.cmake

include(${CMAKE_CURRENT_LIST_DIR}/quillhost_check.cmake)
file(REMOVE_RECURSE ${WORK})
# The device leaves beside each file the picture it held (its test hook), in WORK/device.
file(MAKE_DIRECTORY ${WORK}/device)
quillhost_check(files QUILL_FILE_OUTPUT_DUMP=${WORK}/device)
