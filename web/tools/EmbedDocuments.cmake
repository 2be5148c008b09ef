# Writes the collection documents into a C++ source of the web edition, so
# that they come inside the module.
#   cmake -DOUTPUT=Documents.cpp -DFOLDER=disk -DDOCUMENTS="A.doc;B.doc" -P EmbedDocuments.cmake
set(text "// Made by the build from disk/ (web/tools/EmbedDocuments.cmake).\n#include \"web/Documents.h\"\n\n#include <array>\n\nnamespace web {\n\nnamespace {\n")
set(entries "")
set(index 0)
foreach(document ${DOCUMENTS})
  file(READ ${FOLDER}/${document} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND text "constexpr std::uint8_t kDocument${index}[] = {${bytes}};\n")
  string(APPEND entries "    {\"${document}\", kDocument${index}},\n")
  math(EXPR index "${index} + 1")
endforeach()
string(APPEND text "\nconstexpr std::array<Document, ${index}> kDocuments = {{\n${entries}}};\n\n}  // namespace\n\n")
string(APPEND text "std::span<const Document> Documents() { return kDocuments; }\n\n}  // namespace web\n")
file(WRITE ${OUTPUT}.new "${text}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${OUTPUT}.new ${OUTPUT} COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE ${OUTPUT}.new)
