/*
 * Builds the type lists from the registry by name suffix. Every structure counts as a message. A
 * name ending in _Request gives a service and one ending in _FeedbackMessage gives an action, with
 * the suffix cut off, so Speak_Request yields Speak.
 */
#include "dispatch_support.hpp"

#include "test_support/registry.h"

namespace
{

bool ends_with(const std::string & text, const std::string & suffix)
{
  // The size check comes first so that the subtraction cannot wrap.
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Types named after the structures that end in `suffix`, minus the suffix.
std::vector<TypeName> types_ending_in(const std::string & suffix)
{
  std::vector<TypeName> out;
  for (size_t i = 0; i < talvoren_protocol__test_registry_size; ++i) {
    const test_structure_entry & s = talvoren_protocol__test_registry[i];
    const std::string name = s.name;
    if (ends_with(name, suffix)) {
      out.push_back({"talvoren_protocol", s.kind, name.substr(0, name.size() - suffix.size())});
    }
  }
  return out;
}

}  // namespace

std::vector<TypeName> message_types() { return types_ending_in(""); }
std::vector<TypeName> service_types() { return types_ending_in("_Request"); }
std::vector<TypeName> action_types() { return types_ending_in("_FeedbackMessage"); }
