/*
 * Turns a member that a family cannot generate into a DefinitionError located at that member's
 * file and line.
 */
#include "emit/common/member_error.hpp"

#include "parser/definition_parser.hpp"

namespace codegen {

void refuse_member(const Field& field, const std::string& what) {
  // A member without a file is reported at "<generated>".
  const std::string path = field.file ? field.file->path : std::string("<generated>");
  throw DefinitionError(path + ":" + std::to_string(field.line ? field.line : 1) + ": " + what);
}

}  // namespace codegen
