# Joins message-source pieces into one source for xmxc, in the order given:
#   cmake -DOUTPUT=<file> "-DPIECES=<piece;piece;...>" -P concat_sources.cmake
# The output is written beside itself first and renamed, so a failed join leaves no half file.
file(WRITE ${OUTPUT}.part "")
foreach(piece IN LISTS PIECES)
    file(READ ${piece} text)
    file(APPEND ${OUTPUT}.part "${text}")
endforeach()
file(RENAME ${OUTPUT}.part ${OUTPUT})
