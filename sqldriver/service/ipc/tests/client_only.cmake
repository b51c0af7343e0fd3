# Fails when PROGRAM, which links the client library alone, carries a part of the server: the
# parser, the request stub, the engine's session, the driver entry or the handle tree, or the
# channel's server side (the listener and its connection threads, Win32s serving, the driver
# service).
#   cmake -DNM=<nm> -DPROGRAM=<program> -P client_only.cmake
execute_process(COMMAND ${NM} -C ${PROGRAM} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${NM} could not read ${PROGRAM}")
endif()
string(REGEX MATCHALL "CKuv(Parser|ServiceStub|Session|DriverEntry|HandleNode)::[A-Za-z]+"
    server_parts "${symbols}")
string(REGEX MATCHALL
    "Kuv(StartListener|ConnectionThread|StartWin32sServer|Win32sServe|NewDriverService)[(]"
    server_functions "${symbols}")
list(APPEND server_parts ${server_functions})
if(server_parts)
    list(REMOVE_DUPLICATES server_parts)
    message(FATAL_ERROR "${PROGRAM} carries parts of the server: ${server_parts}")
endif()
