#include "emit/emitters.hpp"

namespace codegen {

const std::vector<EmitterEntry>& all_emitters() {
  static const std::vector<EmitterEntry> emitters = {
      {"generator_c", emit_generator_c},
      {"test_registry", emit_test_registry},
  };
  return emitters;
}

}  // namespace codegen
