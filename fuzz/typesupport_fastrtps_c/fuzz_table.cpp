#include "fuzz_table.hpp"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

const std::vector<FuzzStructure> & fuzz_structures()
{
  static const std::vector<FuzzStructure> table = [] {
      std::vector<FuzzStructure> out;
      for (size_t i = 0; i < talvoren_protocol__test_registry_size; ++i) {
        const test_structure_entry & e = talvoren_protocol__test_registry[i];
        const std::string getter =
          std::string("rosidl_typesupport_fastrtps_c__get_message_type_support_handle__") + e.c_name;
        using Getter = const rosidl_message_type_support_t * (*)();
        auto get = reinterpret_cast<Getter>(dlsym(RTLD_DEFAULT, getter.c_str()));
        if (!get) {
          std::fprintf(stderr, "%s is not exported\n", getter.c_str());
          std::abort();
        }
        out.push_back({&e, static_cast<const message_type_support_callbacks_t *>(get()->data)});
      }
      return out;
    }();
  return table;
}
