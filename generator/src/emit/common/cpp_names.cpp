/*
 * Builds the C++ spellings that the C++ emitters print: qualified class and class-template names
 * from package, kind and name, header paths, and member types for use inside a class template
 * whose allocator parameter is ContainerAllocator. cpp_member_type wraps cpp_element_type, which
 * uses cpp_class_template for nested types, a rebound allocator for strings and cpp_primitive_type
 * for the rest. Strings and sequences rebind ContainerAllocator, so each buffer a member owns
 * comes from the enclosing class's allocator.
 */
#include "emit/common/cpp_names.hpp"

#include <stdexcept>

#include "emit/common/file_names.hpp"

namespace codegen {

// The trailing underscore names the template; cpp_class gives the same path without it.
std::string cpp_class_template(const Structure& s) { return s.package + "::" + s.kind + "::" + s.name + "_"; }
std::string cpp_class_template(const TypeRef& nested) {
  return nested.package + "::" + nested.kind + "::" + nested.name + "_";
}
std::string cpp_class(const Structure& s) { return s.package + "::" + s.kind + "::" + s.name; }
std::string cpp_class(const TypeRef& nested) { return nested.package + "::" + nested.kind + "::" + nested.name; }
std::string cpp_service_class(const InterfaceFile& file, const Service& service) {
  return file.package + "::" + file.kind + "::" + service.name;
}

std::string cpp_primitive_type(Primitive p) {
  switch (p) {
    // byte and char are both unsigned char in the C++ classes (uint8_t and
    // signed char in C); every other value type has its C name
    case Primitive::Byte:
    case Primitive::Char: return "unsigned char";
    // cpp_element_type handles strings before it calls this, so only a direct call with String
    // reaches the throw.
    case Primitive::String: throw std::logic_error("cpp_primitive_type: not a primitive value");
    default: return primitive_c_type(p);
  }
}

// Rebinds ContainerAllocator to `element`: for "char" the result is rebind_alloc<char>.
static std::string rebound_allocator(const std::string& element) {
  return "typename std::allocator_traits<ContainerAllocator>::template rebind_alloc<" + element + ">";
}

std::string cpp_element_type(const TypeRef& type) {
  // Nested types are tested first, so a nested class is instantiated with the enclosing
  // ContainerAllocator.
  if (type.is_nested) return cpp_class_template(type) + "<ContainerAllocator>";
  if (type.is_string())
    return "std::basic_string<char, std::char_traits<char>, " + rebound_allocator("char") + ">";
  return cpp_primitive_type(type.primitive);
}

std::string cpp_member_type(const Field& field) {
  const std::string element = cpp_element_type(field.type);
  switch (field.cardinality) {
    case Cardinality::Single: return element;
    // A float64 array of 36 becomes "std::array<double, 36>".
    case Cardinality::Array: return "std::array<" + element + ", " + std::to_string(field.array_size) + ">";
    case Cardinality::Sequence: return "std::vector<" + element + ", " + rebound_allocator(element) + ">";
  }
  return element;
}

std::string cpp_struct_header(const InterfaceFile& file) { return detail_path(file, "__struct.hpp"); }
std::string cpp_umbrella_header(const InterfaceFile& file) {
  // The umbrella header lies beside the detail directory, not inside it.
  return file.package + "/" + file.kind + "/" + file.snake_name() + ".hpp";
}

}  // namespace codegen
