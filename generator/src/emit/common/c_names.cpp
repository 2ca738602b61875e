#include "emit/common/c_names.hpp"

#include "emit/common/file_names.hpp"

namespace codegen {

std::string c_element_type(const TypeRef& type) {
  if (type.is_nested) return type.package + "__" + type.kind + "__" + type.name;
  return primitive_c_type(type.primitive);
}

std::string c_sequence_type(const TypeRef& type) {
  if (type.is_nested) return c_element_type(type) + "__Sequence";
  return std::string("rosidl_runtime_c__") + primitive_sequence_name(type.primitive) + "__Sequence";
}

std::string c_member_declaration(const Field& field) {
  switch (field.cardinality) {
    case Cardinality::Single:
      return c_element_type(field.type) + " " + field.name + ";";
    case Cardinality::Array:
      return c_element_type(field.type) + " " + field.name + "[" + std::to_string(field.array_size) + "];";
    case Cardinality::Sequence:
      return c_sequence_type(field.type) + " " + field.name + ";";
  }
  return "";
}

bool field_has_functions(const Field& field) {
  return field.cardinality == Cardinality::Sequence || !field.type.is_primitive_value();
}

std::string c_element_function_prefix(const TypeRef& type) {
  if (type.is_string()) return "rosidl_runtime_c__String";
  return c_element_type(type);
}

std::string c_member_function_prefix(const Field& field) {
  if (field.cardinality == Cardinality::Sequence) return c_sequence_type(field.type);
  return c_element_function_prefix(field.type);
}

std::string c_struct_header(const InterfaceFile& file) { return detail_path(file, "__struct.h"); }
std::string c_functions_header(const InterfaceFile& file) { return detail_path(file, "__functions.h"); }
std::string c_umbrella_header(const InterfaceFile& file) {
  return file.package + "/" + file.kind + "/" + file.snake_name() + ".h";
}

}  // namespace codegen
