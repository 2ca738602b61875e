#include "fuzz_cpp_table.hpp"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern const cpp_test_structure_entry talvoren_protocol__cpp_test_table[];
extern const size_t talvoren_protocol__cpp_test_table_size;

const std::vector<FuzzCppStructure> & fuzz_cpp_structures()
{
  static const std::vector<FuzzCppStructure> table = [] {
      std::vector<FuzzCppStructure> out;
      const auto & c_table = fuzz_structures();
      if (c_table.size() != talvoren_protocol__cpp_test_table_size) {
        std::abort();
      }
      for (size_t i = 0; i < talvoren_protocol__cpp_test_table_size; ++i) {
        const cpp_test_structure_entry & e = talvoren_protocol__cpp_test_table[i];
        if (std::strcmp(e.c_name, c_table[i].entry->c_name) != 0) {
          std::fprintf(stderr, "the C and C++ tables differ at %zu\n", i);
          std::abort();
        }
        const std::string getter =
          std::string("rosidl_typesupport_fastrtps_cpp__get_message_type_support_handle__") + e.c_name;
        using Getter = const rosidl_message_type_support_t * (*)();
        auto get = reinterpret_cast<Getter>(dlsym(RTLD_DEFAULT, getter.c_str()));
        if (!get) {
          std::fprintf(stderr, "%s is not exported\n", getter.c_str());
          std::abort();
        }
        out.push_back({&e, static_cast<const message_type_support_callbacks_t *>(get()->data), &c_table[i]});
      }
      return out;
    }();
  return table;
}
