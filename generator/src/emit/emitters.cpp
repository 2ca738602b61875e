/*
 * Holds the registry that pairs each emitter function with the name it is selected by.
 */
#include "emit/emitters.hpp"

namespace codegen {

const std::vector<EmitterEntry>& all_emitters() {
  // The function-local static vector is built once, on the first call, and each later call returns
  // that same vector with its entries in the order written here.
  static const std::vector<EmitterEntry> emitters = {
      {"rosidl_generator_c", emit_generator_c},
      {"test_registry", emit_test_registry},
      {"typesupport_fastrtps_c", emit_typesupport_fastrtps_c},
      {"typesupport_introspection_c", emit_typesupport_introspection_c},
      {"introspection_c_test_layout", emit_introspection_c_test_layout},
      {"typesupport_c", emit_typesupport_c},
      {"message_classes_cpp", emit_message_classes_cpp},
      {"rosidl_generator_py", emit_rosidl_generator_py},
      {"python_classes", emit_python_classes},
      {"python_test_registry", emit_python_test_registry},
      {"python_module", emit_python_module},
      {"typesupport_introspection_cpp", emit_typesupport_introspection_cpp},
      {"introspection_cpp_test_layout", emit_introspection_cpp_test_layout},
      {"typesupport_fastrtps_cpp", emit_typesupport_fastrtps_cpp},
      {"cpp_test_table", emit_cpp_test_table},
  };
  return emitters;
}

}  // namespace codegen
