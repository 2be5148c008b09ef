# Writes the size of disk.wasm as a module of the page's, for the share of
# it loaded where the server compresses it on the way.
#   cmake -DWASM=disk.wasm -DOUTPUT=wasmSize.mjs -P WasmSize.cmake
file(SIZE ${WASM} bytes)
file(WRITE ${OUTPUT} "// Made by the build: the size of disk.wasm in bytes.\nexport const DISK_WASM_BYTES = ${bytes};\n")
