# Writes INPUT as a constant text in OUTPUT: `extern const char kCoreScript[]`.
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
file(WRITE "${OUTPUT}" "extern const char kCoreScript[];\nconst char kCoreScript[] = {${bytes} 0};\n")
